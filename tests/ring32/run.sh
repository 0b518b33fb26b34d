#!/usr/bin/env bash
# The ring that runs the program we ship, the 32-bit Sihirbaz.exe, under the
# 32-bit Wine loader: /check on a bare machine against the 64-bit build, /check
# with a wrong registry value type, /check against the TDS test server through
# the 32-bit ODBC stack, and the window (the error box on the path where
# 32-bit exception unwinding differs, the restore shortcut, screenshots).
# The cases that reach the database rows run the same check built with its
# work in place (in_place_check.cpp says why).
#   tests/ring32/run.sh BUILD_DIR
# BUILD_DIR holds the trees that scripts/build makes: win32 (the shipped
# program, in_place_check and a 32-bit e2e_driver), win64 (the 64-bit build, its e2e_driver,
# the TDS test server and the Wine template). Screenshots and the logs of
# every attempt go to BUILD_DIR/ring32.
#
# Where the host cannot execute i386 code, the 32-bit side runs through
# qemu-user (ns-run.sh): about 2.5 s per Wine process, and Wine's helper
# processes sometimes die under qemu. So the ring is a few strong cases, one
# prefix made once, one persistent wineserver; a case that fails is run once
# more, and the retry is named; a case that fails twice fails the ring.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
out="$build/ring32"
started=$SECONDS

for need in "$build/win32/Sihirbaz.exe" "$build/win32/in_place_check.exe" "$build/win32/e2e_driver.exe" \
            "$build/win64/Sihirbaz.exe" \
            "$build/win64/e2e/e2e_driver.exe" "$build/win64/host-tdsserver/tdsserver"; do
  [ -f "$need" ] || { echo "ring32: $need was not built"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/reference" "$out/logs" "$out/screenshots"

# What the 64-bit build reports on the same machine, run as the Windows and
# end-to-end rings run it (64-bit loader, a copy of their template prefix):
# on a bare machine, and with the server flag stored as a number.
reference64() {
  source "$here/../win/wine-env.sh"
  wine_make_template "$build/win64/wine-template"
  local prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/velkor-ring32-ref.XXXXXX")
  # shellcheck disable=SC2064  # runs in a subshell: its exit cleans up
  trap "WINEPREFIX='$prefix' '$WINESERVER_BIN' -k >/dev/null 2>&1
        WINEPREFIX='$prefix' '$WINESERVER_BIN' -w >/dev/null 2>&1; rm -rf '$prefix'" EXIT
  cp -a "$build/win64/wine-template/." "$prefix/"
  export WINEPREFIX="$prefix"
  mkdir -p "$prefix/drive_c/Sihirbaz"
  cp "$build/win64/Sihirbaz.exe" "$prefix/drive_c/Sihirbaz/Sihirbaz.exe"
  wine_private_odbc "$prefix"
  "$WINESERVER_BIN" -p >/dev/null 2>&1
  local ref="$out/reference" exe='C:\Sihirbaz\Sihirbaz.exe'
  timeout -k 5 120 "$WINE_BIN" "$build/win64/e2e/e2e_driver.exe" run 90 "Z:${ref//\//\\}\\bare.exit" \
    "$exe" /check >"$ref/bare.out" 2>"$ref/bare.err" || return 1
  timeout -k 5 60 "$WINE_BIN" reg add \
    'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache\ZUV' \
    /v SERVER /t REG_DWORD /d 1 /f /reg:32 >/dev/null 2>&1 || return 1
  timeout -k 5 120 "$WINE_BIN" "$build/win64/e2e/e2e_driver.exe" run 90 "Z:${ref//\//\\}\\numeric.exit" \
    "$exe" /check >"$ref/numeric.out" 2>"$ref/numeric.err" || return 1
}
if ! (reference64); then
  echo "ring32: FAIL the 64-bit build's reports could not be made (see $out/reference)"
  exit 1
fi
echo "ring32: the 64-bit build's reports made ($((SECONDS - started)) s)"

"$here/ns-run.sh" bash "$here/ring.sh" "$build" "$out"
rc=$?
echo "ring32: $([ $rc = 0 ] && echo passed || echo FAILED) in $((SECONDS - started)) s"
exit $rc

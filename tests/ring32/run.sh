#!/usr/bin/env bash
# The ring that runs the program we ship, the 32-bit Sihirbaz.exe, as Windows
# runs it: every thread of it, under Debian's 32-bit Wine, in a small emulated
# VM whose kernel executes i386 code natively (vm.sh says why and how).
#   tests/ring32/run.sh BUILD_DIR
# BUILD_DIR holds the trees that scripts/build makes: win32 (the shipped
# programs Sihirbaz.exe and Sihirbaz.com, a 32-bit e2e driver, stub setup
# program and desktop_holder) and win64 (the 64-bit build, its driver, the TDS
# test server, the Wine template); and release/signed, both programs as
# tests/release/run.sh signed them.
#
# One VM boot for the whole ring (ring.sh runs inside it; the 32-bit prefix,
# made there once, costs most). Meanwhile the 64-bit build makes, here, the
# reports that the shipped program's must equal byte for byte (checks.sh
# names the runs). Screenshots, reports and logs go to BUILD_DIR/ring32.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
out="$build/ring32"
started=$SECONDS

for need in "$build/win32/Sihirbaz.exe" "$build/win32/Sihirbaz.com" \
            "$build/release/signed/Sihirbaz.exe" "$build/release/signed/Sihirbaz.com" \
            "$build/win32/e2e_driver.exe" \
            "$build/win32/sqlexpr_stub.exe" "$build/win32/desktop_holder.exe" \
            "$build/win64/Sihirbaz.exe" "$build/win64/Sihirbaz.com" "$build/win64/e2e/e2e_driver.exe" \
            "$build/win64/host-tdsserver/tdsserver"; do
  [ -f "$need" ] || { echo "ring32: $need was not built (the signed programs: tests/release/run.sh)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/reference" "$out/logs" "$out/screenshots"
# The addresses of the /check runs' server and of the silent one, free here
# (the VM's loopback is its own): the reference's and the ring's reports name
# the same ones.
source "$here/../lib/services.sh"
printf 'TDS_ADDRESS=%s SILENT_ADDRESS=%s\n' "$(loopback_address)" "$(loopback_address)" >"$out/addresses"

# The 64-bit build's reports, run as the Windows and end-to-end rings run it
# (64-bit loader, a copy of their template prefix, a TDS test server of its
# own on this machine's loopback). reference/done or reference/failed says
# when they are there; the ring inside the VM waits for one of them.
reference64() {
  source "$here/../win/wine-env.sh"
  source "$here/../lib/services.sh"
  source "$here/checks.sh"
  source "$out/addresses"
  local ref="$out/reference" prefix name
  wine_make_template "$build/win64/wine-template"
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/velkor-ring32-ref.XXXXXX")
  # shellcheck disable=SC2064  # runs in a subshell: its exit cleans up
  trap "tds_stop; WINEPREFIX='$prefix' '$WINESERVER_BIN' -k >/dev/null 2>&1
        WINEPREFIX='$prefix' '$WINESERVER_BIN' -w >/dev/null 2>&1; rm -rf '$prefix'" EXIT
  cp -a "$build/win64/wine-template/." "$prefix/"
  export WINEPREFIX="$prefix"
  check_dir="$prefix/drive_c/Sihirbaz"
  mkdir -p "$check_dir"
  mkdir -p "$check_dir/signed"
  cp "$build/win64/Sihirbaz.exe" "$build/win64/Sihirbaz.com" "$check_dir/"
  cp "$build/win64/Sihirbaz.exe" "$build/win64/Sihirbaz.com" "$check_dir/signed/"
  wine_private_odbc "$prefix"
  RING_WINE=$WINE_BIN RING_DRIVER="$build/win64/e2e/e2e_driver.exe" RING_REG_VIEW=/reg:32
  SA_PASSWORD="Sa;pw=1 x$RANDOM$RANDOM"
  APP_PASSWORD="App pw;Data Source=x$RANDOM$RANDOM"
  WRONG_PASSWORD="Wrong;sa $RANDOM$RANDOM"
  ring_tds_start "$build/win64/host-tdsserver/tdsserver" "$prefix/tds" || return 1
  "$WINESERVER_BIN" -p >/dev/null 2>&1
  for name in $CHECK_RUNS; do
    check_run "$name" "$ref" >"$ref/$name.log" 2>&1 || return 1
  done
}
( if (reference64); then touch "$out/reference/done"; else touch "$out/reference/failed"; fi ) &
reference_pid=$!
trap 'kill "$reference_pid" 2>/dev/null' EXIT

# The VM gets what this machine has: as many processors as it has, up to
# four (the emulation runs a host thread for each, beside the 64-bit
# reference made here meanwhile), and half its available memory, up to 4 GB
# (the prefix lives in the VM's memory). The whole ring, boot to power-off,
# is given 20 minutes on four processors or more and more on fewer (measured
# in the README, "The shipped 32-bit program and its tests").
cores=$(nproc)
available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
memory_mb=$((available_mb / 2))
[ "$memory_mb" -le 4096 ] || memory_mb=4096
[ "$memory_mb" -ge 2048 ] || memory_mb=2048
vm_cpus=$((cores < 4 ? cores : 4))
limit=$((cores >= 4 ? 1200 : 2700))
echo "ring32: the VM gets $vm_cpus of $cores processors and $memory_mb MB; limit ${RING32_LIMIT:-$limit} s"
# The checkout holding this script is shown in the VM wherever it lives
# (vm.sh); the build folder too, which may lie elsewhere.
VM_CPUS=${VM_CPUS:-$vm_cpus} VM_MEMORY_MB=${VM_MEMORY_MB:-$memory_mb} VM_KEEP="$build" \
  "$here/vm.sh" "$out" "${RING32_LIMIT:-$limit}" bash "$here/ring.sh" "$build" "$out"
rc=$?
wait "$reference_pid"
if [ ! -s "$out/vm-status" ]; then
  # The cases that ended count as they ended; the rest of the ring as one failure.
  echo "ring32: FAIL the VM did not run the ring to its end (status $rc; see $out/vm-console.txt)"
  echo "ring32: cases: $(grep -c '^ring32: ok ' "$out/vm-output.txt") passed," \
    "$(($(grep -c '^ring32: FAIL ' "$out/vm-output.txt") + 1)) failed"
fi
echo "ring32: $([ $rc = 0 ] && echo passed || echo FAILED) in $((SECONDS - started)) s"
exit $rc

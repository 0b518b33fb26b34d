#!/usr/bin/env bash
# The release a deployer takes (scripts/release), made the way a deployer
# makes it, from clean clones of the commit checked out:
#   tests/release/run.sh BUILD_DIR
# - two clones at different paths give the same SHA256SUMS, byte for byte
#   (the zip and every file in it);
# - the zip holds the files the deployment note names, and its programs are
#   the bytes of BUILD_DIR/win32, the ones the other rings ran (when the
#   working tree is the commit: with uncommitted changes BUILD_DIR was built
#   from other sources, and that comparison is left out with a line saying so);
# - a third clone signed with a throwaway self-signed certificate: the
#   signature verifies, both programs still pass check-shipped, and the rest
#   of the zip is unchanged. The signed programs are left in
#   BUILD_DIR/release/signed for the ring to run.
# Ends with "release: cases: N passed, N failed"; non-zero on any failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
out="$build/release"
rm -rf "$out"
mkdir -p "$out/signed"
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-release-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
pass() { echo "release: ok   $*"; passed=$((passed + 1)); }
fail() { echo "release: FAIL $*"; failed=$((failed + 1)); }
started=$SECONDS

programs=(Sihirbaz.exe Sihirbaz.com)
expected_files=(DEPLOYMENT.txt SHA256SUMS SIHIRBAZ.INI Sihirbaz.com Sihirbaz.exe check-report.schema.json
                install-report.schema.json open-clients-report.schema.json)

# A certificate and key for this run only.
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=VELKOR test signing" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 ||
  { fail "no throwaway certificate could be made"; echo "release: cases: $passed passed, $failed failed"; exit 1; }

# Clones at paths of different lengths, so that a build path left in a
# binary would show as a difference.
commit=$(git -C "$root" rev-parse HEAD)
release() {  # release CLONE_DIR OUT_DIR [--sign CERT KEY]
  local clone=$1 dest=$2
  shift 2
  git clone -q --no-hardlinks "$root" "$clone" &&
    git -C "$clone" checkout -q --detach "$commit" &&
    "$clone/scripts/release" --out "$dest" "$@"
}
release "$work/a" "$work/out-a" >"$out/a.log" 2>&1 & pid_a=$!
release "$work/b/a-longer-folder-name" "$work/out-b" >"$out/b.log" 2>&1 & pid_b=$!
release "$work/c" "$work/out-c" --sign "$work/cert.pem" "$work/key.pem" >"$out/c.log" 2>&1 & pid_c=$!
status_a=0 status_b=0 status_c=0
wait $pid_a || status_a=$?
wait $pid_b || status_b=$?
wait $pid_c || status_c=$?
for run in a b c; do
  status_var=status_$run
  if [ "${!status_var}" -ne 0 ]; then
    fail "release in clone $run exited ${!status_var}:"; sed 's/^/    /' "$out/$run.log"
  fi
done
if [ $status_a -ne 0 ] || [ $status_b -ne 0 ]; then
  echo "release: cases: $passed passed, $failed failed"; exit 1
fi

# Two clones, one commit: the same bytes.
echo "release: SHA256SUMS of two clean clones, side by side:"
paste -d'|' "$work/out-a/SHA256SUMS" "$work/out-b/SHA256SUMS" | sed 's/|/\n     /; s/^/     /'
if cmp -s "$work/out-a/SHA256SUMS" "$work/out-b/SHA256SUMS"; then
  pass "two clones at different paths give the same SHA256SUMS"
else
  fail "the two clones' SHA256SUMS differ:"; diff "$work/out-a/SHA256SUMS" "$work/out-b/SHA256SUMS" | sed 's/^/    /'
fi

zip=$(ls "$work/out-a"/velkor-sihirbaz-*.zip)
version=$(sed -n 's/^#define VELKOR_VERSION_TEXT "\(.*\)"$/\1/p' "$root/src/profile/Version.h")
[ "$(basename "$zip")" = "velkor-sihirbaz-$version.zip" ] &&
  pass "named after the program's version: $(basename "$zip")" ||
  fail "zip $(basename "$zip") is not named after version $version"
cp "$zip" "$out/"
unzip -l "$zip" | tee "$out/unzip-l.txt" | sed 's/^/     /'
mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
folder="$work/unpacked/velkor-sihirbaz-$version"
listed=$(cd "$folder" 2>/dev/null && LC_ALL=C ls | tr '\n' ' ')
want=$(printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "$want" ] && pass "the zip holds $want" || fail "the zip holds '$listed', not '$want'"
(cd "$folder" && sha256sum -c --quiet SHA256SUMS) >/dev/null 2>&1 &&
  pass "the zip's SHA256SUMS match its files" || fail "the zip's SHA256SUMS do not match its files"
if tr -d '\r' <"$folder/SIHIRBAZ.INI" | grep -qE '^ *(SaPassword|AppPassword) *= *[^ ]'; then
  fail "the sample SIHIRBAZ.INI holds a password"
else
  pass "the sample SIHIRBAZ.INI holds no password"
fi

# The deployment note, which holds Turkish, as Notepad on any Windows reads it:
# UTF-8 with its byte-order mark, Windows line ends, the commit's text.
if [ "$(head -c 3 "$folder/DEPLOYMENT.txt" | od -An -tx1 | tr -d ' \n')" = efbbbf ] &&
   ! grep -qv $'\r$' "$folder/DEPLOYMENT.txt" &&
   cmp -s <(sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$folder/DEPLOYMENT.txt") \
          <(git -C "$root" show "$commit:release/DEPLOYMENT.txt"); then
  pass "DEPLOYMENT.txt is release/'s, in UTF-8 with a byte-order mark and Windows line ends"
else
  fail "DEPLOYMENT.txt is not release/'s in UTF-8 with a byte-order mark and Windows line ends"
fi

# The programs in the zip are the ones the rings ran.
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release: note: the working tree has uncommitted changes, so $build/win32 is not the commit's build; its programs are not compared with the release's"
else
  for program in "${programs[@]}"; do
    if cmp -s "$folder/$program" "$build/win32/$program"; then
      pass "$program in the zip is the tested $build/win32/$program ($(sha256sum <"$folder/$program" | cut -c1-16)...)"
    else
      fail "$program in the zip differs from the tested $build/win32/$program"
    fi
  done
fi

# The signed release.
if [ $status_c -eq 0 ]; then
  zip_c=$(ls "$work/out-c"/velkor-sihirbaz-*.zip)
  mkdir "$work/signed"
  unzip -q "$zip_c" -d "$work/signed"
  for program in "${programs[@]}"; do
    signed="$work/signed/velkor-sihirbaz-$version/$program"
    cp "$signed" "$out/signed/$program"
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$out/verify-$program.log" 2>&1; then
      pass "$program signed: $(grep -m1 -E 'Signature verification' "$out/verify-$program.log")"
    else
      fail "$program's signature does not verify:"; sed 's/^/    /' "$out/verify-$program.log"
    fi
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$folder/$program" >/dev/null 2>&1; then
      fail "the unsigned $program verifies as signed: the verification proves nothing"
    fi
    if "$root/scripts/check-shipped" "$signed" >"$out/check-shipped-signed-$program.log" 2>&1; then
      pass "signed $program passes check-shipped"
    else
      fail "signed $program fails check-shipped:"; sed 's/^/    /' "$out/check-shipped-signed-$program.log"
    fi
    cmp -s "$signed" "$folder/$program" && fail "signed $program is the unsigned file"
  done
  # Only the programs change with signing.
  others_a=$(grep -vE "  ($(IFS='|'; echo "${programs[*]}"))\$" "$folder/SHA256SUMS")
  others_c=$(grep -vE "  ($(IFS='|'; echo "${programs[*]}"))\$" "$work/signed/velkor-sihirbaz-$version/SHA256SUMS")
  [ "$others_a" = "$others_c" ] && pass "signing changes the programs only" ||
    fail "signing changed files other than the programs"
fi

echo "release: $((SECONDS - started)) s"
echo "release: cases: $passed passed, $failed failed"
[ $failed -eq 0 ]

#!/usr/bin/env bash
# The ring starts from a checkout wherever it lives. The VM mounts fresh
# tmpfs over /tmp, /root, /run and /var/tmp, where a newcomer's clone (root's
# home) or CI's (a folder in /tmp) often is; vm.sh must show the checkout and
# the build folder it is given there as they are here.
#   anywhere_test.sh
# Copies the ring's files into a folder under /tmp (as a clone would have
# them), puts a stand-in build folder under /root (or /var/tmp when /root is
# not writable) and boots the copy's vm.sh once with the work folder under
# /tmp too: inside, the ring's scripts must parse and source as run.sh starts
# them, and the build folder's file must read as written.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
source "$root/tests/lib/check.sh"

top=$(mktemp -d /tmp/velkor-anywhere.XXXXXX)
home=/root
[ -w "$home" ] || home=/var/tmp
build=$(mktemp -d "$home/velkor-anywhere-build.XXXXXX")
trap 'rm -rf "$top" "$build"' EXIT
clone="$top/clone"
share="$top/vm-share"  # the folder the VM writes to
mkdir -p "$clone" "$share"
tar -C "$root" -cf - tests/ring32 tests/lib tests/win/wine-env.sh tests/e2e/check_report.py |
  tar -C "$clone" -xf -
marker="made at $(date +%s.%N) by $$"
echo "$marker" >"$build/marker"

# Inside the VM: what run.sh's command needs of the checkout (ring.sh and
# what it sources) and of the build folder.
cat >"$share/inside.sh" <<'INSIDE'
clone=$1 build=$2
bash -n "$clone/tests/ring32/ring.sh" && echo "ring.sh: parses"
( source "$clone/tests/win/wine-env.sh" && source "$clone/tests/lib/services.sh" &&
  source "$clone/tests/lib/check.sh" && source "$clone/tests/ring32/checks.sh" &&
  echo "ring.sh's sources: $CHECK_RUNS" )
echo "build: $(cat "$build/marker")"
touch "$clone/written" 2>/dev/null && echo "checkout: writable" || echo "checkout: read-only"
INSIDE

VM_CPUS=1 VM_MEMORY_MB=1024 VM_CACHE="$top/vm-cache" VM_KEEP="$build" \
  "$clone/tests/ring32/vm.sh" "$share" 300 bash "$share/inside.sh" "$clone" "$build" \
  >"$top/vm.out" 2>&1
rc=$?
check "the VM ran the command" 0 "$rc"
out=$(tr -d '\r' <"$share/vm-output.txt" 2>/dev/null)
check "ring.sh of a checkout under /tmp" "ring.sh: parses" "$(grep '^ring.sh:' <<<"$out")"
# shellcheck disable=SC1091
check "what ring.sh sources" "ring.sh's sources: $(source "$root/tests/ring32/checks.sh"; echo "$CHECK_RUNS")" \
  "$(grep "^ring.sh's sources:" <<<"$out")"
check "a build folder under $home" "build: $marker" "$(grep '^build:' <<<"$out")"
check "the checkout stays read-only" "checkout: read-only" "$(grep '^checkout:' <<<"$out")"
if [ "$failures" != 0 ]; then
  echo "the VM's output:"; sed 's/^/  | /' "$share/vm-output.txt" "$top/vm.out" 2>/dev/null
fi
[ "$failures" = 0 ]

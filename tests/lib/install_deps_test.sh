#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, dpkg and apt-get that
# record every call: nothing at all when every package is there (so
# scripts/run and scripts/test touch no package list on a ready machine), and
# exactly the missing packages otherwise, with the i386 architecture added
# first when the i386 ones need it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "$root/tests/lib/check.sh"

mkdir -p "$work/bin"
# dpkg-query -W -f=... NAME: "ii  ARCH" for the amd64 and the i386 package of
# that name, each unless listed in $work/missing (as NAME and NAME:i386).
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
for name; do :; done
found=1
grep -qx -- "$name" "$STANDIN/missing" || { echo "ii  amd64"; found=0; }
grep -qx -- "$name:i386" "$STANDIN/missing" || { echo "ii  i386"; found=0; }
exit $found
SH
# dpkg --print-foreign-architectures prints $work/foreign; other calls are recorded.
cat >"$work/bin/dpkg" <<'SH'
#!/bin/sh
[ "$1" = --print-foreign-architectures ] && { cat "$STANDIN/foreign"; exit 0; }
echo "dpkg $*" >>"$STANDIN/calls"
SH
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$STANDIN/calls"
SH
chmod +x "$work/bin/"*

cases=(
  # name                      | missing packages            | foreign arch | expected calls (; between)
  "everything there           |                             |i386 |"
  "one package missing        |hyperfine                    |i386 |apt-get update -qq;apt-get install -y -qq --no-install-recommends hyperfine"
  "two missing, order kept    |wine64 time                  |i386 |apt-get update -qq;apt-get install -y -qq --no-install-recommends wine64 time"
  "i386 package, no i386 arch |libodbc2:i386                |     |dpkg --add-architecture i386;apt-get update -qq;apt-get install -y -qq --no-install-recommends libodbc2:i386"
  "amd64 gone, i386 still in  |tdsodbc                      |i386 |apt-get update -qq;apt-get install -y -qq --no-install-recommends tdsodbc"
)
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
for entry in "${cases[@]}"; do
  IFS='|' read -r name missing foreign expected <<<"$entry"
  name=$(trim "$name") foreign=$(trim "$foreign")
  : >"$work/calls"
  tr ' ' '\n' <<<"$(trim "$missing")" | sed '/^$/d' >"$work/missing"
  printf '%s\n' "$foreign" | sed '/^$/d' >"$work/foreign"
  STANDIN=$work PATH="$work/bin:$PATH" "$root/scripts/install-deps" >/dev/null 2>&1
  check "$name: exit code" 0 "$?"
  check "$name: calls" "$expected" "$(paste -sd ';' "$work/calls")"
done
[ "$failures" -eq 0 ] && echo "all checks passed" || { echo "$failures check(s) failed"; exit 1; }

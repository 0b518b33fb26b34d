#!/usr/bin/env bash
# Runs one Windows program under Wine in a throwaway prefix and returns its exit
# code. The prefix is a copy of a template made once per build tree
# (WINE_TEMPLATE); it is removed afterwards together with its wineserver.
# The prefix's desktop is brought up (WINE_DESKTOP_HOLDER, see wine-env.sh)
# before the program starts, so that its windows never race Wine's desktop.
# WINE_WINVER=NAME sets the Windows version the prefix reports.
# WINE_KEEP_PREFIX=1 keeps the prefix and prints its path (for debugging).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: wine-run.sh PROGRAM [ARGS...]" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"

template=${WINE_TEMPLATE:?WINE_TEMPLATE must name the template prefix folder}
wine_make_template "$template"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/velkor-wine.XXXXXX")
cleanup() {
  wine_desktop_down
  WINEPREFIX="$prefix" "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" "$WINESERVER_BIN" -w >/dev/null 2>&1 || true
  if [ "${WINE_KEEP_PREFIX:-0}" = 1 ]; then echo "prefix kept: $prefix" >&2; else rm -rf "$prefix"; fi
}
trap cleanup EXIT
cp -a "$template/." "$prefix/"
export WINEPREFIX="$prefix"
if [ -n "${WINE_WINVER:-}" ]; then
  "$WINE_BIN" winecfg /v "$WINE_WINVER" >/dev/null 2>&1
fi
desktop_log="$prefix/desktop.log"
if ! wine_desktop_up "$desktop_log"; then
  echo "wine-run.sh: the prefix's desktop did not come up; Wine's messages:" >&2
  cat "$desktop_log" >&2
  exit 1
fi
set +e
"$WINE_BIN" "$@"
rc=$?
set -e
if [ "$rc" != 0 ] && [ -s "$desktop_log" ]; then
  echo "wine-run.sh: exit code $rc; Wine's messages about the desktop:" >&2
  cat "$desktop_log" >&2
fi
exit $rc

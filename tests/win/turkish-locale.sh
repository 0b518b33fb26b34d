#!/usr/bin/env bash
# Runs a command in the Turkish locale, so that a Wine program started by it
# has the ANSI code page 1254, as a Turkish Windows has:
#   turkish-locale.sh LOCALE_DIR COMMAND [ARGS...]
# Wine takes its code pages from the host's locale, and these machines have
# none but C; the locale is made from the `locales` package's sources into
# LOCALE_DIR once (the system's own locales are left alone) and named with
# LOCPATH.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: turkish-locale.sh LOCALE_DIR COMMAND [ARGS...]" >&2; exit 2; }
dir=$1
shift
mkdir -p "$dir"
(
  flock 9
  if [ ! -f "$dir/tr_TR.UTF-8/LC_CTYPE" ]; then
    localedef -i tr_TR -f UTF-8 "$dir/tr_TR.UTF-8" >/dev/null 2>&1 || true
  fi
) 9>"$dir.lock"
[ -f "$dir/tr_TR.UTF-8/LC_CTYPE" ] || { echo "could not make the tr_TR.UTF-8 locale in $dir" >&2; exit 1; }
export LOCPATH="$dir" LC_ALL=tr_TR.UTF-8
exec "$@"

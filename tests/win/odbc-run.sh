#!/usr/bin/env bash
# Runs a Windows test program under Wine against the TDS test server:
#   odbc-run.sh TDSSERVER PROGRAM [ARGS...]
# Starts the server on a free loopback address of its own (its Browser
# answers for VELKOR2010 there; VELKOR_TEST_ADDR names it), picks another
# where nothing listens (VELKOR_TEST_SILENT) and, with ODBC_RUN_NO_BROWSER=1,
# starts a second server on a third whose Browser is stopped (it listens on
# TCP only; VELKOR_TEST_NO_BROWSER names it),
# points Wine's odbc32 (which forwards to the host's unixODBC) at a private
# odbcinst.ini naming FreeTDS "SQL Native Client", runs PROGRAM through
# wine-run.sh and stops the server by its PID. Passwords reach the server and
# the program only through the environment; the record is checked for them.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: odbc-run.sh TDSSERVER PROGRAM [ARGS...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
source "$here/../lib/services.sh"
server_bin=$1
shift
address=$(loopback_address) silent=$(loopback_address)

work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-odbc.XXXXXX")
quiet_pid=""
cleanup() {
  tds_stop
  if [ -n "$quiet_pid" ]; then
    kill "$quiet_pid" 2>/dev/null || true
    wait "$quiet_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

wine_private_odbc "$work"

# Made-up passwords with the connection string's own syntax in them.
export VELKOR_TEST_SA_PASSWORD="Sa;pw 1'x\"$RANDOM"
export VELKOR_TEST_APP_PASSWORD="App=pw;2 $RANDOM"
export VELKOR_TEST_ODD_1="p;w;$RANDOM;"
export VELKOR_TEST_ODD_2="it's \"q\" '$RANDOM\""
export VELKOR_TEST_ODD_3=" lead and trail $RANDOM "
export VELKOR_TEST_ODD_4="x;Data Source=evil;UID=sa;$RANDOM"
# Turkish letters that code page 1252 lacks, a space and a quote.
export VELKOR_TEST_TURKISH_PASSWORD="Şifre ğüİı 'ç$RANDOM"
# A password that is also a login name: the server echoes it when it refuses
# the login, and records it as the login's name (so it is not looked for in
# the record below; the test looks for it in what the wizard keeps).
export VELKOR_TEST_LOGIN_AS_PASSWORD="Zq9-login-pw-$RANDOM"

printf 'account sa\npassword_env VELKOR_TEST_SA_PASSWORD\nallow *\ndatabase master\n' >"$work/server.conf"
tds_start "$server_bin" "$address" "$work" || exit 1
if [ -n "${ODBC_RUN_NO_BROWSER:-}" ]; then
  mkdir -p "$work/quiet"
  quiet_address=$(loopback_address)
  "$server_bin" --addr "$quiet_address" --port 0 --config "$work/server.conf" \
    --record "$work/quiet/record.log" </dev/null >"$work/quiet/server.out" 2>"$work/quiet/server.err" &
  quiet_pid=$!
  for _ in $(seq 300); do
    grep -q '^PORT ' "$work/quiet/server.out" && break
    kill -0 "$quiet_pid" 2>/dev/null || { echo "the Browser-less server did not start" >&2; exit 1; }
    sleep 0.1
  done
  export VELKOR_TEST_NO_BROWSER="$quiet_address"
fi

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
export VELKOR_TEST_ADDR="$address" VELKOR_TEST_SILENT="$silent"
export VELKOR_TEST_CONFIG=$(windows_path "$work/server.conf")
export VELKOR_TEST_RECORD=$(windows_path "$work/record.log")

set +e
"$here/wine-run.sh" "$@"
rc=$?
set -e

for name in VELKOR_TEST_SA_PASSWORD VELKOR_TEST_APP_PASSWORD VELKOR_TEST_ODD_1 VELKOR_TEST_ODD_2 \
            VELKOR_TEST_ODD_3 VELKOR_TEST_ODD_4 VELKOR_TEST_TURKISH_PASSWORD; do
  if grep -rqF -- "${!name}" "$work/record.log" "$work/server.err" "$work/quiet" 2>/dev/null; then
    echo "a password ($name) reached the server's record or output" >&2
    rc=1
  fi
done
exit $rc

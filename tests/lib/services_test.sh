#!/usr/bin/env bash
# The shared services: two private displays side by side on numbers of their
# own, each answering and gone after its stop; the TDS test server up on its
# loopback address with its files in the given folder, answering on the port
# it printed, gone after its stop; a server that cannot start reported, not
# waited for.
#   services_test.sh TDSSERVER
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/services.sh"
server_bin=${1:?usage: services_test.sh TDSSERVER}
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-services.XXXXXX")
failures=0
source "$(cd "$(dirname "$0")" && pwd)/check.sh"
alive() { kill -0 "$1" 2>/dev/null && echo 1 || echo 0; }

first_pid="" second_pid=""
holder_pid=""
trap 'kill $first_pid $second_pid $holder_pid 2>/dev/null; tds_stop; rm -rf "$work"' EXIT

unset DISPLAY
xvfb_start
first=$DISPLAY first_pid=$services_xvfb_pid
check "first display answers" 1 "$(xdpyinfo -display "$first" >/dev/null 2>&1 && echo 1 || echo 0)"
xvfb_start
second=$DISPLAY second_pid=$services_xvfb_pid
check "second display answers" 1 "$(xdpyinfo -display "$second" >/dev/null 2>&1 && echo 1 || echo 0)"
check "each display its own number" 1 "$([ "$first" != "$second" ] && echo 1 || echo 0)"
xvfb_stop
check "the stopped Xvfb is gone" 0 "$(alive "$second_pid")"
check "the other Xvfb stays" 1 "$(alive "$first_pid")"
services_xvfb_pid=$first_pid
xvfb_stop
check "the first Xvfb is gone after its stop" 0 "$(alive "$first_pid")"
# The screen's size: the usual one, or the one asked for.
screen_size() { xdpyinfo -display "$DISPLAY" 2>/dev/null | awk '/dimensions:/ { print $2 }'; }
for size in "" 2048x1536; do
  if [ -n "$size" ]; then XVFB_SCREEN=${size}x24 xvfb_start; else xvfb_start; fi
  check "screen ${size:-by default}" "${size:-1280x1024}" "$(screen_size)"
  xvfb_stop
done

# The free address: one whose Browser port another program holds is passed
# over (as when another suite's server runs on the same machine).
held=$(loopback_address)
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((sys.argv[1], 1434))
print("held", flush=True); time.sleep(120)' "$held" >"$work/holder.out" 2>&1 &
holder_pid=$!
for _ in $(seq 100); do grep -q held "$work/holder.out" && break; sleep 0.1; done
other=$(loopback_address)
check "a free address is not the held one" 1 "$([ -n "$other" ] && [ "$other" != "$held" ] && echo 1 || echo 0)"
check "the held address is passed over" "$other" "$(loopback_address "$held" "$other")"
check "one outside 127.0.0.0/8 is refused" "" "$(loopback_address 10.0.0.1 2>/dev/null)"
check "each pick in 127.0.0.0/8" 1 "$([[ $(loopback_address) == 127.* ]] && echo 1 || echo 0)"
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null

address=$(loopback_address)
printf 'database master\n' >"$work/server.conf"
tds_start "$server_bin" "$address" "$work/tds-missing-conf" && started=1 || started=0
check "server starts without a server.conf" 1 "$started"
check "an empty server.conf is made" 1 "$([ -f "$work/tds-missing-conf/server.conf" ] && echo 1 || echo 0)"
tds_stop
tds_start "$server_bin" "$address" "$work" && started=1 || started=0
check "server starts" 1 "$started"
server_pid=$tds_pid
check "port printed" 1 "$([ "${tds_port:-0}" -gt 0 ] && echo 1 || echo 0)"
check "answers on its address and port" 1 \
  "$( (exec 3<>"/dev/tcp/$address/$tds_port") 2>/dev/null && echo 1 || echo 0)"
check "its behaviour kept" "database master" "$(cat "$work/server.conf")"
check "its record in the folder" 1 "$([ -f "$work/record.log" ] && echo 1 || echo 0)"
tds_stop
check "the server is gone after its stop" 0 "$(alive "$server_pid")"

# A program that ends at once: reported within a second or two, not after the
# whole wait.
SECONDS=0
tds_start /bin/false "$address" "$work/false" 2>/dev/null && started=1 || started=0
check "a server that ends at once is reported" 0 "$started"
check "without waiting the whole limit" 1 "$([ "$SECONDS" -le 3 ] && echo 1 || echo 0)"

[ "$failures" -eq 0 ] && echo "all checks passed" || { echo "$failures check(s) failed"; exit 1; }

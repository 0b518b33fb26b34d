# Sourced by whatever starts the services the tests use: a private virtual
# display and the TDS test server. Each is stopped by the PID kept here, never
# by name, so that runs side by side leave each other alone. Nothing here
# sets a trap: the caller's cleanup calls xvfb_stop and tds_stop.

# A private Xvfb on a display number it chooses itself (-displayfd), so that
# two runs never race for the same number; exports DISPLAY. Its screen is
# 1280 x 1024 unless XVFB_SCREEN names another (WIDTHxHEIGHTxDEPTH).
services_xvfb_pid=""
xvfb_start() {
  local numfile number=""
  numfile=$(mktemp "${TMPDIR:-/tmp}/velkor-display.XXXXXX")
  Xvfb -displayfd 5 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 5>"$numfile" \
    </dev/null >/dev/null 2>&1 &
  services_xvfb_pid=$!
  # Xvfb writes the number once it accepts connections; a loaded machine
  # has been seen to take seconds.
  for _ in $(seq 300); do
    number=$(tr -dc 0-9 <"$numfile")
    [ -n "$number" ] && break
    kill -0 "$services_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -z "$number" ]; then
    echo "no virtual display: Xvfb did not start" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=":$number"
}
xvfb_stop() {
  [ -n "$services_xvfb_pid" ] || return 0
  kill "$services_xvfb_pid" 2>/dev/null || true
  wait "$services_xvfb_pid" 2>/dev/null || true
  services_xvfb_pid=""
}

# A loopback address of its own for a test server (or for one where nothing
# answers): picked at random in 127.64.0.0 - 127.254.255.254, away from the
# 127.0.0.x that other software and fixed test addresses use, and only one
# whose UDP port 1434 (the SQL Server Browser's, which the test server
# answers) and TCP 1433 are free now, tried by binding them. Runs side by
# side, and other suites on the same machine, then never meet on an
# address. With CANDIDATE addresses, the first of them that is free.
loopback_address() {  # loopback_address [CANDIDATE...]
  python3 - "$@" <<'PY'
import random, socket, sys
def candidates():
    if len(sys.argv) > 1:
        yield from sys.argv[1:]
        return
    for _ in range(200):
        yield "127.%d.%d.%d" % (random.randint(64, 254), random.randint(0, 255), random.randint(1, 254))
for address in candidates():
    if not address.startswith("127."):
        raise SystemExit("loopback_address: not a loopback address: " + address)
    try:
        for kind, port in ((socket.SOCK_DGRAM, 1434), (socket.SOCK_STREAM, 1433)):
            with socket.socket(socket.AF_INET, kind) as s:
                s.bind((address, port))
    except OSError:
        continue
    print(address)
    break
else:
    raise SystemExit("loopback_address: no free loopback address found")
PY
}

# The TDS test server on loopback ADDRESS, answering the Browser for
# VELKOR2010, its behaviour read from DIR/server.conf (made empty when absent;
# the server reads it at every request) and its record written to
# DIR/record.log; its output goes to DIR/server.out and DIR/server.err.
# Passwords reach it only through the environment given with the call:
#   NAME=secret tds_start PROGRAM ADDRESS DIR
# Sets tds_pid and tds_port; 1 when the server did not start.
tds_pid=""
tds_port=""
tds_start() {
  local program=$1 address=$2 dir=$3
  mkdir -p "$dir"
  [ -f "$dir/server.conf" ] || : >"$dir/server.conf"
  : >"$dir/record.log"
  : >"$dir/server.out"
  "$program" --addr "$address" --port 0 --instance VELKOR2010 --config "$dir/server.conf" \
    --record "$dir/record.log" </dev/null >"$dir/server.out" 2>"$dir/server.err" &
  tds_pid=$!
  for _ in $(seq 300); do
    tds_port=$(sed -n 's/^PORT //p' "$dir/server.out")
    [ -n "$tds_port" ] && return 0
    kill -0 "$tds_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the TDS test server did not start on $address" >&2
  cat "$dir/server.err" >&2
  tds_stop
  return 1
}
tds_stop() {
  [ -n "$tds_pid" ] || return 0
  kill "$tds_pid" 2>/dev/null || true
  wait "$tds_pid" 2>/dev/null || true
  tds_pid=""
}

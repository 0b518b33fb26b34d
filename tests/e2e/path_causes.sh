#!/usr/bin/env bash
# Rows 10 to 13 when the way to VELKOR2010 breaks, as Sihirbaz.com /check
# /format json reports them: one test server per case, each with its SQL
# Server Browser misbehaving in its own way (silent, other instances only,
# many others, VELKOR2010 with named pipes only, a port where nothing
# listens, a port that never answers, an answer that is no answer, one that
# says more than it holds: FreeTDS reads past that length and connects, so
# there the server also refuses connections), an unknown host name, a wrong sa password, no
# VELKOR database, and everything right. Each failed row keeps its text and
# colour and gains the cause the case makes, its reason naming what was
# found; row 11 names row 10's cause. The cases run side by side, each from
# a folder of its own whose ACILIS.INI names its own server.
source "$(dirname "$0")/lib.sh"
e2e_prefix

out="$SCREENSHOTS/path_causes"
mkdir -p "$out"
export VELKOR_E2E_SA="Sa;pw=1 x$RANDOM$RANDOM"
export VELKOR_E2E_APP="App pw x$RANDOM$RANDOM"

# name | the server's Browser setting and faults (";" between lines) | host in ACILIS.INI
# (- : the case's server) | sa password | databases
cases=(
  "right|browser answer|-|$VELKOR_E2E_SA|master VELKOR"
  "browser_silent|browser silent|-|$VELKOR_E2E_SA|master VELKOR"
  "other_instances|browser others SQLEXPRESS,MUHASEBE|-|$VELKOR_E2E_SA|master VELKOR"
  "many_instances|browser many 40|-|$VELKOR_E2E_SA|master VELKOR"
  "named_pipes_only|browser np_only|-|$VELKOR_E2E_SA|master VELKOR"
  "dead_port|browser dead_port|-|$VELKOR_E2E_SA|master VELKOR"
  "black_hole|browser black_hole|-|$VELKOR_E2E_SA|master VELKOR"
  "garbage|browser garbage|-|$VELKOR_E2E_SA|master VELKOR"
  "oversized|browser oversized;refuse_connections yes|-|$VELKOR_E2E_SA|master VELKOR"
  "unknown_host|browser answer|no-such-host.invalid|$VELKOR_E2E_SA|master VELKOR"
  "wrong_password|browser answer|-|wrong $RANDOM|master VELKOR"
  "no_database|browser answer|-|$VELKOR_E2E_SA|master"
)

# The product installed, for every case alike (the rows before 10 pass).
e2e_installed_product 127.0.0.1
# Each server's address is this machine's (a loopback address), and this
# machine is marked as the server: so it hosts VELKOR2010 here, with all of
# its own in order (registered, TCP/IP enabled, both services running as
# stub services). The test servers stand in for the instance, and nothing of
# this machine's own explains a row: each names what broke on the way.
: "${SERVICE_STUB:?SERVICE_STUB must name the stub service}"
e2e_instance_settings 1
for service in 'MSSQL$VELKOR2010' SQLBrowser; do
  e2e_stub_service "$service" demand
  e2e_sc start "$service"
done

servers=()
stop_servers() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap 'stop_servers; e2e_cleanup' EXIT

n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name browser host sa databases <<<"$entry"
  dir="$app_dir/$name"
  mkdir -p "$dir"
  cp "$app_dir/Sihirbaz.com" "$dir/"
  {
    printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\n'
    printf 'account velkor_app\npassword_env VELKOR_E2E_APP\nallow VELKOR\n'
    for db in $databases; do printf 'database %s\n' "$db"; done
    tr ';' '\n' <<<"$browser"
  } >"$dir/server.conf"
  address=$(loopback_address) || { echo "FAIL no free loopback address for $name"; exit 1; }
  tds_start "$TDSSERVER" "$address" "$dir" || { echo "FAIL no test server for $name"; exit 1; }
  servers+=("$tds_pid")
  tds_pid=""
  [ "$host" = - ] && host=$address
  printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$host" >"$dir/ACILIS.INI"
  printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
    "$sa" "$VELKOR_E2E_APP" >"$dir/SIHIRBAZ.INI"
  echo "$address" >"$out/$name.address"
  n=$((n + 1))
done

# Every case at once; each run's time kept beside its report (a failed row's
# exit code must not end the subshell before the time is written).
pids=()
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  (
    start=$EPOCHREALTIME
    timeout 120 "$WINE_BIN" "C:\\Sihirbaz\\$name\\Sihirbaz.com" /check /format json \
      /out "C:\\Sihirbaz\\$name\\report.json" </dev/null >"$out/$name.console" 2>&1 || true
    echo "$start $EPOCHREALTIME" | awk '{printf "%.1f\n", $2 - $1}' >"$out/$name.seconds"
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# Each case's rows 10 to 13: outcome, cause and reason, checked against what
# the case makes; each document against the schema.
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  report="$app_dir/$name/report.json"
  if [ ! -s "$report" ]; then
    echo "FAIL $name: no report ($(cat "$out/$name.console"))"
    failures=$((failures + 1))
    continue
  fi
  cp "$report" "$out/$name.json"
  python3 "$e2e_here/path_causes.py" "$name" "$report" "$(cat "$out/$name.address")" \
    "$(cat "$out/$name.seconds")" >"$out/$name.checks" || true
  cat "$out/$name.checks"
  failures=$((failures + $(grep -c '^FAIL' "$out/$name.checks" || true)))
done
for secret in VELKOR_E2E_SA VELKOR_E2E_APP; do
  check_absent "no password ($secret) in the reports" "${!secret}" "$out"
done
e2e_finish

#!/usr/bin/env bash
# The look at the VELKOR server itself, as Sihirbaz.com /check /format json
# reports it: row 10's cause and the "clients" object, for each state of the
# machine that hosts the instance (no instance; registered but no service;
# services stopped; disabled; running with Windows logins only and TCP/IP
# off; running with mixed logins and TCP/IP on) and for each way ACILIS.INI
# may name this machine (".", "(local)", "localhost", its computer name,
# 127.0.0.1) or another (otherhost.invalid). The services are stub services
# (service_stub.exe) made with `sc create` (Wine's sc takes start= disabled)
# and started with `sc start`; the instance's settings are written with
# `reg add /reg:32`. Registry and services belong to the whole machine, so
# the states follow one another; the names of one state run side by side,
# each from a folder of its own.
source "$(dirname "$0")/lib.sh"
: "${SERVICE_STUB:?SERVICE_STUB must name the stub service}"
e2e_prefix

out="$SCREENSHOTS/server_side"
mkdir -p "$out"
cp "$SERVICE_STUB" "$app_dir/service_stub.exe"
e2e_installed_product 127.0.0.1

wine_to_file 60 cmd /c echo %COMPUTERNAME%
computer=$(tr -d ' \n' <"$wine_output")
[ -n "$computer" ] || { echo "FAIL the prefix's computer name could not be read"; exit 1; }
echo "     computer name: $computer"

sql='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server'
instance='MSSQL$VELKOR2010'

sc_do() {  # sc_do ARGS...: Wine's sc; a refusal ends the scenario
  wine_to_file 60 sc "$@"
  [ "$wine_rc" = 0 ] || { cat "$wine_output"; echo "FAIL sc $* ended with $wine_rc"; exit 1; }
}
settings() {  # settings LOGINMODE TCP_ENABLED
  reg_add "$sql\\MSSQL.1\\MSSQLServer" /v LoginMode /t REG_DWORD /d "$1"
  reg_add "$sql\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp" /v Enabled /t REG_DWORD /d "$2"
  reg_add "$sql\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp\\IPAll" /v TcpPort /t REG_SZ \
    /d 1433
}
services() {  # services [START_TYPE]: both services made anew (stopped)
  local name
  for name in "$instance" SQLBrowser; do
    wine_to_file 60 sc stop "$name"
    wine_to_file 60 sc delete "$name"
    sc_do create "$name" binPath= 'C:\Sihirbaz\service_stub.exe' start= "${1:-demand}"
  done
}

# Each state of the machine, made on top of the one before.
state_bare() { :; }
state_registered() {
  reg_add "$sql\\Instance Names\\SQL" /v VELKOR2010 /t REG_SZ /d MSSQL.1
  settings 2 1
}
state_stopped() { services demand; }
state_disabled() { services disabled; }
state_running_windows_only() {
  services demand
  sc_do start "$instance"
  sc_do start SQLBrowser
  settings 1 0
}
state_running() { settings 2 1; }

# state | the names ACILIS.INI gives in turn
local_names=". (local) localhost $computer 127.0.0.1 otherhost.invalid"
cases=(
  "bare|. otherhost.invalid"
  "registered|. localhost"
  "stopped|$local_names"
  "disabled|. 127.0.0.1"
  "running_windows_only|. $computer"
  "running|. otherhost.invalid"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r state names <<<"$entry"
  "state_$state"
  pids=()
  i=0
  for server in $names; do
    i=$((i + 1))
    name="${state}_$i"
    dir="$app_dir/$name"
    mkdir -p "$dir"
    cp "$app_dir/Sihirbaz.com" "$dir/"
    printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$server" >"$dir/ACILIS.INI"
    printf '[AYARLAR]\r\nSaPassword=x\r\n' >"$dir/SIHIRBAZ.INI"
    echo "$server" >"$out/$name.server"
    timeout 120 "$WINE_BIN" "C:\\Sihirbaz\\$name\\Sihirbaz.com" /check /format json \
      /out "C:\\Sihirbaz\\$name\\report.json" </dev/null >"$out/$name.console" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  i=0
  for server in $names; do
    i=$((i + 1))
    name="${state}_$i"
    report="$app_dir/$name/report.json"
    if [ ! -s "$report" ]; then
      echo "FAIL $name ($server): no report ($(cat "$out/$name.console"))"
      failures=$((failures + 1))
      continue
    fi
    cp "$report" "$out/$name.json"
    python3 "$e2e_here/server_side.py" "$state" "$server" "$computer" "$report" \
      >"$out/$name.checks" || true
    cat "$out/$name.checks"
    failures=$((failures + $(grep -c '^FAIL' "$out/$name.checks" || true)))
  done
done
e2e_finish

#!/usr/bin/env bash
# /check /format json as a fleet tool runs it: the document read back by
# Python's json module and checked field by field on a bare machine, on a
# machine where everything is present and connects, and on one whose server
# flag is stored as a number (the run stops); and, against the test server,
# the text and JSON reports of a run with a wrong sa password and no VELKOR
# database, each failed row with its reason and no password in either.
# An unknown format is a usage error.
source "$(dirname "$0")/lib.sh"
e2e_prefix

address=$(loopback_address)  # this scenario's own test server
export VELKOR_E2E_SA="Sa;pw=1 x$RANDOM$RANDOM"
export VELKOR_E2E_APP="App pw;Data Source=x$RANDOM$RANDOM"
export VELKOR_E2E_WRONG="Wrong;sa $RANDOM$RANDOM"
export REPORT_SECRETS="VELKOR_E2E_SA VELKOR_E2E_APP VELKOR_E2E_WRONG" REPORT_SERVER=$address
out="$SCREENSHOTS/json_report"
mkdir -p "$out"
win() { printf 'C:\\Sihirbaz\\%s' "$1"; }
arp='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache'

# Sihirbaz.exe /check ARGS..., its whole exit code in NAME.exit (through the
# driver: a Linux exit status keeps 8 bits only).
check_run() {  # check_run NAME ARGS...
  local name=$1
  shift
  wine_to_file 150 "$DRIVER" run 120 "$(win "$name.exit")" 'C:\Sihirbaz\Sihirbaz.exe' /check "$@"
  cp "$wine_output" "$out/$name.console"
  [ -s "$app_dir/$name.exit" ] || { echo "FAIL /check $* did not finish"; cat "$wine_output"; exit 1; }
  cp "$app_dir/$name.exit" "$out/"
}
report() {  # report NAME KIND [TEXT]
  python3 "$e2e_here/check_report.py" "$app_dir/$1.json" "$app_dir/$1.exit" "$2" ${3:+"$3"} \
    >"$out/$1.checks" || true
  cat "$out/$1.checks"
  failures=$((failures + $(grep -c '^FAIL' "$out/$1.checks" || true)))
  cp "$app_dir/$1.json" "$out/"
}

# A bare machine, the report to a file; the text report of the same machine;
# both again in English.
check_run bare /format json /out "$(win bare.json)"
check_run bare_text /out "$(win bare_text.txt)"
report bare bare "$app_dir/bare_text.txt"
check_run bare_en /format json /lang en /out "$(win bare_en.json)"
check_run bare_en_text /LANG EN /out "$(win bare_en_text.txt)"
report bare_en bare_en "$app_dir/bare_en_text.txt"

# The server flag stored as a number stops the run at step 4.
reg_add "$arp\\ZUV" /v SERVER /t REG_DWORD /d 1
check_run stopped /FORMAT JSON /out "$(win stopped.json)"
report stopped stopped

# Everything present and the test server answering every login.
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\naccount velkor_app\npassword_env VELKOR_E2E_APP\nallow VELKOR\ndatabase master\ndatabase tempdb\ndatabase VELKOR\n' |
  tds_config
e2e_tds_start "$address"
e2e_installed_product "$address"
settings() {  # settings SA_PASSWORD
  printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
    "$1" "$VELKOR_E2E_APP" >"$app_dir/SIHIRBAZ.INI"
}
settings "$VELKOR_E2E_SA"
check_run connected /out "$(win connected.json)" /format json
report connected connected

# A wrong sa password and no VELKOR database: text to the console, JSON to a file.
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\naccount velkor_app\npassword_env VELKOR_E2E_APP\nallow VELKOR\ndatabase master\ndatabase tempdb\n' |
  tds_config
settings "$VELKOR_E2E_WRONG"
check_run wrong_sa_no_velkor_text
cp "$out/wrong_sa_no_velkor_text.console" "$app_dir/wrong_sa_no_velkor.txt"
check_run wrong_sa_no_velkor /format json /out "$(win wrong_sa_no_velkor.json)"
report wrong_sa_no_velkor wrong_sa_no_velkor "$app_dir/wrong_sa_no_velkor.txt"
cp "$app_dir/wrong_sa_no_velkor.txt" "$out/"
check "the JSON run printed nothing" "" "$(cat "$out/wrong_sa_no_velkor.console")"

# An unknown format: the usage text and the usage exit code alone, nothing written.
check_run unknown_format /format xml /out "$(win unknown.json)"
check "unknown format: exit code 32768" 32768 "$(tr -dc 0-9 <"$app_dir/unknown_format.exit")"
check "unknown format: usage text" 1 "$(grep -c 'bilinmeyen rapor biçimi: xml' "$out/unknown_format.console")"
check "unknown format: no report file" no "$([ -e "$app_dir/unknown.json" ] && echo yes || echo no)"

for name in VELKOR_E2E_SA VELKOR_E2E_APP VELKOR_E2E_WRONG; do
  check_absent "no password ($name) in any output or file of the scenario" "${!name}" \
    "$out" "$tds_dir/record.log" "$tds_dir/server.out" "$tds_dir/server.err"
done
e2e_finish

#!/usr/bin/env bash
# Sihirbaz.exe /check and Sihirbaz.com /check side by side: the same report,
# byte for byte, and the same exit code, on a bare machine and on one where
# everything is present and connects to the test server; as text and as JSON
# (whose time, to the second, is the one field that may differ), to standard
# output and to a file. And Sihirbaz.com's usage error as Sihirbaz.exe's.
source "$(dirname "$0")/lib.sh"
e2e_prefix

address=$(loopback_address)  # this scenario's own test server
export VELKOR_E2E_SA="Sa;pw=1 x$RANDOM$RANDOM"
export VELKOR_E2E_APP="App pw;Data Source=x$RANDOM$RANDOM"
out="$SCREENSHOTS/twin_reports"
mkdir -p "$out"
win() { printf 'C:\\Sihirbaz\\%s' "$1"; }

# PROGRAM ARGS...: the report (to standard output, or the /out file when
# the arguments name one) in NAME.report, the whole exit code in NAME.exit.
run() {  # run NAME PROGRAM [ARGS...]
  local name=$1 program=$2
  shift 2
  rm -f "$app_dir/$name.exit"
  wine_to_file 150 "$DRIVER" run 120 "$(win "$name.exit")" "$(win "$program")" "$@"
  [ -s "$app_dir/$name.exit" ] || { echo "FAIL $program $* did not finish"; cat "$wine_output"; exit 1; }
  tr -dc 0-9 <"$app_dir/$name.exit" >"$out/$name.exit"
  if [ -f "$app_dir/$name.file" ]; then
    mv "$app_dir/$name.file" "$out/$name.report"
  else
    # The console output (standard output and error), without the CRs that
    # wine_to_file takes out; the report files are compared as written.
    cp "$wine_output" "$out/$name.report"
  fi
}
# The same arguments to both programs; the reports and codes compared.
twins() {  # twins WHAT [ARGS...]; "FILE" in ARGS stands for each run's /out file
  local what=$1 program args name
  shift
  for program in Sihirbaz.exe Sihirbaz.com; do
    name="${what// /_}.$program"
    args=()
    for arg in "$@"; do
      if [ "$arg" = FILE ]; then args+=("$(win "$name.file")"); else args+=("$arg"); fi
    done
    run "$name" "$program" "${args[@]}"
  done
  local exe="$out/${what// /_}.Sihirbaz.exe" com="$out/${what// /_}.Sihirbaz.com"
  # JSON: the time is the run's own.
  sed -i 's/"time": "[^"]*"/"time": "-"/' "$exe.report" "$com.report"
  check "$what: a report was written" yes "$([ -s "$exe.report" ] && echo yes || echo no)"
  check "$what: the same report, byte for byte" same \
    "$(cmp -s "$exe.report" "$com.report" && echo same || { diff "$exe.report" "$com.report" | head -5; echo differ; })"
  check "$what: the same exit code" "$(cat "$exe.exit")" "$(cat "$com.exit")"
  echo "     $what: exit code $(cat "$com.exit")"
}

twins "bare, text to the console" /check
twins "bare, text to a file" /check /out FILE
twins "bare, JSON to a file" /check /format json /out FILE

# Everything present, the test server answering every login.
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\naccount velkor_app\npassword_env VELKOR_E2E_APP\nallow VELKOR\ndatabase master\ndatabase tempdb\ndatabase VELKOR\n' |
  tds_config
e2e_tds_start "$address"
e2e_installed_product "$address"
printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
  "$VELKOR_E2E_SA" "$VELKOR_E2E_APP" >"$app_dir/SIHIRBAZ.INI"

twins "connected, text to the console" /check
check "connected: every row passed" 0 "$(cat "$out/connected,_text_to_the_console.Sihirbaz.com.exit")"
twins "connected, JSON to the console" /check /format json
twins "connected, text to a file" /check /out FILE

# The usage error: the same text on standard error and the same code.
twins "usage error" /check /format xml

for name in VELKOR_E2E_SA VELKOR_E2E_APP; do
  check_absent "no password ($name) in any report" "${!name}" "$out"
done
e2e_finish

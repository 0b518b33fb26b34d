#!/usr/bin/env bash
# The cases of the ring that runs the shipped 32-bit program; run by run.sh
# inside the VM, where i386 code runs natively and so every thread of the
# program runs as on Windows: the run's worker, the three connections opened
# side by side, the window waiting while a step runs.
#   ring.sh BUILD_DIR OUT_DIR
# Each case prints its checks and its time; the last line counts the cases.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 out=$2
source "$here/../win/wine-env.sh"  # WINEDEBUG, WINEDLLOVERRIDES, wine_private_odbc
source "$here/../lib/services.sh"  # xvfb_start, tds_start
source "$here/../lib/check.sh"     # check
source "$here/checks.sh"           # the /check runs, as the reference made them
source "$out/addresses"            # their server's address and the silent one

# Programs run from the VM's own memory, never from the shared folders (a PE
# file mapped from a 9p share has been seen to read as zeros).
bin=/tmp/ring32-bin
mkdir -p "$bin"
mkdir -p "$bin/signed"
cp "$build/win32/Sihirbaz.exe" "$build/win32/Sihirbaz.com" "$build/win32/e2e_driver.exe" \
  "$build/win32/sqlexpr_stub.exe" "$build/win32/desktop_holder.exe" \
  "$build/win64/host-tdsserver/tdsserver" "$bin/"
cp "$build/release/signed/Sihirbaz.exe" "$build/release/signed/Sihirbaz.com" "$bin/signed/"

# The 32-bit loader, named directly, served by the 64-bit wineserver; the
# prefix in the VM's memory too.
RING_WINE=/usr/lib/wine/wine RING_DRIVER="$bin/e2e_driver.exe" RING_REG_VIEW=""
export WINESERVER=/usr/lib/wine/wineserver64
export WINEARCH=win32 WINEPREFIX=/tmp/ring32-prefix
# No menu entries for a throwaway prefix: one process less at every start.
# No debugger: a program that crashes ends at once, with Wine's line about
# the fault on its standard error, instead of waiting in winedbg for the
# case's time limit.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d;winedbg.exe=d"
export FREETDS_ODBC_DRIVER=/usr/lib/i386-linux-gnu/odbc/libtdsodbc.so
# The /check runs and the window run side by side, each program in a folder
# of its own with its own settings and its own test server (each server's
# record tells what that program's logins were).
check_dir="$WINEPREFIX/drive_c/Sihirbaz" tds="/tmp/ring32-tds"
window_dir="$WINEPREFIX/drive_c/Pencere" window_tds="/tmp/ring32-tds-window"
WINDOW_EXE='C:\Pencere\Sihirbaz.exe' WINDOW_TDS_ADDRESS=127.0.0.234
logs="$out/logs" shots="$out/screenshots"
SA_PASSWORD="Sa;pw=1 x$RANDOM$RANDOM"
APP_PASSWORD="App pw;Data Source=x$RANDOM$RANDOM"
WRONG_PASSWORD="Wrong;sa $RANDOM$RANDOM"

WINDOW="VELKOR Sihibazi"
RESTORE="ATTACH iŞLEMİ"
BOX="Sihirbaz"
CONNECTED="Bağlantı Sağlandı"
NOT_CONNECTED="Bağlantı Sağlanamadı"
# The /check exit code (README, "Unattended check"): bit n-1 for each failed
# row n, and this bit (2^13) when an error stopped the run.
ERROR_BIT=$((1 << 13))
row_bit() { echo $((1 << ($1 - 1))); }

app_pid="" check_tds_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null
  wine_desktop_down
  [ -z "$check_tds_pid" ] || { kill "$check_tds_pid" 2>/dev/null; wait "$check_tds_pid" 2>/dev/null; }
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  [ -z "$app_pid" ] || wait "$app_pid" 2>/dev/null
  tds_stop
  xvfb_stop
  return 0
}
trap cleanup EXIT

# ---------------------------------------------------------------------------
# Helpers. Output of Wine programs goes to files, never into a pipe: a Wine
# helper process started meanwhile would inherit the pipe and keep it open.

# The driver; its output without carriage returns, its exit code.
drv() {
  local result="$logs/drv.$BASHPID.out" rc
  timeout -k 5 300 "$RING_WINE" "$RING_DRIVER" "$@" </dev/null >"$result" 2>>"$logs/driver.err"
  rc=$?
  tr -d '\r' <"$result"
  rm -f "$result"
  return $rc
}

# The wizard's controls as the driver lists them, one line each:
# name|parent|class|text|left|top|width|height|visible|enabled|...
list_window() { drv list "$WINDOW" >"$logs/window.list"; }
listed_text() { awk -F'|' -v n="$1" '$1 == n { print $4 }' "$logs/window.list"; }
listed_shown() { awk -F'|' -v n="$1" '$1 == n { print $9 }' "$logs/window.list"; }

shot() { import -window root "$shots/$1.png" 2>/dev/null; }

# A box's part as `drv box` prints it: box_part BOX text|buttons|icon
box_part() { sed -n "s/^$2|//p" <<<"$1"; }
# Answers the box, then waits until the wizard takes input again: the box
# has ended then (without a window manager Wine withdraws a closed box's
# window only after a while, and the program answers nothing meanwhile).
answer_box() {  # answer_box TITLE BUTTON
  drv answer "$1" "$2" 30 >/dev/null || return 1
  for _ in $(seq 20); do [ "$(drv enabled "$WINDOW")" = 1 ] && return 0; sleep 1; done
  return 1
}

# Waits until the run that was started ends: the start button is back and
# row 13, written last, holds an answer (not empty, not the mark). The press
# has long been handled when the next driver starts (a Wine process takes
# seconds here); each caller's checks tell this run's answers from earlier
# ones. Leaves the window's list in $logs/window.list.
wait_run_end() {  # wait_run_end SECONDS
  local end=$((SECONDS + $1)) text
  while [ "$SECONDS" -lt "$end" ]; do
    drv visible "$WINDOW" StartButton 1 "$((end - SECONDS))" >/dev/null
    list_window || return 1
    text=$(listed_text row13.field)
    [ "$(listed_shown StartButton)" = 1 ] && [ -n "$text" ] && [ "$text" != "-" ] && return 0
    sleep 1
  done
  echo "FAIL the run did not end within $1 s"
  return 1
}
# Presses Başlat; with "marked", row 13 gets the mark first (when the rows
# hold the same answers before the run as after it).
start_run() {  # start_run [marked]
  [ "${1:-}" != marked ] || drv settext "$WINDOW" row13.field "-" >/dev/null || return 1
  drv press "$WINDOW" StartButton >/dev/null
}

# The reference reports: the 64-bit build makes them on the machine outside
# while this one boots.
wait_for_reference() {
  for _ in $(seq 1800); do
    [ -e "$out/reference/done" ] && return 0
    [ -e "$out/reference/failed" ] && break
    sleep 0.5
  done
  echo "FAIL the 64-bit build's reports are missing (see $out/reference)"
  return 1
}
# The report and the whole exit code of the check NAME as those of the run
# WANT, whose files are in DIR: byte for byte, or a FAIL with the difference.
same_report() {  # same_report NAME WANT DIR WHOSE
  if cmp -s "$3/$2.out" "$out/$1.out"; then
    echo "ok   $1: report byte for byte $4"
  else
    echo "FAIL $1: report differs from $4:"
    diff <(tr -d '\r' <"$3/$2.out" 2>/dev/null) <(tr -d '\r' <"$out/$1.out") | sed 's/^/     /'
    failures=$((failures + 1))
  fi
  check "$1: exit code $4" "$(tr -dc 0-9 <"$3/$2.exit" 2>/dev/null)" "$(exit_of "$1")"
}
# The report and the whole exit code of the check NAME, as the 64-bit build's.
same_as_64_bit() {  # same_as_64_bit NAME
  wait_for_reference || return 1
  same_report "$1" "$1" "$out/reference" "the 64-bit build's"
}
exit_of() { tr -dc 0-9 <"$out/$1.exit"; }
row_outcome() {  # row_outcome NAME N: pass, fail, info or not run (the report writes them in Turkish)
  tr -d '\r' <"$out/$1.out" | sed -n "s/^$2\. .*\[\([^]]*\)\]\$/\1/p" |
    sed 's/^geçti$/pass/; s/^geçmedi$/fail/; s/^bilgi$/info/; s/^denetlenmedi$/not run/'
}
row_count() { tr -d '\r' <"$out/$1.out" | grep -cE '^[0-9]+\. .*\[(geçti|geçmedi|bilgi|denetlenmedi)\]$'; }
logins() { grep -c $'\tlogin\t' "$1/record.log"; }  # logins SERVER_DIR
listings() { grep -c $'\tbatch\t.*sp_databases' "$1/record.log"; }

# The lines that the test server records, each with the time it was seen.
stamper_pid=""
stamp_records() {  # stamp_records FILE: from now on, until stop_stamping
  local seen n
  seen=$(wc -l <"$tds/record.log")
  : >"$1"
  while :; do
    n=$(wc -l <"$tds/record.log")
    if [ "$n" -gt "$seen" ]; then
      sed -n "$((seen + 1)),${n}p" "$tds/record.log" | sed "s/^/$EPOCHREALTIME\t/" >>"$1"
      seen=$n
    fi
    sleep 0.1
  done &
  stamper_pid=$!
}
stop_stamping() { kill "$stamper_pid" 2>/dev/null; wait "$stamper_pid" 2>/dev/null; stamper_pid=""; }

# ---------------------------------------------------------------------------
# The VM's services and the 32-bit prefix, made once.

setup() {
  xvfb_start || { echo "ring32: FAIL no virtual display"; return 1; }
  ring_tds_start "$bin/tdsserver" "$tds" || { echo "ring32: FAIL the TDS test server did not start"; return 1; }
  check_tds_pid=$tds_pid
  ring_tds_start "$bin/tdsserver" "$window_tds" "$WINDOW_TDS_ADDRESS" ||
    { echo "ring32: FAIL the window's TDS test server did not start"; return 1; }
  wine_private_odbc /tmp
  mkdir -p "$WINEPREFIX"
  # One wineserver for every Wine process of the ring.
  "$WINESERVER" -p >/dev/null 2>&1
  timeout -k 10 600 "$RING_WINE" wineboot -i </dev/null >"$logs/wineboot.log" 2>&1 ||
    { echo "ring32: FAIL the 32-bit prefix was not made:"; tail -20 "$logs/wineboot.log"; return 1; }
  [ -d "$WINEPREFIX/drive_c/windows/system32" ] && [ ! -e "$WINEPREFIX/drive_c/windows/syswow64" ] ||
    { echo "ring32: FAIL the prefix is not a 32-bit one"; return 1; }
  one_service_manager || return 1
  mkdir -p "$check_dir" "$window_dir"
  mkdir -p "$check_dir/signed"
  cp "$bin/Sihirbaz.exe" "$bin/Sihirbaz.com" "$check_dir/"
  cp "$bin/signed/Sihirbaz.exe" "$bin/signed/Sihirbaz.com" "$check_dir/signed/"
  cp "$bin/Sihirbaz.exe" "$window_dir/Sihirbaz.exe"
  echo "ring32: 32-bit prefix made ($((SECONDS - setup_start)) s); $(uname -m) kernel $(uname -r)," \
    "i386 code runs natively; display $DISPLAY; TDS test servers on $TDS_ADDRESS, $WINDOW_TDS_ADDRESS"
}

# Wine's service manager, services.exe, keeps the list of services in its
# memory. Under the emulated CPU, wineboot has been seen to leave two of
# them running (the second started by a program that found the first not
# yet answering), both serving the same pipe: a service made through one was
# then missing, or there, by turns, for the programs that came after (the
# setup stub's MSSQL$VELKOR2010 "missing" for the wizard right after the
# stub made it, seen by "sc query" a moment later). So the session that made
# the prefix is ended, one program brings up one service manager before the
# two chains run side by side, and the ring stops if there is not exactly one.
service_managers() {
  ps -eo args= | grep -ci '^c:\\windows\\system32\\services\.exe$'
}
one_service_manager() {
  local count
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  "$WINESERVER" -p >/dev/null 2>&1
  timeout -k 5 120 "$RING_WINE" sc query </dev/null >"$logs/service-manager.out" 2>&1
  count=$(service_managers)
  echo "ring32: service managers after the prefix was made: $count"
  [ "$count" = 1 ] || { echo "ring32: FAIL $count service managers (services.exe) run, not one"; return 1; }
}

# Wine's desktop process comes up with the first program that needs a
# window, and Wine waits for it only so long; it closes a moment after the
# last program on it ends. Under the emulated CPU that wait can run out, and
# that program's windows cannot be made ("Call not implemented"): seen when
# the desktop, brought up once and left, closed between two cases on a
# two-core machine. So the holder (the one the Windows tests use, built
# 32-bit) brings it up, waits until it answers and keeps it up until the
# ring ends (wine_desktop_up, wine-env.sh); cleanup lets it go.
desktop_up() {
  if WINE_BIN=$RING_WINE WINE_DESKTOP_HOLDER="$bin/desktop_holder.exe" \
       WINE_DESKTOP_SECONDS=${RING32_DESKTOP_SECONDS:-400} wine_desktop_up "$logs/desktop.log"; then
    echo "ring32: Wine's desktop answers and is held ($((SECONDS - setup_start)) s)"
    return 0
  fi
  echo "ring32: FAIL Wine's desktop did not come up; Wine said:"
  sed 's/^/  | /' "$logs/desktop.log" | tail -20
  return 1
}

# ---------------------------------------------------------------------------
# The cases. Two chains run side by side (the lists at the end): the /check
# runs, prepared as checks.sh prepares them for the reference, and the
# window; within a chain each case leaves the machine as the next expects.

bare_seconds=0
case_bare() {
  local start=$SECONDS
  check_run bare "$out" || return 1
  bare_seconds=$((SECONDS - start))
  check "thirteen rows reported" 13 "$(row_count bare)"
  same_as_64_bit bare
}

# The console twin against the test server: its report and exit code those
# of Sihirbaz.exe's run on the same machine (case_database's "connected") and
# of the 64-bit twin's.
case_console() {
  check_run console "$out" || return 1
  same_as_64_bit console
  same_report console connected "$out" "Sihirbaz.exe's on the same machine"
}

# Both programs as the release signs them (an Authenticode signature appended
# to the file): they load and run the check as the unsigned ones do.
case_signed() {
  check_run signed "$out" || return 1
  same_as_64_bit signed
  check_run signed_console "$out" || return 1
  same_as_64_bit signed_console
}

case_json() {
  check_run json "$out" || return 1
  [ -s "$out/json.json" ] || { echo "FAIL no JSON report written"; return 1; }
  # Read back with a real JSON parser, checked against the schema and the
  # bare machine's text report.
  python3 "$here/../e2e/check_report.py" "$out/json.json" "$out/json.exit" bare "$out/bare.out" \
    >"$logs/json.checks" 2>&1
  check "the JSON report as a tool reads it" "" "$(grep -v '^ok' "$logs/json.checks")"
  wait_for_reference || return 1
  # The whole document byte for byte as the 64-bit build's, but for the time
  # of the run.
  local at='s/"time": *"[^"]*"/"time":"(the time of the run)"/'
  if cmp -s <(sed "$at" "$out/reference/json.json") <(sed "$at" "$out/json.json"); then
    echo "ok   JSON report byte for byte the 64-bit build's, but for its time"
  else
    echo "FAIL JSON report differs from the 64-bit build's:"
    diff <(sed "$at" "$out/reference/json.json") <(sed "$at" "$out/json.json") | sed 's/^/     /'
    failures=$((failures + 1))
  fi
  check "exit code the 64-bit build's" "$(tr -dc 0-9 <"$out/reference/json.exit")" "$(exit_of json)"
}

# Against the TDS test server: with the right passwords rows 10 to 13 pass; a
# wrong sa password fails the rows that log in as sa (10, 12) and 11, which
# lists over row 10's connection; a wrong application password fails row 13
# alone. The connected run has each login held 4 s by the server: opened
# side by side, the three reach it within a moment of each other; one after
# another they would be 4 s apart.
case_database() {
  local runs=(
    # name | rows 10 11 12 13
    "connected|pass pass pass pass"
    "wrong_sa|fail fail fail pass"
    "wrong_app|pass pass pass fail"
  )
  local entry name outcomes row expected code before stamped="$logs/connected.records"
  for entry in "${runs[@]}"; do
    IFS='|' read -r name outcomes <<<"$entry"
    before=$(logins "$tds")
    if [ "$name" = connected ]; then
      tds_server_conf "$tds" "master tempdb VELKOR model" "delay_login_ms 4000"
      stamp_records "$stamped"
    fi
    check_run "$name" "$out" || { stop_stamping; return 1; }
    if [ "$name" = connected ]; then
      sleep 0.3
      stop_stamping
      tds_server_conf "$tds" "master tempdb VELKOR model"
      check "connected: the three logins opened side by side (within 3 s)" yes "$(awk -F'\t' '
        $3 == "login" { t[n++] = $1 }
        END { print (n == 3 && t[2] - t[0] < 3) ? "yes" : "no: " n " logins at " t[0] " " t[1] " " t[2] }
      ' "$stamped")"
    fi
    code=$(exit_of "$name")
    row=10
    for expected in $outcomes; do
      check "$name: row $row" "$expected" "$(row_outcome "$name" "$row")"
      check "$name: exit code bit of row $row" \
        "$([ "$expected" = fail ] && row_bit "$row" || echo 0)" $((code & $(row_bit "$row")))
      row=$((row + 1))
    done
    # sa to master and to VELKOR, the application login to VELKOR.
    check "$name: logins that reached the test server" $((before + 3)) "$(logins "$tds")"
    same_as_64_bit "$name"
  done
  local secret
  for secret in "$SA_PASSWORD" "$APP_PASSWORD" "$WRONG_PASSWORD"; do
    check "no password in the reports" 0 "$(cat "$out"/connected.* "$out"/wrong_*.* | grep -cF -- "$secret")"
  done
}

# A server address where nothing answers: the three connections wait side by
# side and the run ends at its own deadline (15 s and 2 s of grace) after the
# Wine start that the bare machine's run took, not three deadlines later.
case_silent() {
  local start=$SECONDS took row
  check_run silent "$out" || return 1
  took=$((SECONDS - start))
  echo "     the run took $took s, the bare machine's $bare_seconds s"
  check "the run ended within one deadline" yes \
    "$([ $((took - bare_seconds)) -le 25 ] && echo yes || echo "no: $took s")"
  for row in 10 11 12 13; do
    check "row $row" fail "$(row_outcome silent "$row")"
  done
  same_as_64_bit silent
}

# The server flag stored as a number: the run stops with the error in the
# report and the error bit in the exit code, as the 64-bit build's.
case_stopped() {
  check_run stopped "$out" || return 1
  check "error text in the report" 1 \
    "$(tr -d '\r' <"$out/stopped.out" | grep -cF "Invalid data type for 'SERVER'")"
  check "error bit in the exit code" "$ERROR_BIT" $(($(exit_of stopped) & ERROR_BIT))
  same_as_64_bit stopped
}

# The window, started once against the test server; the window cases that
# follow use the same program.
case_window_run() {
  settings "$window_dir" "$SA_PASSWORD" "$APP_PASSWORD" "$WINDOW_TDS_ADDRESS"
  local before listed
  before=$(logins "$window_tds") listed=$(listings "$window_tds")
  (cd "$window_dir" && exec "$RING_WINE" "$WINDOW_EXE") </dev/null >"$logs/window.app" 2>&1 &
  app_pid=$!
  drv find "$WINDOW" 120 >/dev/null || { echo "FAIL the wizard window did not appear"; return 1; }
  echo "ok   the window shows"
  start_run || { echo "FAIL Başlat could not be pressed"; return 1; }
  wait_run_end 180 || return 1
  shot window_run
  local row
  for row in 10 11 12 13; do
    check "row $row connects" "$CONNECTED" "$(listed_text "row$row.field")"
  done
  check "row 1 as on a bare machine" "Bulunamadı" "$(listed_text row1.field)"
  check "busy text hidden after the run" 0 "$(listed_shown BusyText)"
  check "the run's three logins reached the test server" $((before + 3)) "$(logins "$window_tds")"
  check "one listing, over row 10's connection" $((listed + 1)) "$(listings "$window_tds")"
}

# Row 11's button lists the databases again over the open connection: the
# database taken away fails the row, given back passes it; no new login.
case_window_recheck() {
  local before entry databases expected text
  before=$(logins "$window_tds")
  local name
  for entry in "taken away|master tempdb model|$NOT_CONNECTED" \
               "given back|master tempdb VELKOR model|$CONNECTED"; do
    IFS='|' read -r name databases expected <<<"$entry"
    tds_server_conf "$window_tds" "$databases"
    drv press "$WINDOW" row11.button1 >/dev/null || { echo "FAIL row 11's button could not be pressed"; return 1; }
    for _ in $(seq 30); do
      text=$(drv text "$WINDOW" row11.field)
      [ "$text" = "$expected" ] && break
      sleep 1
    done
    check "the database $name: row 11" "$expected" "$text"
  done
  check "re-checked over the open connection, without a new login" "$before" "$(logins "$window_tds")"
}

# "Kur" starts the stub setup program with the product's command line and
# judges how it ended: 0 with VELKOR2010 registered (the stub registers it
# when told) is a success, -1 a failure. A restart of Windows is made to wait
# (Windows Update's RebootRequired key, which the look before the setup reads
# and Wine never acts on), so "Kur" asks first, whatever Windows the prefix
# says it is; Yes starts the setup. What the case wrote is taken away however
# it ends, so that the cases after it meet the machine as it was.
ring_dotnet='HKLM\SOFTWARE\Microsoft\NET Framework Setup\NDP\v2.0.50727'
ring_reboot='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\RebootRequired'
ring_names='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server\Instance Names\SQL'
ring_reg() {  # ring_reg ARGS...: reg.exe in the prefix, what it said kept in the case's log
  timeout -k 5 120 "$RING_WINE" reg "$@" </dev/null >>"$logs/kur-reg.out" 2>&1
}
case_window_kur() {
  local rc=0
  kur_with_the_stub || rc=$?
  ring_reg delete "$ring_reboot" /f
  ring_reg delete "$ring_names" /v VELKOR2010 /f
  timeout -k 5 120 "$RING_WINE" sc delete 'MSSQL$VELKOR2010' </dev/null >>"$logs/kur-reg.out" 2>&1
  rm -rf "$window_dir/SQLServer"
  return $rc
}
kur_with_the_stub() {
  local setup_dir="$window_dir/SQLServer" entry code registers message box text received
  local question='Şunlar kurulumun başarısız olmasına yol açabilir:\r\n'
  local reason='- Windows yeniden başlatılmayı bekliyor: '
  local expected_command='"C:\Pencere\SQLServer\SQLEXPR.EXE" /qb ADDLOCAL=ALL instancename=VELKOR2010 SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL SAPWD="<SaPassword>" SQLACCOUNT="NT AUTHORITY\SYSTEM" '
  : >"$logs/kur-reg.out"
  ring_reg add "$ring_dotnet" /v Install /t REG_DWORD /d 1 /f ||
    { echo "FAIL .NET Framework 2.0's key could not be written"; return 1; }
  ring_reg add "$ring_reboot" /f || { echo "FAIL the RebootRequired key could not be written"; return 1; }
  mkdir -p "$setup_dir"
  cp "$bin/sqlexpr_stub.exe" "$setup_dir/SQLEXPR.EXE"
  for entry in "0|yes|Kurulum Başarıyla Yapıldı" \
               "-1|no|Kurulum Sırasında Hata Oluştu\r\nKurulum programı -1 koduyla bitti: kurulum programının çıkış kodu okunamadı.\r\n"; do
    IFS='|' read -r code registers message <<<"$entry"
    printf '%s' "$code" >"$setup_dir/exitcode.txt"
    rm -f "$setup_dir/received.txt" "$setup_dir/register.txt"
    [ "$registers" = yes ] && : >"$setup_dir/register.txt"
    drv press "$WINDOW" row9.button1 >/dev/null || { echo "FAIL Kur could not be pressed"; return 1; }
    box=$(drv box "$BOX" 120) || { echo "FAIL no question after Kur (setup exiting $code)"; return 1; }
    text=$(box_part "$box" text)
    check "setup exiting $code: asked first, naming the restart" 1 \
      "$(case "$text" in "$question"*"$reason"*) echo 1 ;; *) echo 0 ;; esac)"
    [ "$text" = "${text#"$question"}" ] && echo "     the box says: $text"
    check "setup exiting $code: nothing started before the answer" no \
      "$([ -e "$setup_dir/received.txt" ] && echo yes || echo no)"
    drv answer "$BOX" "&Yes" 30 >/dev/null || { echo "FAIL the question could not be answered"; return 1; }
    # The box after the setup, once the question's is gone.
    text=""
    for _ in $(seq 120); do
      box=$(drv box "$BOX" 5) || { sleep 1; continue; }
      text=$(box_part "$box" text)
      case "$text" in "$question"*) sleep 1 ;; *) break ;; esac
    done
    shot "kur_$code"
    check "setup exiting $code: message" 1 \
      "$(case "$text" in "$message"*) echo 1 ;; *) echo 0 ;; esac)"
    [ "$text" = "${text#"$message"}" ] && echo "     the box says: $text"
    received=$(iconv -f UTF-16LE -t UTF-8 "$setup_dir/received.txt" 2>/dev/null)
    check "setup exiting $code: its command line" "$expected_command" \
      "${received//"$SA_PASSWORD"/<SaPassword>}"
    answer_box "$BOX" OK || { echo "FAIL the message did not close"; return 1; }
    if [ "$registers" = yes ]; then
      ring_reg delete "$ring_names" /v VELKOR2010 /f
      timeout -k 5 120 "$RING_WINE" sc delete 'MSSQL$VELKOR2010' </dev/null >>"$logs/kur-reg.out" 2>&1
    fi
  done
}

# The hidden shortcut opens the restore window over the wizard, which takes
# no input meanwhile; closing it gives the input back.
case_window_restore() {
  drv key "$WINDOW" ctrl+alt+z >/dev/null
  drv find "$RESTORE" 60 >/dev/null || { echo "FAIL Ctrl+Alt+Z opened no restore window"; return 1; }
  echo "ok   Ctrl+Alt+Z opens the restore window"
  shot restore
  check "the wizard takes no input meanwhile" 0 "$(drv enabled "$WINDOW")"
  drv close "$RESTORE" >/dev/null
  drv gone "$RESTORE" 30 >/dev/null && closed=1 || closed=0
  check "the restore window closes" 1 "$closed"
  local enabled=0
  for _ in $(seq 20); do enabled=$(drv enabled "$WINDOW"); [ "$enabled" = 1 ] && break; sleep 1; done
  check "the wizard takes input again" 1 "$enabled"
}

# A button pressed while the run waits on a server where nothing answers: the
# press waits for the step, then acts (Kur without a setup program: the box
# saying it is missing, with the run still going), and the run goes on to
# its end.
case_window_press_during_run() {
  settings "$window_dir" "$SA_PASSWORD" "$APP_PASSWORD" "$SILENT_ADDRESS"
  start_run || { echo "FAIL Başlat could not be pressed"; return 1; }
  drv press "$WINDOW" row9.button1 >/dev/null || { echo "FAIL Kur could not be pressed during the run"; return 1; }
  local box
  box=$(drv box "$BOX" 120) || { echo "FAIL no message after Kur during the run"; return 1; }
  shot press_during_run
  local refused='Kurulum Sırasında Hata Oluştu\r\nKurulum başlatılmadı. Şunlar kurulumu kesinlikle başarısız kılar; önce bunları giderin:\r\n- Kurulum programı bulunamadı: C:\Pencere\SQLServer\SQLEXPR.EXE.'
  check "Kur's message during the run" 1 \
    "$(case "$(box_part "$box" text)" in "$refused"*) echo 1 ;; *) echo 0 ;; esac)"
  local state
  state=$(drv state "$WINDOW" BusyText)
  check "the run still going while it is shown (busy text shown)" 1 "${state% *}"
  answer_box "$BOX" OK || { echo "FAIL the message did not close"; return 1; }
  wait_run_end 120 || return 1
  local row
  for row in 10 11 12 13; do
    check "row $row after the run" "$NOT_CONNECTED" "$(listed_text "row$row.field")"
  done
  check "busy text hidden after the run" 0 "$(listed_shown BusyText)"
}

# Başlat with the server flag stored as a number (case_stopped left it): the
# error box (the C++ exception crosses the 32-bit build's frames), and after
# OK the window keeps working; the close box ends the program normally.
case_window_error() {
  settings "$window_dir" "$SA_PASSWORD" "$APP_PASSWORD" "$WINDOW_TDS_ADDRESS"
  drv settext "$WINDOW" row6.field "-" >/dev/null
  start_run marked || { echo "FAIL Başlat could not be pressed"; return 1; }
  local box
  box=$(drv box "$BOX" 120) || { echo "FAIL no error box after Başlat"; return 1; }
  shot error_box
  check "error box text" "Invalid data type for 'SERVER'" "$(box_part "$box" text)"
  check "error box buttons" OK "$(box_part "$box" buttons)"
  check "error box icon" 1 "$(box_part "$box" icon)"
  answer_box "$BOX" OK || { echo "FAIL the error box did not close"; return 1; }
  drv press "$WINDOW" row6.button1 >/dev/null
  sleep 1
  list_window || { echo "FAIL the window does not answer after OK"; return 1; }
  check "row 1 written before the error" "Bulundu" "$(listed_text row1.field)"
  check "row 13 untouched by the stopped run" "-" "$(listed_text row13.field)"
  check "row 6 re-checked after OK" "Bulunamadı" "$(listed_text row6.field)"
  check "busy text still shown" 1 "$(listed_shown BusyText)"
  shot window_after_error
  drv close "$WINDOW" >/dev/null
  drv gone "$WINDOW" 60 >/dev/null && gone=1 || gone=0
  check "the close box ends the window" 1 "$gone"
  local rc
  wait "$app_pid"
  rc=$?
  app_pid=""
  check "the program ends normally" 0 "$rc"
}

# ---------------------------------------------------------------------------
# Each case's checks and time are printed in one piece when it ends (two
# chains of cases print side by side); its outcome goes to a file.
run_case() {  # run_case NAME FUNCTION
  local start=$SECONDS log="$logs/$2.log" block="$logs/$2.block"
  failures=0
  "$2" >"$log" 2>&1 || failures=$((failures + 1))
  {
    sed 's/^/  /' "$log"
    if [ "$failures" = 0 ]; then
      echo "ring32: ok   $1 ($((SECONDS - start)) s)"
    else
      echo "ring32: FAIL $1 ($((SECONDS - start)) s)"
    fi
  } >"$block"
  cat "$block"
  [ "$failures" = 0 ] && echo ok >"$logs/$2.outcome" || echo failed >"$logs/$2.outcome"
}
run_chain() { local entry; for entry; do run_case "${entry%%|*}" "${entry##*|}"; done; }

# The /check runs, in a folder of their own.
check_cases=(
  "/check on a bare machine|case_bare"
  "/check /format json|case_json"
  "/check against the TDS test server, the three connections side by side|case_database"
  "/check against a silent address: the run's own deadline|case_silent"
  "Sihirbaz.com /check against the TDS test server|case_console"
  "/check of both programs as the release signs them|case_signed"
)
# The window, one program for all of them, meanwhile.
window_cases=(
  "the window: a full run to the end against the test server|case_window_run"
  "the window: a re-check of row 11|case_window_recheck"
  "the window: the restore shortcut|case_window_restore"
  "the window: a button pressed during the run|case_window_press_during_run"
)
# Then, alone, "Kur", whose setup program registers VELKOR2010 on the machine
# both chains share (the check chain's server names this machine); and the
# server flag stored as a number, which both meet.
last_cases=(
  "the window: Kur with the stub setup program|case_window_kur"
  "/check with the server flag stored as a number: the stopped run|case_stopped"
  "the window: the error box of the stopped run, then the close box|case_window_error"
)
all_cases=("${check_cases[@]}" "${window_cases[@]}" "${last_cases[@]}")
setup_start=$SECONDS
if ! setup || ! desktop_up; then
  echo "ring32: cases: 0 passed, ${#all_cases[@]} failed"
  exit 1
fi
run_chain "${check_cases[@]}" &
check_chain=$!
run_chain "${window_cases[@]}"
wait "$check_chain"
run_chain "${last_cases[@]}"
cases_passed=0 cases_failed=0
for entry in "${all_cases[@]}"; do
  if [ "$(cat "$logs/${entry##*|}.outcome" 2>/dev/null)" = ok ]; then
    cases_passed=$((cases_passed + 1))
  else
    cases_failed=$((cases_failed + 1))
  fi
done
echo "ring32: cases in $((SECONDS - setup_start)) s with the prefix; screenshots in $shots"
echo "ring32: cases: $cases_passed passed, $cases_failed failed"
[ "$cases_failed" = 0 ]

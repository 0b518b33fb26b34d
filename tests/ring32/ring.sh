#!/usr/bin/env bash
# The cases of the ring that runs the shipped 32-bit program; started by
# run.sh, through ns-run.sh, where i386 programs can run.
#   ring.sh BUILD_DIR OUT_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 out=$2
source "$here/../win/wine-env.sh"  # WINEDEBUG, WINEDLLOVERRIDES, wine_private_odbc
source "$here/../lib/services.sh"  # xvfb_start, tds_start

# The 32-bit loader, named directly (the generic `wine` script is never used),
# served by the native 64-bit wineserver.
WINE32=/usr/lib/wine/wine
export WINESERVER=/usr/lib/wine/wineserver64
export WINEARCH=win32
export WINEPREFIX="$out/prefix"
# Under qemu Wine's helper processes sometimes crash; without its debugger a
# crashed process just ends instead of starting winedbg (slow under qemu).
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
SIHIRBAZ32="$build/win32/Sihirbaz.exe"
# The same unattended check with its work run in place (in_place_check.cpp):
# under qemu a 32-bit Wine process with two or more threads besides its main
# one dies, and every database row of the shipped program starts such
# threads. The cases that reach the database rows run this one; the others
# run the shipped program.
IN_PLACE32="$build/win32/in_place_check.exe"
DRIVER32="$build/win32/e2e_driver.exe"
TDSSERVER="$build/win64/host-tdsserver/tdsserver"
export FREETDS_ODBC_DRIVER=/usr/lib/i386-linux-gnu/odbc/libtdsodbc.so
# The TDS test server's loopback address; no other test uses it.
TDS_ADDRESS=127.0.0.232

# The /check exit code (README, "Unattended check"): bit n-1 for each failed
# row n, and this bit (2^13) when an error stopped the run.
ERROR_BIT=$((1 << 13))
row_bit() { echo $((1 << ($1 - 1))); }

WINDOW="VELKOR Sihibazi"
RESTORE="ATTACH iŞLEMİ"
BOX="Sihirbaz"
ZUV_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache\ZUV'
APP_EXE='C:\Sihirbaz\Sihirbaz.exe'
IN_PLACE_EXE='C:\Sihirbaz\in_place_check.exe'
app_dir="$WINEPREFIX/drive_c/Sihirbaz"
shots="$out/screenshots"

cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  tds_stop
  xvfb_stop
  return 0
}
trap cleanup EXIT

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The TDS test server, with made-up passwords reaching it through its
# environment only.
SA_PASSWORD="Sa;pw=1 x$RANDOM$RANDOM"
APP_PASSWORD="App pw;Data Source=x$RANDOM$RANDOM"
WRONG_PASSWORD="Wrong;sa $RANDOM$RANDOM"
tds="$out/tds"
start_tds() {
  mkdir -p "$tds"
  printf '%s\n' 'account sa' 'password_env VELKOR_RING_SA' 'allow *' \
    'account velkor_app' 'password_env VELKOR_RING_APP' 'allow VELKOR' \
    'database master' 'database tempdb' 'database VELKOR' 'database model' >"$tds/server.conf"
  VELKOR_RING_SA="$SA_PASSWORD" VELKOR_RING_APP="$APP_PASSWORD" \
    tds_start "$TDSSERVER" "$TDS_ADDRESS" "$tds"
}

# The 32-bit prefix, made once (the slow part under qemu), and a wineserver
# that stays up for every later Wine process.
make_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p >/dev/null 2>&1
  timeout -k 10 300 "$WINE32" wineboot -i >"$out/logs/wineboot.log" 2>&1 || return 1
  mkdir -p "$app_dir"
  cp "$SIHIRBAZ32" "$app_dir/Sihirbaz.exe"
  cp "$IN_PLACE32" "$app_dir/in_place_check.exe"
}

# ---------------------------------------------------------------------------
# Helpers of the cases. Output goes to files, never into a pipe: a Wine helper
# process started meanwhile would inherit the pipe and keep it open.

failures=0
source "$here/../lib/check.sh"

# Runs the driver; its output without carriage returns.
drv() {
  local result="$out/drv.out" rc
  timeout -k 5 120 "$WINE32" "$DRIVER32" "$@" >"$result" 2>>"$out/logs/driver.err"
  rc=$?
  tr -d '\r' <"$result"
  return $rc
}

# PROGRAM /check (the shipped program unless named), its report in NAME.out
# and its whole exit code in NAME.exit (through the driver: a Linux exit
# status keeps 8 bits only).
check_run() {  # check_run NAME [PROGRAM]
  rm -f "$out/$1.exit"
  timeout -k 5 150 "$WINE32" "$DRIVER32" run 120 "$(windows_path "$out/$1.exit")" "${2:-$APP_EXE}" /check \
    >"$out/$1.out" 2>"$out/$1.err"
  [ -s "$out/$1.exit" ] || { echo "FAIL /check ($1) did not finish"; cat "$out/$1.err"; return 1; }
}
exit_of() { tr -dc 0-9 <"$out/$1.exit"; }
row_outcome() {  # row_outcome NAME N: pass, fail, info or not run
  tr -d '\r' <"$out/$1.out" | sed -n "s/^$2\. .*\[\([a-z ]*\)\]\$/\1/p"
}
row_count() { tr -d '\r' <"$out/$1.out" | grep -cE '^[0-9]+\. .*\[[a-z ]+\]$'; }

# A control of the wizard by its name (row5.field, BusyText, ...): its text,
# and 1 when it is shown, 0 when hidden.
control_text() { drv text "$WINDOW" "$1"; }
shown() { local state; state=$(drv state "$WINDOW" "$1") && echo "${state% *}"; }

shot() { import -window root "$shots/$1.png" 2>/dev/null && echo "     screenshot $1.png"; }

server_flag_is_a_number() {
  timeout -k 5 120 "$WINE32" reg add "$ZUV_KEY" /v SERVER /t REG_DWORD /d 1 /f \
    >>"$out/logs/reg.log" 2>&1
}

# ---------------------------------------------------------------------------
# The cases, in the order they run: each leaves the machine as the next one
# expects (the registry value of the third stays for the fourth).

# /check on a bare machine: report and exit code byte for byte those of the
# 64-bit build (its database rows try a server all the same).
case_bare() {
  check_run bare "$IN_PLACE_EXE" || return 1
  check "thirteen rows reported" 13 "$(row_count bare)"
  check "report identical to the 64-bit build's" "$(md5sum <"$out/reference/bare.out")" \
    "$(md5sum <"$out/bare.out")"
  cmp "$out/reference/bare.out" "$out/bare.out" || diff <(tr -d '\r' <"$out/reference/bare.out") \
    <(tr -d '\r' <"$out/bare.out") | sed 's/^/     /'
  check "exit code identical to the 64-bit build's" "$(tr -dc 0-9 <"$out/reference/bare.exit")" \
    "$(exit_of bare)"
  echo "     exit code $(exit_of bare)"
}

# /check against the TDS test server through the i386 unixODBC and FreeTDS:
# with the right passwords rows 10 to 13 pass; a wrong sa password fails the
# rows that log in as sa (10, 12) and 11, which lists over row 10's
# connection; a wrong application password fails row 13 alone. Each row's
# exit code bit follows its outcome, and no password is in any report.
settings() {  # settings SA_PASSWORD APP_PASSWORD
  printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
    "$1" "$2" >"$app_dir/SIHIRBAZ.INI"
  printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$TDS_ADDRESS" >"$app_dir/ACILIS.INI"
}
case_database() {
  local runs=(
    # name | sa password | application password | rows 10 11 12 13
    "connected|$SA_PASSWORD|$APP_PASSWORD|pass pass pass pass"
    "wrong_sa_password|$WRONG_PASSWORD|$APP_PASSWORD|fail fail fail pass"
    "wrong_app_password|$SA_PASSWORD|$WRONG_PASSWORD|pass pass pass fail"
  )
  local entry name sa app outcomes row expected code logins_before
  for entry in "${runs[@]}"; do
    IFS='|' read -r name sa app outcomes <<<"$entry"
    settings "$sa" "$app"
    logins_before=$(grep -c $'\tlogin\t' "$tds/record.log" 2>/dev/null)
    check_run "$name" "$IN_PLACE_EXE" || return 1
    code=$(exit_of "$name")
    row=10
    for expected in $outcomes; do
      check "$name: row $row" "$expected" "$(row_outcome "$name" "$row")"
      check "$name: exit code bit of row $row" \
        "$([ "$expected" = fail ] && row_bit "$row" || echo 0)" $((code & $(row_bit "$row")))
      row=$((row + 1))
    done
    # The logins really reached our server: sa to master and to VELKOR, the
    # application login to VELKOR.
    check "$name: logins that reached the test server" $((logins_before + 3)) \
      "$(grep -c $'\tlogin\t' "$tds/record.log")"
  done
  for secret in "$SA_PASSWORD" "$APP_PASSWORD" "$WRONG_PASSWORD"; do
    check "no password in the reports" 0 "$(cat "$out"/connected.out "$out"/wrong_*.out |
      grep -cF -- "$secret")"
  done
  rm -f "$app_dir/SIHIRBAZ.INI" "$app_dir/ACILIS.INI"
}

# The shipped program's /check with the server flag stored as a number (the
# run stops at row 1, before any database row): the error text in the
# report, the error bit in the exit code, and both as the 64-bit build has
# them.
case_numeric() {
  server_flag_is_a_number || { echo "FAIL reg add did not succeed"; return 1; }
  check_run numeric || return 1
  local code
  code=$(exit_of numeric)
  check "error text in the report" 1 \
    "$(tr -d '\r' <"$out/numeric.out" | grep -cF "Invalid data type for 'SERVER'")"
  check "error bit in the exit code" "$ERROR_BIT" $((code & ERROR_BIT))
  check "report identical to the 64-bit build's" "$(md5sum <"$out/reference/numeric.out")" \
    "$(md5sum <"$out/numeric.out")"
  check "exit code identical to the 64-bit build's" \
    "$(tr -dc 0-9 <"$out/reference/numeric.exit")" "$code"
  echo "     exit code $code"
}

# The window: it shows; the restore shortcut opens the restore window; Baslat
# with the server flag stored as a number shows the error box (the C++
# exception crosses the 32-bit build's frames here), and after OK the window
# keeps working: a row button re-checks its row, the close box ends it.
app_pid=""
stop_app() {
  [ -n "$app_pid" ] || return 0
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
case_window() {
  local list="$out/window.list" box
  trap stop_app EXIT  # each case runs in a subshell of its own
  (cd "$app_dir" && exec timeout -k 5 600 "$WINE32" "$APP_EXE") >"$out/logs/window.app" 2>&1 &
  app_pid=$!
  drv find "$WINDOW" 90 >/dev/null || { echo "FAIL the wizard window did not appear"; return 1; }
  echo "ok   the window shows"
  sleep 1
  shot window

  drv key "$WINDOW" ctrl+alt+z >/dev/null
  drv find "$RESTORE" 30 >/dev/null && opened=1 || opened=0
  check "Ctrl+Alt+Z opens the restore window" 1 "$opened"
  [ "$opened" = 1 ] || return 1
  shot restore
  drv close "$RESTORE" >/dev/null
  drv gone "$RESTORE" 30 >/dev/null && closed=1 || closed=0
  check "the restore window closes" 1 "$closed"
  for _ in $(seq 10); do [ "$(drv enabled "$WINDOW")" = 1 ] && break; sleep 1; done

  drv press "$WINDOW" StartButton >/dev/null
  box=$(drv box "$BOX" 90) || { echo "FAIL no error box after Baslat"; return 1; }
  shot error_box
  check "error box text" "Invalid data type for 'SERVER'" "$(sed -n 's/^text|//p' <<<"$box")"
  check "error box buttons" OK "$(sed -n 's/^buttons|//p' <<<"$box")"
  check "error box icon" 1 "$(sed -n 's/^icon|//p' <<<"$box")"
  drv answer "$BOX" OK 10 >/dev/null
  drv gone "$BOX" 30 >/dev/null
  sleep 1

  drv press "$WINDOW" row6.button1 >/dev/null
  sleep 2
  drv list "$WINDOW" >"$list" || { echo "FAIL the window does not answer after OK"; return 1; }
  check "row 1 written before the error" "Bulundu" "$(control_text row1.field)"
  check "row 4 untouched by the stopped run" "" "$(control_text row4.field)"
  check "row 6 re-checked after OK" "Bulunamadı" "$(control_text row6.field)"
  check "busy text still shown" 1 "$(shown BusyText)"
  shot window_after_error
  drv close "$WINDOW" >/dev/null
  drv gone "$WINDOW" 30 >/dev/null && gone=1 || gone=0
  check "the close box ends the program" 1 "$gone"
}

# ---------------------------------------------------------------------------
# One case at most twice: the first failure is named as a retry with its
# output; a second one fails the ring.
ring_failed=0 cases_passed=0 cases_failed=0
run_case() {  # run_case NAME FUNCTION
  local name=$1 fn=$2 attempt log start rc
  for attempt in 1 2; do
    log="$out/logs/$fn.$attempt.log"
    start=$SECONDS
    ( failures=0; "$fn" || failures=$((failures + 1)); exit $((failures > 0)) ) >"$log" 2>&1
    rc=$?
    if [ $rc = 0 ]; then
      sed 's/^/  /' "$log"
      echo "ring32: ok   $name ($((SECONDS - start)) s$([ $attempt = 2 ] && echo ", on the retry"))"
      cases_passed=$((cases_passed + 1))
      return 0
    fi
    if [ $attempt = 1 ]; then
      echo "ring32: RETRY $name: the first attempt failed after $((SECONDS - start)) s; it said:"
      sed 's/^/  | /' "$log"
      # Wine's helpers may have died under qemu: make sure a wineserver is up.
      "$WINESERVER" -p >/dev/null 2>&1
    fi
  done
  sed 's/^/  /' "$log"
  echo "ring32: FAIL $name (failed twice, $((SECONDS - start)) s the second time)"
  cases_failed=$((cases_failed + 1))
  ring_failed=1
}

setup() {
  local start=$SECONDS
  xvfb_start || { echo "ring32: FAIL no virtual display"; return 1; }
  start_tds || { echo "ring32: FAIL the TDS test server did not start"; return 1; }
  wine_private_odbc "$out"
  if ! make_prefix; then
    echo "ring32: RETRY making the 32-bit prefix: the first attempt failed; wineboot said:"
    sed 's/^/  | /' "$out/logs/wineboot.log" | tail -20
    "$WINESERVER" -k >/dev/null 2>&1
    "$WINESERVER" -w >/dev/null 2>&1
    make_prefix || { echo "ring32: FAIL the 32-bit prefix could not be made twice"; return 1; }
  fi
  # A 64-bit prefix would have the 32-bit system folder beside its own.
  [ -d "$WINEPREFIX/drive_c/windows/system32" ] && [ ! -e "$WINEPREFIX/drive_c/windows/syswow64" ] ||
    { echo "ring32: FAIL the prefix is not a 32-bit one"; return 1; }
  local how="natively"
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && how="through qemu-i386-static"
  echo "ring32: 32-bit prefix made ($((SECONDS - start)) s); i386 code runs $how;" \
    "display $DISPLAY; TDS test server on $TDS_ADDRESS"
}

ring_cases=(
  "/check on a bare machine, as the 64-bit build (work in place)|case_bare"
  "/check against the TDS test server through the 32-bit ODBC stack (work in place)|case_database"
  "/check with the server flag stored as a number|case_numeric"
  "the window: error box, still working after OK, restore shortcut|case_window"
)
setup || { echo "ring32: cases: 0 passed, ${#ring_cases[@]} failed"; exit 1; }
for entry in "${ring_cases[@]}"; do run_case "${entry%%|*}" "${entry##*|}"; done
echo "ring32: screenshots in $shots"
echo "ring32: cases: $cases_passed passed, $cases_failed failed"
exit $ring_failed

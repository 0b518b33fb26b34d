# Sourced by the end-to-end scenarios: a fresh prefix with the program in a
# folder of its own, a display of its own, the driver, screenshots, and
# cleanup of everything started.
set -euo pipefail
e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$e2e_here/../win/wine-env.sh"
source "$e2e_here/../lib/services.sh"
source "$e2e_here/../lib/check.sh"

: "${SIHIRBAZ:?SIHIRBAZ must name the built program}"
: "${SIHIRBAZ_COM:?SIHIRBAZ_COM must name the built console twin}"
: "${DRIVER:?DRIVER must name the e2e driver}"
: "${WINE_TEMPLATE:?WINE_TEMPLATE must name the template prefix}"
: "${SCREENSHOTS:?SCREENSHOTS must name the screenshot folder}"
: "${E2E_LOCPATH:?E2E_LOCPATH must name the folder of the locales the build made}"

# Every Wine program of a scenario (the wizard, the driver, reg, cmd) runs
# with a Turkish character type and English messages (turkish-wine.sh), so
# that the wizard's font draws its Turkish letters as on a Turkish Windows;
# the scenario's own tools keep the host's locale (a Turkish one changes how
# awk and grep fold "I" and "i"). All of them alike: the first Wine program
# of a code page rewrites the prefix's font table for it.
export E2E_WINE_LOADER=$WINE_BIN E2E_LOCPATH
WINE_BIN="$e2e_here/turkish-wine.sh"

WINDOW="VELKOR Sihibazi"
app_pid=""
failures=0

e2e_cleanup() {
  local status=$?
  # A failed scenario shows what the driver met: its failures, with their
  # exit codes and Wine's messages.
  if [ "$status" != 0 ] && [ -s "${wine_messages:-}" ]; then
    echo "--- the driver's failures and Wine's messages (last 60 lines):"
    tail -n 60 "$wine_messages"
  fi
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  wine_desktop_down
  WINEPREFIX="$prefix" "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" "$WINESERVER_BIN" -w >/dev/null 2>&1 || true
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
  tds_stop
  rm -rf "$prefix"
  xvfb_stop
  return 0
}

# A fresh prefix with the two programs copied to C:\Sihirbaz\, on an X display of
# its own, so that scenarios running side by side neither photograph nor type
# into each other's windows.
e2e_prefix() {
  wine_make_template "$WINE_TEMPLATE"
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/velkor-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  xvfb_start || exit 1
  cp -a "$WINE_TEMPLATE/." "$prefix/"
  export WINEPREFIX="$prefix"
  app_dir="$prefix/drive_c/Sihirbaz"
  mkdir -p "$app_dir" "$SCREENSHOTS"
  cp "$SIHIRBAZ" "$app_dir/Sihirbaz.exe"
  cp "$SIHIRBAZ_COM" "$app_dir/Sihirbaz.com"
  # One wineserver for the whole scenario, warmed up before the program and
  # the driver start side by side (two first starts at once can hang).
  # Wine's odbc32 forwards to the host's unixODBC: FreeTDS stands in for the
  # SQL Native Client driver, so connection attempts behave as on a machine
  # with the client library and no server.
  wine_private_odbc "$prefix"
  # It outlives each program by a minute, longer than any pause between two
  # of them, and no longer: a scenario killed at its time-out never reaches
  # its cleanup, and a server kept for ever (-p) stayed with its helpers.
  "$WINESERVER_BIN" -p60
  "$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1 || true
  # The desktop, up and answering before any program under test starts, and
  # kept up between the program's starts (see wine_desktop_up).
  wine_messages="$prefix/wine-messages.log"
  if ! wine_desktop_up "$wine_messages"; then
    echo "the prefix's desktop did not come up; Wine's messages:"
    cat "$wine_messages"
    exit 1
  fi
}

# Output of Wine programs always goes to a file, which is read once the Wine
# process itself has ended. Never a pipe or a command substitution around the
# program: a helper that Wine starts during the call (explorer.exe for the
# desktop, services.exe, winedevice.exe, ...) inherits the output and keeps
# it open for as long as the prefix lives, so a reader waiting for its end
# waits for ever (seen: scenarios hanging in `tr` until their time-out).
wine_output="" wine_rc=0
wine_to_file() {  # wine_to_file LIMIT PROGRAM ARGS...: output in $wine_output, code in $wine_rc
  local limit=$1
  shift
  wine_output="$prefix/wine.$BASHPID.out"
  wine_rc=0
  timeout "$limit" "$WINE_BIN" "$@" </dev/null >"$wine_output" 2>&1 || wine_rc=$?
  [ "$wine_rc" != 124 ] || echo "wine $* did not end within $limit s" >&2
  # The Windows side's carriage returns go, from the file, after the end.
  sed -i 's/\r//g' "$wine_output"
}

# The driver. A time limit above its own longest wait (240 s), so that a
# driver that never ends names itself before the test's time-out. What it
# prints goes to standard output; its complaints to standard error; Wine's own
# error messages (kept on for the driver) to the scenario's log of them,
# together with the driver's exit code whenever that is not 0. Exit code 1 is
# the driver's own "not found" or "no answer", which scenarios expect at
# times; any other is never expected and is shown at once.
drv() {
  local out="$prefix/drv.$BASHPID.out" err="$prefix/drv.$BASHPID.err" rc=0
  WINEDEBUG=-all,err+all timeout 270 "$WINE_BIN" "$DRIVER" "$@" </dev/null >"$out" 2>"$err" ||
    rc=$?
  sed 's/\r//g' "$out"
  sed -i 's/\r//g' "$err"
  # Wine's messages start "0123:err:channel:function".
  grep -vE '^[0-9a-f]{4}:[a-z]+:' "$err" >&2 || true
  if [ "$rc" != 0 ]; then
    { echo "driver $*: exit code $rc"; cat "$err"; } >>"$wine_messages"
    [ "$rc" = 1 ] || { echo "driver $*: exit code $rc"; cat "$err"; } >&2
  fi
  rm -f "$out" "$err"
  return "$rc"
}

# What went wrong at a start: the program's output and state (the driver's
# side is shown at the scenario's end).
e2e_start_report() {
  echo "--- the program's output:"
  cat "$app_out" 2>/dev/null || true
  if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
    local status=0
    wait "$app_pid" 2>/dev/null || status=$?
    echo "--- the program has ended, exit status $status"
    app_pid=""
  fi
}

# `reg add KEY ARGS... /f` in the registry's 32-bit view, the program's own;
# a refusal ends the scenario.
reg_add() {  # reg_add KEY ARGS...
  wine_to_file 60 reg add "$@" /f /reg:32
  [ "$wine_rc" = 0 ] || { cat "$wine_output"; echo "FAIL reg add $1 ended with $wine_rc"; exit 1; }
}

# The product installed as every check finds it: its keys, SQL Server's
# registration, the executable and database files in C:\Sihirbaz\App\, and
# ACILIS.INI naming the test server at ADDRESS (SIHIRBAZ.INI is the
# scenario's own).
e2e_installed_product() {  # e2e_installed_product ADDRESS
  local arp='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache'
  reg_add "$arp\\ZUV" /v SERVER /t REG_SZ /d 1
  reg_add "$arp\\VELKOR" /v Path /t REG_SZ /d 'C:\Sihirbaz\App\'
  reg_add 'HKCU\KAVRISOV2'
  reg_add 'HKCR\Installer\Products\C7949F0B4B256864E837478D66BBFD95' /v ProductName /t REG_SZ \
    /d 'Microsoft SQL Server 2005 (SQLEXPRESS)'
  mkdir -p "$app_dir/App/Data"
  : >"$app_dir/App/VELKOR.EXE"
  : >"$app_dir/App/Data/VELKOR_Data.mdf"
  : >"$app_dir/App/Data/VELKOR_Log.ldf"
  printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$1" >"$app_dir/ACILIS.INI"
}

# The display's scale the programs started from now on see: the prefix's
# system DPI, HKCU\Control Panel\Desktop\LogPixels, which Wine 8 reads at
# each program's start (without it, HKLM\System\CurrentControlSet\Hardware
# Profiles\Current\Software\Fonts\LogPixels, 96 as wineboot sets it). One
# more Wine program then starts alone, so that the font table that follows
# the DPI is rewritten before the wizard and the driver start side by side.
e2e_set_dpi() {  # e2e_set_dpi DPI
  wine_to_file 60 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f
  [ "$wine_rc" = 0 ] || { cat "$wine_output"; echo "LogPixels could not be set"; exit 1; }
  wine_to_file 60 cmd /c exit
}

# Starts the program, its output kept in $app_out (to be searched for
# anything that must never be printed), and waits for its window.
e2e_start() {
  app_out="$prefix/program.out"
  (cd "$app_dir" && WINEDEBUG=-all,err+all exec "$WINE_BIN" "C:\\Sihirbaz\\Sihirbaz.exe") \
    </dev/null >>"$app_out" 2>&1 &
  app_pid=$!
  if ! drv find "$WINDOW" 60; then
    echo "the wizard window did not appear"
    e2e_start_report
    exit 1
  fi
  sleep 1
}

# Closes the wizard and waits for the program to end, so that it can be
# started again with other settings.
e2e_stop() {
  drv close "$WINDOW"
  drv gone "$WINDOW" 60 || { echo "the wizard did not close"; exit 1; }
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

shot() { import -window root "$SCREENSHOTS/$1.png"; }

# "R,G,B" of the pixel at screen X Y in screenshot NAME.
pixel() {
  convert "$SCREENSHOTS/$1.png" -format \
    '%[fx:round(255*p{'"$2,$3"'}.r)],%[fx:round(255*p{'"$2,$3"'}.g)],%[fx:round(255*p{'"$2,$3"'}.b)]' info:
}

e2e_finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# ---------------------------------------------------------------------------
# The wizard's controls, by the names the program gives them (StartButton,
# BusyText, row5.field, row9.button1, ...), found by their identifiers.

# The control's text; "<no answer>" when the busy program did not answer.
control_text() { drv text "$WINDOW" "$1" || true; }
field_text() { control_text "row$1.field"; }
# Types TEXT into the control, as the user would.
set_text() { drv settext "$WINDOW" "$1" "$2"; }
# Presses the button; fails when it is hidden.
press() { drv press "$WINDOW" "$1"; }
# 1 when the control is shown, 0 when hidden.
shown() { local state; state=$(drv state "$WINDOW" "$1") && echo "${state% *}"; }
# Waits until the control is shown (1) or hidden (0); 1 when not in time.
wait_shown() { drv visible "$WINDOW" "$1" "$2" "${3:-30}"; }
# Screen "X Y" of the control's top-left corner; "X Y WIDTH HEIGHT" with rect.
control_rect() { drv rect "$WINDOW" "$1"; }
control_at() { local x y _w _h; read -r x y _w _h <<<"$(control_rect "$1")" && echo "$x $y"; }
field_at() { control_at "row$1.field"; }

# Connection settings naming a loopback host where nothing answers: each
# connection attempt of rows 10 to 13 then waits for the driver to give up, so
# a run lasts long enough to be seen in its running state.
slow_server_settings() {
  printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$(loopback_address)" >"$app_dir/ACILIS.INI"
}

# A full run to its end. Row 13 is written last: a mark typed into it first
# tells a finished run from one that has not started yet.
full_run() {
  local limit=${1:-240} text
  set_text row13.field "-" || true
  press StartButton
  local end=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$end" ]; do
    if [ "$(shown StartButton)" = 1 ]; then
      text=$(field_text 13)
      if [ -n "$text" ] && [ "$text" != "-" ] && [ "$text" != "<no answer>" ]; then return 0; fi
    fi
    sleep 0.5
  done
  echo "the run did not end in time"
  exit 1
}

# Waits until row N shows TEXT; 1 when it does not within SECONDS.
wait_field() {  # wait_field ROW TEXT SECONDS
  local end=$((SECONDS + ${3:-30}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(field_text "$1")" = "$2" ] && return 0
    sleep 0.3
  done
  return 1
}

# ---------------------------------------------------------------------------
# Boxes, the restore window, the test server and secrets.

INFO="Sihirbaz"
RESTORE="ATTACH iŞLEMİ"

# A line of a box as printed by "drv box": box_part BOX text|buttons|icon
box_part() { printf '%s\n' "$1" | sed -n "s/^$2|//p"; }

# Answers a box and waits until the program takes requests again: Wine on a
# display without a window manager waits up to a second for a closed box's
# window to be withdrawn, and the program answers nothing meanwhile.
answer_box() {  # answer_box TITLE BUTTON
  drv answer "$1" "$2" 10 || return 1
  drv gone "$1" 10 || return 1
  sleep 1.2
}

# Fails the scenario when TEXT occurs in any of the FILES, naming only the
# file, never the text.
check_absent() {  # check_absent WHAT TEXT FILE...
  local what=$1 text=$2 found=0 file
  shift 2
  for file in "$@"; do
    [ -e "$file" ] || continue
    if grep -qrF -- "$text" "$file"; then
      echo "FAIL $what: found in $(basename "$file")"
      found=1
    fi
  done
  [ "$found" = 0 ] && echo "ok   $what" || failures=$((failures + 1))
}

# The TDS test server on ADDRESS for this scenario, its files in $tds_dir.
# Passwords reach it only through the environment given with the call:
#   NAME=secret e2e_tds_start ADDRESS
e2e_tds_start() {
  : "${TDSSERVER:?TDSSERVER must name the TDS test server}"
  tds_dir="$prefix/tds"
  tds_start "$TDSSERVER" "$1" "$tds_dir" || exit 1
}
# Replaces the server's behaviour at once (it reads the file at every request).
tds_config() {
  tds_dir="$prefix/tds"
  mkdir -p "$tds_dir"
  cat >"$tds_dir/server.conf.new"
  mv "$tds_dir/server.conf.new" "$tds_dir/server.conf"
}

# ---------------------------------------------------------------------------
# VELKOR2010 hosted by this machine, as the look at the server finds it.

# Wine's sc; a refusal ends the scenario.
e2e_sc() {  # e2e_sc ARGS...
  wine_to_file 60 sc "$@"
  [ "$wine_rc" = 0 ] || { cat "$wine_output"; echo "FAIL sc $* ended with $wine_rc"; exit 1; }
}

# The instance's keys in the registry's 32-bit view: listed as MSSQL.1,
# taking SQL logins, TCP/IP enabled (1) or not (0) on port 1433.
e2e_instance_settings() {  # e2e_instance_settings TCP_ENABLED
  local sql='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server'
  reg_add "$sql\\Instance Names\\SQL" /v VELKOR2010 /t REG_SZ /d MSSQL.1
  reg_add "$sql\\MSSQL.1\\MSSQLServer" /v LoginMode /t REG_DWORD /d 2
  reg_add "$sql\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp" /v Enabled /t REG_DWORD /d "$1"
  reg_add "$sql\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp\\IPAll" /v TcpPort /t REG_SZ /d 1433
}

# A service made anew (stopped) as the stub service (service_stub.exe,
# copied beside the wizard), started as START_TYPE says (demand, auto,
# disabled), with the stub's own arguments (service_stub.cpp).
e2e_stub_service() {  # e2e_stub_service NAME START_TYPE [STUB ARGUMENTS...]
  : "${SERVICE_STUB:?SERVICE_STUB must name the stub service}"
  local name=$1 start=$2
  shift 2
  [ -e "$app_dir/service_stub.exe" ] || cp "$SERVICE_STUB" "$app_dir/service_stub.exe"
  wine_to_file 60 sc stop "$name"
  wine_to_file 60 sc delete "$name"
  e2e_sc create "$name" binPath= "C:\\Sihirbaz\\service_stub.exe${*:+ $*}" start= "$start"
}

# A service's state as Wine's sc reports it (STOPPED, RUNNING, ...) and its
# start type as the service manager keeps it (0x2 automatic, 0x3 by hand,
# 0x4 disabled).
service_state() {  # service_state NAME
  wine_to_file 60 sc query "$1"
  awk '/STATE/ { print $4 }' "$wine_output"
}
service_start_type() {  # service_start_type NAME
  wine_to_file 60 reg query "HKLM\\SYSTEM\\CurrentControlSet\\Services\\$1" /v Start
  awk '$1 == "Start" { print $3 }' "$wine_output"
}

# A path of this machine as a Windows program of the prefix names it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

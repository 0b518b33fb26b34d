# The unattended checks of the ring, each by name with what the machine holds
# for it. Sourced twice: on this machine, where the 64-bit build makes the
# reference reports, and inside the VM, where the shipped program runs; so the
# two builds meet exactly the same machine for each name. The sourcing script
# sets:
#   RING_WINE      the Wine loader of that build's bitness
#   RING_DRIVER    the e2e driver of that bitness (runs the program, keeps
#                  its whole exit code)
#   RING_REG_VIEW  what `reg` needs to reach the 32-bit registry view
#   check_dir      the program's folder for these runs, C:\Sihirbaz in the
#                  prefix (the window, where the ring shows one, has its own)
#   SA_PASSWORD APP_PASSWORD WRONG_PASSWORD  made up for this run

# The TDS test server's loopback address, and one where nothing answers: the
# reports name them, so both builds meet the same ones. run.sh picks them
# free on this machine (loopback_address) and writes them to OUT/addresses,
# which both sourcing scripts read after this file.
TDS_ADDRESS="" SILENT_ADDRESS=""
ZUV_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache\ZUV'
CHECK_EXE='C:\Sihirbaz\Sihirbaz.exe'
# The console twin beside it, and both programs as the release signs them
# (the sourcing script puts them in signed\; the 64-bit reference, which has
# no signed build, puts its own there, so the two meet the same folder).
CONSOLE_EXE='C:\Sihirbaz\Sihirbaz.com'
SIGNED_EXE='C:\Sihirbaz\signed\Sihirbaz.exe' SIGNED_CONSOLE_EXE='C:\Sihirbaz\signed\Sihirbaz.com'
# The order in which the reference makes them; the ring runs them in the same
# order, so that what one leaves (the registry value) is what the next meets.
CHECK_RUNS="bare json connected wrong_sa wrong_app silent console signed signed_console stopped"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The server's accounts and databases (it reads this file at every request);
# EXTRA... are further lines (faults).
tds_server_conf() {  # tds_server_conf DIR DATABASES [EXTRA...]
  local dir=$1 databases=$2 db
  shift 2
  mkdir -p "$dir"
  {
    printf '%s\n' 'account sa' 'password_env VELKOR_RING_SA' 'allow *' \
      'account velkor_app' 'password_env VELKOR_RING_APP' 'allow VELKOR'
    for db in $databases; do printf 'database %s\n' "$db"; done
    [ $# -gt 0 ] && printf '%s\n' "$@"
  } >"$dir/server.conf.new"
  mv "$dir/server.conf.new" "$dir/server.conf"
}
ring_tds_start() {  # ring_tds_start PROGRAM DIR [ADDRESS]
  tds_server_conf "$2" "master tempdb VELKOR model"
  VELKOR_RING_SA="$SA_PASSWORD" VELKOR_RING_APP="$APP_PASSWORD" \
    tds_start "$1" "${3:-$TDS_ADDRESS}" "$2"
}

# The settings beside the program in DIR: none, or the passwords and the server.
no_settings() { rm -f "$1/SIHIRBAZ.INI" "$1/ACILIS.INI"; }
settings() {  # settings DIR SA_PASSWORD APP_PASSWORD SERVER
  printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
    "$2" "$3" >"$1/SIHIRBAZ.INI"
  printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$4" >"$1/ACILIS.INI"
}

# The product's server flag stored as a number, where a text is expected.
server_flag_is_a_number() {
  timeout -k 5 120 "$RING_WINE" reg add "$ZUV_KEY" /v SERVER /t REG_DWORD /d 1 /f $RING_REG_VIEW \
    </dev/null >"$1" 2>&1
}

# Prepares the machine for the check NAME and runs `Sihirbaz.exe /check` as
# a fleet tool would: the report in DEST/NAME.out (DEST/NAME.json for the
# JSON one), the whole exit code in DEST/NAME.exit (a Linux exit status keeps
# 8 bits only), what else it printed in DEST/NAME.err. 1 when it did not end.
check_run() {  # check_run NAME DEST
  local name=$1 dest=$2 args=() exe=$CHECK_EXE
  case $name in
    bare) no_settings "$check_dir" ;;
    json) no_settings "$check_dir"; args=(/format json /out 'C:\Sihirbaz\report.json') ;;
    connected) settings "$check_dir" "$SA_PASSWORD" "$APP_PASSWORD" "$TDS_ADDRESS" ;;
    wrong_sa) settings "$check_dir" "$WRONG_PASSWORD" "$APP_PASSWORD" "$TDS_ADDRESS" ;;
    wrong_app) settings "$check_dir" "$SA_PASSWORD" "$WRONG_PASSWORD" "$TDS_ADDRESS" ;;
    silent) settings "$check_dir" "$SA_PASSWORD" "$APP_PASSWORD" "$SILENT_ADDRESS" ;;
    console) settings "$check_dir" "$SA_PASSWORD" "$APP_PASSWORD" "$TDS_ADDRESS"; exe=$CONSOLE_EXE ;;
    signed) no_settings "$check_dir/signed"; exe=$SIGNED_EXE ;;
    signed_console) no_settings "$check_dir/signed"; exe=$SIGNED_CONSOLE_EXE ;;
    stopped)
      no_settings "$check_dir"
      server_flag_is_a_number "$dest/$name.reg" || { echo "FAIL reg add did not succeed"; return 1; } ;;
    *) echo "FAIL no check is named $name"; return 1 ;;
  esac
  rm -f "$dest/$name.exit" "$check_dir/report.json"
  timeout -k 5 180 "$RING_WINE" "$RING_DRIVER" run 150 "$(windows_path "$dest/$name.exit")" \
    "$exe" /check "${args[@]}" </dev/null >"$dest/$name.out" 2>"$dest/$name.err"
  [ -s "$dest/$name.exit" ] || { echo "FAIL /check ($name) did not finish"; cat "$dest/$name.err"; return 1; }
  [ ! -e "$check_dir/report.json" ] || mv "$check_dir/report.json" "$dest/$name.json"
}

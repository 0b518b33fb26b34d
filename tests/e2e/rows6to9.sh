#!/usr/bin/env bash
# Rows 6 to 9 on a machine prepared with the product's files, its connection
# settings and a SQL Server registration; then single files and settings taken
# away, re-checked with the row 6 and 7 buttons or a new run.
source "$(dirname "$0")/lib.sh"
e2e_prefix

install="$prefix/drive_c/VelkorApp"
mkdir -p "$install/Data"
: >"$install/VELKOR.EXE"
: >"$install/Data/VELKOR_Data.mdf"
: >"$install/Data/VELKOR_Log.ldf"
reg32 add "$VELKOR_KEY" /v Path /d 'C:\VelkorApp\' /f >/dev/null
reg32 add 'HKCR\Installer\Products\C7949F0B4B256864E837478D66BBFD95' \
  /v ProductName /d 'Microsoft SQL Server 2005 (SQLEXPRESS)' /f >/dev/null
# Quotes and spaces around the value are not part of the host name.
printf '[BAGLANTI_STRINGI]\r\nSERVER =  "127.0.0.2"  \r\n' >"$app_dir/ACILIS.INI"
check "folder recorded" 'REG_SZ C:\VelkorApp\' "$(reg_value "$VELKOR_KEY" Path)"
e2e_start

WHITE="255,255,255" RED="255,0,0"
# Background of row N in screenshot NAME, right of any text.
field_colour() {
  local x y
  read -r x y <<<"$(field_at "$1")"
  pixel "$2" $((x + 225)) $((y + 10))
}

full_run
shot rows6to9_prepared
check "row 5 shows the folder" 'C:\VelkorApp\' "$(field_text 5)"
for row in 6 7 9; do
  check "row $row found" "Bulundu" "$(field_text "$row")"
  check "row $row white" "$WHITE" "$(field_colour "$row" rows6to9_prepared)"
done
check "row 8 host without quotes and spaces" "127.0.0.2" "$(field_text 8)"
check "row 8 white" "$WHITE" "$(field_colour 8 rows6to9_prepared)"

# Each case changes the files or the recorded folder, presses the row 6 and
# row 7 re-check buttons and reads both rows; the next case starts over from
# the prepared state.
restore_prepared() {
  rm -rf "$install"
  mkdir -p "$install/Data"
  : >"$install/VELKOR.EXE"
  : >"$install/Data/VELKOR_Data.mdf"
  : >"$install/Data/VELKOR_Log.ldf"
  reg32 add "$VELKOR_KEY" /v Path /d 'C:\VelkorApp\' /f >/dev/null
}
no_data() { rm "$install/Data/VELKOR_Data.mdf"; }
no_log() { rm "$install/Data/VELKOR_Log.ldf"; }
no_data_files() { no_data; no_log; }
no_final_backslash() { reg32 add "$VELKOR_KEY" /v Path /d 'C:\VelkorApp' /f >/dev/null; }
exe_is_folder() { rm "$install/VELKOR.EXE"; mkdir "$install/VELKOR.EXE"; }
no_exe() { rm "$install/VELKOR.EXE"; }
# Row 7's column starts right after its bar: its leading space is part of the
# text; the two trailing spaces of a failure are added below.
cases=(
  # change            | row 6        | row 7                           | colour 6 | colour 7
  "no_data            |Bulundu       |mdf Bulunamadı                   |$WHITE    |$RED"
  "no_log             |Bulundu       | ldf Bulunamadı                  |$WHITE    |$RED"
  "no_data_files      |Bulundu       |mdf Bulunamadı   ldf Bulunamadı  |$WHITE    |$RED"
  "no_final_backslash |Bulunamadı    |Bulundu                          |$RED      |$WHITE"
  "exe_is_folder      |Bulunamadı    |Bulundu                          |$RED      |$WHITE"
  "no_exe             |Bulunamadı    |Bulundu                          |$RED      |$WHITE"
)
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
for entry in "${cases[@]}"; do
  IFS='|' read -r change row6 row7 colour6 colour7 <<<"$entry"
  change=$(trim "$change") row6=$(trim "$row6") colour6=$(trim "$colour6") colour7=$(trim "$colour7")
  row7=$(sed 's/ *$//' <<<"$row7")
  [ "$row7" = Bulundu ] || row7="$row7  "
  restore_prepared
  "$change"
  drv click "$WINDOW" "Kontrol Et" 1
  drv click "$WINDOW" "Kontrol Et" 2
  sleep 1.5
  shot "rows6to9_$change"
  check "$change: row 6" "$row6" "$(field_text 6)"
  check "$change: row 7" "$row7" "$(field_text 7)"
  check "$change: row 6 colour" "$colour6" "$(field_colour 6 "rows6to9_$change")"
  check "$change: row 7 colour" "$colour7" "$(field_colour 7 "rows6to9_$change")"
done

# Row 8 has no re-check button: a new run reads the settings file again. With
# no host the connection attempts fail at once, so these runs are short.
restore_prepared
rm "$app_dir/ACILIS.INI"
full_run
shot rows6to9_no_settings
check "settings file absent: row 8" "Dosya Bulunamadı" "$(field_text 8)"
check "settings file absent: row 8 red" "$RED" "$(field_colour 8 rows6to9_no_settings)"
check "settings file absent: row 9 still found" "Bulundu" "$(field_text 9)"

printf '[BAGLANTI_STRINGI]\r\nDATABASE=VELKOR\r\n' >"$app_dir/ACILIS.INI"
full_run
shot rows6to9_no_server_key
check "settings without SERVER: row 8 empty" "" "$(field_text 8)"
check "settings without SERVER: row 8 white" "$WHITE" "$(field_colour 8 rows6to9_no_server_key)"
check "settings without SERVER: row 10 fails" "Bağlantı Sağlanamadı" "$(field_text 10)"
e2e_finish

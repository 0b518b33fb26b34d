#!/usr/bin/env bash
# The row buttons of the real program with their boxes answered: the slow
# re-check of row 11 right after start-up, the deletions answered Cancel and
# OK, the creations, the server switch (also over a value of the wrong type)
# and the choice of a new installation folder through the file dialog.
source "$(dirname "$0")/lib.sh"
e2e_prefix
reg32 add "$ZUV_KEY" /v SERVER /d 1 /f >/dev/null
reg32 add "$VELKOR_KEY" /v Path /d 'C:\Old\' /f >/dev/null
reg32 add "$KAVRISO_KEY" /v Any /d x /f >/dev/null
e2e_start

# Colours inside row N's field in screenshot NAME: 1 for an empty field.
field_colours() {
  local x y
  read -r x y <<<"$(field_at "$1")"
  convert "$SCREENSHOTS/$2.png" -crop "228x13+$((x + 4))+$((y + 4))" +repage -unique-colors \
    txt:- | grep -c '^[0-9]'
}

# Slow re-check of row 11 with the connection never opened: the field is
# emptied and drawn, and the outcome follows after the pause.
field11_top=$((24 * 11 - 2))
drv settext "$WINDOW" 160 "$field11_top" "typed by the user"
shot buttons_recheck_before
check "typed text drawn before the re-check" 1 \
  "$([ "$(field_colours 11 buttons_recheck_before)" -gt 1 ] && echo 1 || echo 0)"
started=$(date +%s.%N)
drv click "$WINDOW" "Kontrol Et" 4
sleep 0.7
shot buttons_recheck_pause
check "field emptied during the pause" 1 "$(field_colours 11 buttons_recheck_pause)"
wait_field 11 "Bağlantı Sağlanamadı" 20 && ok=1 || ok=0
ended=$(date +%s.%N)
check "re-check of row 11 fails without a connection" 1 "$ok"
check "outcome after the pause (1.4 s to 6 s)" 1 \
  "$(awk -v s="$started" -v e="$ended" 'BEGIN { d = e - s; print (d >= 1.4 && d < 6) }')"

# Deletions: Cancel keeps the key and shows nothing more; OK deletes it and
# says so.
deletions=(
  # button n | key          | message
  "1|$ZUV_KEY|ZUV-R Silindi"
  "2|$VELKOR_KEY|VELKOR-R Silindi"
  "3|$KAVRISO_KEY|KAVRISO-R Silindi"
)
for entry in "${deletions[@]}"; do
  IFS='|' read -r n key message <<<"$entry"
  drv click "$WINDOW" Sil "$n"
  box=$(drv box "$CONFIRM" 10) || { echo "FAIL Sil $n: no confirmation"; failures=$((failures + 1)); continue; }
  check "Sil $n asks first" "Silme işlemini onaylıyor musunuz?" "$(box_part "$box" text)"
  check "Sil $n confirmation buttons" "OK,Cancel" "$(box_part "$box" buttons)"
  answer_box "$CONFIRM" Cancel
  drv box "$INFO" 2 >/dev/null && info=1 || info=0
  check "Sil $n Cancel: no message" 0 "$info"
  check "Sil $n Cancel: key kept" 1 "$(key_exists "$key")"

  drv click "$WINDOW" Sil "$n"
  answer_box "$CONFIRM" OK
  box=$(drv box "$INFO" 10) || box=""
  [ "$n" = 1 ] && shot buttons_deleted_info
  check "Sil $n OK: message" "$message" "$(box_part "$box" text)"
  check "Sil $n OK: message without icon" 0 "$(box_part "$box" icon)"
  answer_box "$INFO" OK
  check "Sil $n OK: key gone" 0 "$(key_exists "$key")"
done

# Creations without any confirmation.
drv click "$WINDOW" Olustur 1
box=$(drv box "$INFO" 10) || box=""
check "Olustur 1: message" "ZUV-R Oluşturuldu" "$(box_part "$box" text)"
answer_box "$INFO" OK
check "Olustur 1: server flag" "REG_SZ 1" "$(reg_value "$ZUV_KEY" Server)"
drv click "$WINDOW" Olustur 2
box=$(drv box "$INFO" 10) || box=""
check "Olustur 2: message" "VELKOR-R Oluşturuldu" "$(box_part "$box" text)"
answer_box "$INFO" OK
check "Olustur 2: key created" 1 "$(key_exists "$VELKOR_KEY")"
check "Olustur 2: no value written" 0 "$(reg32 query "$VELKOR_KEY" | grep -c 'REG_' || true)"
check "creations rewrite no row" "" "$(field_text 1)"

full_run
shot buttons_after_creations
check "next run: row 1 found" "Bulundu" "$(field_text 1)"
check "next run: row 2 found" "Bulundu" "$(field_text 2)"
check "next run: row 4 server" "Server" "$(field_text 4)"
check "next run: row 5 no folder" "Bulunamadı" "$(field_text 5)"

# The server switch from "1": "0", then "1" again; the rows stay as they are.
for expected in 0 1; do
  drv click "$WINDOW" Degistir 1
  box=$(drv box "$INFO" 10) || box=""
  check "Degistir: message" "Server Bilgisi Değiştirildi" "$(box_part "$box" text)"
  answer_box "$INFO" OK
  check "Degistir: flag now $expected" "REG_SZ $expected" "$(reg_value "$ZUV_KEY" SERVER)"
done
check "Degistir rewrites no row" "Server" "$(field_text 4)"
# A number stored as the flag: the read raises and nothing is written.
reg32 add "$ZUV_KEY" /v Server /t REG_DWORD /d 1 /f >/dev/null
drv click "$WINDOW" Degistir 1
box=$(drv box "$INFO" 10) || box=""
shot buttons_wrong_type
check "Degistir over a number: error" "Invalid data type for 'Server'" "$(box_part "$box" text)"
check "Degistir over a number: error icon" 1 "$(box_part "$box" icon)"
answer_box "$INFO" OK
check "Degistir over a number: value kept" "REG_DWORD 0x1" "$(reg_value "$ZUV_KEY" Server)"

# A new installation folder whose name holds a space and an apostrophe, typed
# into the file dialog and confirmed.
folder="$prefix/drive_c/Velkor O'Neil Apps"
mkdir -p "$folder"
: >"$folder/VELKOR.EXE"
drv click "$WINDOW" Onar
drv openfile Open "C:\\Velkor O'Neil Apps\\VELKOR.EXE" 20 || failures=$((failures + 1))
box=$(drv box "$CONFIRM" 20) || box=""
shot buttons_path_confirm
check "Onar asks first" "VELKOR ürününün çalıştığı klasörü değiştirmek istiyor musunuz?" \
  "$(box_part "$box" text)"
check "Onar shows the folder before the answer" "C:\\Velkor O'Neil Apps\\" "$(field_text 5)"
answer_box "$CONFIRM" OK
drv box "$INFO" 2 >/dev/null && info=1 || info=0
check "Onar: no message after OK" 0 "$info"
check "Onar: folder recorded" "REG_SZ C:\\Velkor O'Neil Apps\\" "$(reg_value "$VELKOR_KEY" PATH)"
drv click "$WINDOW" "Kontrol Et" 1
sleep 1
check "row 6 finds the program in the new folder" "Bulundu" "$(field_text 6)"
e2e_finish

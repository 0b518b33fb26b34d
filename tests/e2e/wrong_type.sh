#!/usr/bin/env bash
# A server flag stored as a number stops the run at step 4 with the default
# error report; the window stays in its running state and keeps working.
source "$(dirname "$0")/lib.sh"
e2e_prefix
# The 32-bit view, where the shipped 32-bit program looks.
"$WINE_BIN" reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache\ZUV' \
  /v SERVER /t REG_DWORD /d 1 /f /reg:32 >/dev/null 2>&1
e2e_start

drv click "$WINDOW" Baslat
box=$(drv box Sihirbaz 60) || { echo "no error report"; exit 1; }
shot wrong_type_error
# The message ends in an apostrophe, which sorts before the full stop: no full
# stop is added.
check "error text" "Invalid data type for 'SERVER'" "$(printf '%s\n' "$box" | sed -n 's/^text|//p')"
check "error buttons" "OK" "$(printf '%s\n' "$box" | sed -n 's/^buttons|//p')"
check "error icon" 1 "$(printf '%s\n' "$box" | sed -n 's/^icon|//p')"
drv answer Sihirbaz OK 10
sleep 1
check "row 1 written before the error" "Bulundu" "$(field_text 1)"
check "row 4 untouched" "" "$(field_text 4)"
check "busy text still shown" 1 "$(shown "$BUSY")"
check "Start still hidden" 0 "$(shown Baslat)"
check "Close still hidden" 0 "$(shown Kapat)"

# Still usable: a row button works, and the close box ends the program.
drv click "$WINDOW" "Kontrol Et" 1
sleep 2
check "row 6 re-checked" "Bulunamadı" "$(field_text 6)"
shot wrong_type_after
drv close "$WINDOW"
drv gone "$WINDOW" 30 && gone=1 || gone=0
check "close box ends the program" 1 "$gone"
e2e_finish

#!/usr/bin/env bash
# A run on a machine where nothing of the product is installed: the busy text
# replaces Start and Close while the run goes on, every row shows what is
# missing, and the window returns to its idle state afterwards.
source "$(dirname "$0")/lib.sh"
e2e_prefix
e2e_start

check "busy text hidden before the run" 0 "$(shown "$BUSY")"
drv click "$WINDOW" Baslat
drv visible "$WINDOW" Baslat 1 240 || { echo "the run did not end in time"; exit 1; }
sleep 0.5
shot bare_run_done
check "busy text hidden after the run" 0 "$(shown "$BUSY")"
check "Start back" 1 "$(shown Baslat)"
check "Close back" 1 "$(shown Kapat)"

expected_rows=(
  "Bulunamadı" "Bulunamadı" "Bulunamadı" "Client" "Bulunamadı" "Bulunamadı"
  "mdf Bulunamadı   ldf Bulunamadı  " "Dosya Bulunamadı" "Bulunamadı"
  "Bağlantı Sağlanamadı" "Bağlantı Sağlanamadı" "Bağlantı Sağlanamadı" "Bağlantı Sağlanamadı"
)
for row in $(seq 1 13); do
  check "row $row" "${expected_rows[row - 1]}" "$(field_text "$row")"
done

# A second run with a connection settings file naming a host where nothing
# answers: the connection attempts of rows 10 to 13 take time, and the window
# is caught in its running state meanwhile.
slow_server_settings
drv click "$WINDOW" Baslat
drv visible "$WINDOW" "$BUSY" 1 30 && busy=1 || busy=0
check "busy text shown during the run" 1 "$busy"
check "Start hidden during the run" 0 "$(shown Baslat)"
check "Close hidden during the run" 0 "$(shown Kapat)"
shot bare_run_busy
drv visible "$WINDOW" Baslat 1 240 || { echo "the second run did not end in time"; exit 1; }
check "busy text hidden after the second run" 0 "$(shown "$BUSY")"
check "row 1 written again" "Bulunamadı" "$(field_text 1)"
for row in 10 11 12 13; do
  check "row $row, second run" "Bağlantı Sağlanamadı" "$(field_text "$row")"
done
e2e_finish

#!/usr/bin/env bash
# A row button pressed while a run waits for a connection is handled between
# two steps and runs to its end, box and all, before the run goes on.
source "$(dirname "$0")/lib.sh"
e2e_prefix
slow_server_settings
reg32 add "$ZUV_KEY" /v SERVER /d 1 /f >/dev/null
e2e_start

drv click "$WINDOW" Baslat
drv visible "$WINDOW" "$BUSY" 1 30 || { echo "the run did not start"; exit 1; }
# Step 10 is waiting for a host that never answers; the press is queued.
drv click "$WINDOW" Sil 1
box=$(drv box "$CONFIRM" 60) || box=""
check "the press is handled during the run" "Silme işlemini onaylıyor musunuz?" "$(box_part "$box" text)"
# Step 11 would take no time after a failed step 10: while the box is up the
# run does not go on.
sleep 3
shot button_during_run_box
check "step 10 done before the press was handled" "Bağlantı Sağlanamadı" "$(field_text 10)"
for row in 11 12 13; do
  check "row $row not reached while the box is up" "" "$(field_text "$row")"
done
check "busy text still shown" 1 "$(shown "$BUSY")"
answer_box "$CONFIRM" Cancel
check "Cancel kept the key" 1 "$(key_exists "$ZUV_KEY")"
drv visible "$WINDOW" Baslat 1 240 || { echo "the run did not end in time"; exit 1; }
sleep 0.5
for row in 11 12 13; do
  check "row $row written after the box" "Bağlantı Sağlanamadı" "$(field_text "$row")"
done
e2e_finish

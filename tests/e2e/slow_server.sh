#!/usr/bin/env bash
# A run against a server that answers one byte at a time: the driver would
# wait as long as the server drips, but each connecting step ends at the
# wizard's own deadline, the three of them together, and the window answers
# the system all the while. Rows 10 to 13 fail as against a server that is
# not there.
source "$(dirname "$0")/lib.sh"
e2e_prefix

address=$(loopback_address)  # this scenario's own test server
# About 45 bytes of PRELOGIN answer at 0.5 s each: longer than the deadline.
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\ndatabase master\ndatabase VELKOR\n%s\n' \
  'drip_prelogin_ms 500' | tds_config
VELKOR_E2E_SA="fake-$RANDOM" e2e_tds_start "$address"
printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$address" >"$app_dir/ACILIS.INI"
e2e_start

started=$SECONDS
press StartButton
wait_shown BusyText 1 30 || { echo "the run did not start"; exit 1; }
# While the steps wait on the server, the window answers WM_NULL at once.
slowest=0 unanswered=0 asked=0 slow=0
while [ "$(shown StartButton)" != 1 ] && [ $((SECONDS - started)) -lt 120 ]; do
  if ms=$(drv ping "$WINDOW"); then
    [ "$ms" -gt "$slowest" ] && slowest=$ms
    [ "$ms" -ge 100 ] && slow=$((slow + 1))
  else
    unanswered=$((unanswered + 1))
  fi
  asked=$((asked + 1))
  sleep 0.5
done
took=$((SECONDS - started))
echo "     the run took $took s; $asked questions, the slowest answer to WM_NULL took $slowest ms"
# A few questions at least, or the checks below say nothing: on a loaded
# machine each driver process may take seconds to start under Wine.
check "the window was asked during the run" 1 "$([ "$asked" -ge 3 ] && echo 1 || echo 0)"
check "the window answers the system during the run" 0 "$unanswered"
# Within 100 ms as a rule; a loaded test machine may hold a process now and
# then (bench/run measures it unloaded).
check "answers within 100 ms, nine in ten at least" 1 \
  "$([ $((slow * 10)) -le "$asked" ] && echo 1 || echo 0)"
# One connection time-out (15 s) and the grace (2 s) for the three
# connecting steps together, with room for Wine's start-up.
check "the run ends within one deadline" 1 "$([ "$took" -le 25 ] && echo 1 || echo 0)"
for row in 10 11 12 13; do
  check "row $row" "Bağlantı Sağlanamadı" "$(field_text "$row")"
done
check "the server dripped its answers" 1 \
  "$(grep -q $'\tdrip\t' "$tds_dir/record.log" && echo 1 || echo 0)"
shot slow_server
e2e_finish

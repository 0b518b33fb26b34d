#!/usr/bin/env bash
# The wizard's one change to the server, in its window: row 10 failing because
# MSSQL$VELKOR2010 is stopped on this machine, its Kontrol Et asks whether to
# start the service. Per case (a stub service made with `sc create`): No
# leaves it stopped and asks nothing more; Yes starts it, and the row is
# checked again, no longer naming the stopped service; a service that refuses
# to start (the stub with "fail") is reported in an error box and stays
# stopped. The services are the machine's, so the cases follow one another.
# What Wine does not show: StartServiceW of a service that reports
# SERVICE_STOPPED at once fails under Wine with ERROR_SERVICE_REQUEST_TIMEOUT
# (1053), so the refusal is met at the start, not by the wait that follows
# it; and Wine's SCM does not enforce a service's DACL (after `sc sdset`
# denying SERVICE_START to everyone the start still succeeds), so a start
# refused for want of rights is tested against fakes only.
source "$(dirname "$0")/lib.sh"
: "${SERVICE_STUB:?SERVICE_STUB must name the stub service}"
e2e_prefix

cp "$SERVICE_STUB" "$app_dir/service_stub.exe"
e2e_installed_product .
printf '[AYARLAR]\r\nSaPassword=x\r\n' >"$app_dir/SIHIRBAZ.INI"
sql='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server'
reg_add "$sql\\Instance Names\\SQL" /v VELKOR2010 /t REG_SZ /d MSSQL.1
reg_add "$sql\\MSSQL.1\\MSSQLServer" /v LoginMode /t REG_DWORD /d 2
reg_add "$sql\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp" /v Enabled /t REG_DWORD /d 1
instance='MSSQL$VELKOR2010'
ask="VELKOR2010 hizmeti (MSSQL\$VELKOR2010) durdurulmuş. Başlatılsın mı?"
failed_text="Bağlantı Sağlanamadı"

# The service's state as Wine's sc reports it: STOPPED, RUNNING, ...
service_state() {
  wine_to_file 60 sc query "$instance"
  awk '/STATE/ { print $4 }' "$wine_output"
}

# case | the stub's arguments | answer | state after | a box saying it did not start (1/0)
cases=(
  "no||&No|STOPPED|0"
  "yes||&Yes|RUNNING|0"
  "refuses|fail|&Yes|STOPPED|1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name args answer after refused <<<"$entry"
  wine_to_file 60 sc stop "$instance"
  wine_to_file 60 sc delete "$instance"
  wine_to_file 60 sc create "$instance" binPath= "C:\\Sihirbaz\\service_stub.exe${args:+ $args}"
  [ "$wine_rc" = 0 ] || { cat "$wine_output"; echo "FAIL $name: sc create"; exit 1; }
  check "$name: the service stopped before" STOPPED "$(service_state)"

  e2e_start
  full_run
  check "$name: row 10 fails" "$failed_text" "$(field_text 10)"
  # A mark in the row tells its second check from the first.
  set_text row10.field "-"
  press row10.button1
  box=$(drv box "$INFO" 30) || box=""
  check "$name: Kontrol Et asks to start the service" "$ask" "$(box_part "$box" text)"
  check "$name: the box's buttons" "&Yes,&No" "$(box_part "$box" buttons)"
  answer_box "$INFO" "$answer" || { echo "FAIL $name: the box could not be answered"; exit 1; }
  if [ "$refused" = 1 ]; then
    box=$(drv box "$INFO" 60) || box=""
    text=$(box_part "$box" text)
    check "$name: an error box says the service did not start" 1 \
      "$(case "$text" in "VELKOR2010 hizmeti başlatılamadı: $instance hizmeti "*) echo 1 ;; *) echo 0 ;; esac)"
    echo "     $name: the box says: $text"
    answer_box "$INFO" OK || { echo "FAIL $name: the error box could not be answered"; exit 1; }
  else
    # No further box: after No nothing is asked, after Yes the service runs.
    drv box "$INFO" 3 >/dev/null 2>&1 && box_after=1 || box_after=0
    check "$name: no further box" 0 "$box_after"
  fi
  wait_field 10 "$failed_text" 60 || true
  # Nothing answers for the instance (the stub only runs), so the row fails again.
  check "$name: row 10 checked again" "$failed_text" "$(field_text 10)"
  check "$name: the service afterwards" "$after" "$(service_state)"
  e2e_stop
done
e2e_finish

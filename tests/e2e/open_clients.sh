#!/usr/bin/env bash
# "İstemcilere aç" in the window, on a server whose clients are locked out
# as a hand-made SQL Server 2005 Express leaves them: TCP/IP off for
# VELKOR2010 and the SQL Server Browser stopped. The instance's services are
# stub services (service_stub.exe, made with `sc create`) that keep a TDS
# test server answering as the real ones would: its Browser silent while
# SQLBrowser is stopped, listing VELKOR2010 without TCP/IP while the instance
# runs with TCP/IP off. After a run the window's line names the cause and
# offers the opening; its box lists what will change; No changes nothing
# (registry and services compared before and after); Yes enables TCP/IP,
# restarts the instance's service, sets the Browser to start automatically
# and starts it, then says what each step did, and the line says clients can
# connect. A client, Sihirbaz.com /check from a folder of its own naming the
# test server's address (a loopback address of its own), fails rows 10 to 13
# before and passes them after. Wine's firewall says it is off: no
# exception is asked for here (the firewall's part is win.firewall_test's).
source "$(dirname "$0")/lib.sh"
: "${SERVICE_STUB:?SERVICE_STUB must name the stub service}"
e2e_prefix
out="$SCREENSHOTS/open_clients"
mkdir -p "$out"

# The test server standing in for VELKOR2010, its Browser as the stubs say.
export VELKOR_E2E_SA="Sa pw x$RANDOM$RANDOM" VELKOR_E2E_APP="App pw x$RANDOM$RANDOM"
address=$(loopback_address) || { echo "FAIL no free loopback address"; exit 1; }
tds_dir="$prefix/tds"
mkdir -p "$tds_dir"
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\naccount velkor_app\npassword_env VELKOR_E2E_APP\nallow VELKOR\ndatabase master\ndatabase VELKOR\n' \
  >"$tds_dir/base.conf"
{ cat "$tds_dir/base.conf"; echo "browser silent"; } >"$tds_dir/server.conf"
e2e_tds_start "$address"

# The product installed on this machine, the server (ACILIS.INI naming it as
# "."), VELKOR2010 here with TCP/IP off, its service running, the Browser
# stopped and starting by hand.
e2e_installed_product .
printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
  "$VELKOR_E2E_SA" "$VELKOR_E2E_APP" >"$app_dir/SIHIRBAZ.INI"
e2e_instance_settings 0
starts="$prefix/instance-starts.log"
: >"$starts"
e2e_stub_service 'MSSQL$VELKOR2010' demand log "$(windows_path "$starts")" tds "$(windows_path "$tds_dir")"
e2e_stub_service SQLBrowser demand tds "$(windows_path "$tds_dir")"
e2e_sc start 'MSSQL$VELKOR2010'
instance='MSSQL$VELKOR2010'
tcp_key='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server\MSSQL.1\MSSQLServer\SuperSocketNetLib\Tcp'

# A client of this server: the same program from a folder of its own, its
# ACILIS.INI naming the test server; rows 10 to 13 and their causes.
client_dir="$app_dir/client"
mkdir -p "$client_dir"
cp "$app_dir/Sihirbaz.com" "$app_dir/SIHIRBAZ.INI" "$client_dir/"
printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$address" >"$client_dir/ACILIS.INI"
client_rows() {  # client_rows NAME: "outcome/cause" of rows 10 to 13
  wine_to_file 120 'C:\Sihirbaz\client\Sihirbaz.com' /check /format json \
    /out 'C:\Sihirbaz\client\report.json'
  cp "$client_dir/report.json" "$out/client_$1.json" 2>/dev/null || true
  python3 - "$client_dir/report.json" <<'PY'
import json, sys
rows = {r["number"]: r for r in json.load(open(sys.argv[1], encoding="utf-8"))["rows"]}
print(" ".join(f"{rows[n]['outcome']}/{rows[n]['cause']}" for n in range(10, 14)))
PY
}
before=$(client_rows before)
echo "     a client before: $before"
case "$before" in
  "fail/browser_silent fail/browser_silent fail/browser_silent fail/browser_silent" | \
    "fail/tcp_disabled fail/tcp_disabled fail/tcp_disabled fail/tcp_disabled")
    check "a client fails rows 10 to 13 before (the Browser silent or TCP/IP off)" 1 1 ;;
  *) check "a client fails rows 10 to 13 before (the Browser silent or TCP/IP off)" 1 0 ;;
esac

# What a No must leave as it was: the instance's keys and both services.
machine_state() {
  wine_to_file 60 reg query 'HKLM\SOFTWARE\Microsoft\Microsoft SQL Server' /s /reg:32
  cat "$wine_output"
  local service
  for service in "$instance" SQLBrowser; do
    echo "$service $(service_state "$service") $(service_start_type "$service")"
  done
}

e2e_start
full_run
shot open_clients_locked_out
verdict_cant="İstemciler VELKOR2010'a bağlanamaz: TCP/IP kapalı (1 sorun daha var)."
check "the line names the cause" "$verdict_cant" "$(control_text ClientsVerdict)"
check "the line is shown" 1 "$(shown ClientsVerdict)"
check "İstemcilere aç is offered" 1 "$(shown OpenToClientsButton)"
check "its caption" "İstemcilere aç" "$(control_text OpenToClientsButton)"

machine_state >"$out/state_before.txt"
press OpenToClientsButton
box=$(drv box "$INFO" 60) || box=""
shot open_clients_box
text=$(box_part "$box" text)
echo "     the box: $text"
for part in "İstemcilerin VELKOR2010'a bağlanabilmesi için bu makinede şunlar değiştirilecek:" \
  "VELKOR2010 için TCP/IP açılacak: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp (32 bit görünüm) altında Enabled 1 yapılacak" \
  "SQL Server (VELKOR2010) hizmeti (MSSQL\$VELKOR2010) yeniden başlatılacak: VELKOR2010'a açık bütün bağlantılar kopar." \
  "SQL Server Browser (SQLBrowser) hizmetinin başlangıç türü Otomatik yapılacak." \
  "SQL Server Browser (SQLBrowser) hizmeti başlatılacak." \
  "Değişiklikler yapılsın mı?"; do
  check "the box says: $part" 1 "$(grep -qF -- "$part" <<<"$text" && echo 1 || echo 0)"
done
check "nothing about the firewall, which is off" 0 "$(grep -c "güvenlik duvarı" <<<"$text" || true)"
check "the box's buttons" "&Yes,&No" "$(box_part "$box" buttons)"
answer_box "$INFO" "&No" || { echo "FAIL the box could not be answered"; exit 1; }
drv box "$INFO" 3 >/dev/null 2>&1 && box_after=1 || box_after=0
check "No: no further box" 0 "$box_after"
machine_state >"$out/state_after_no.txt"
check "No: registry and services as before" 1 \
  "$(cmp -s "$out/state_before.txt" "$out/state_after_no.txt" && echo 1 || echo 0)"
check "No: the line as before" "$verdict_cant" "$(control_text ClientsVerdict)"

press OpenToClientsButton
answer_box "$INFO" "&Yes" || { echo "FAIL the box could not be answered"; exit 1; }
box=$(drv box "$INFO" 120) || box=""
shot open_clients_done
text=$(box_part "$box" text)
echo "     the result: $text"
for part in "İstemcilere açma: her adımın yaptığı:" \
  "VELKOR2010 için TCP/IP açıldı" \
  "MSSQL\$VELKOR2010 hizmeti yeniden başlatıldı ve çalışıyor." \
  "SQLBrowser hizmetinin başlangıç türü Otomatik yapıldı." \
  "SQLBrowser hizmeti başlatıldı ve çalışıyor." \
  "İstemciler: diğer makineler bu sunucudaki VELKOR2010'a ulaşabilir"; do
  check "the result says: $part" 1 "$(grep -qF -- "$part" <<<"$text" && echo 1 || echo 0)"
done
check "the result box has no error icon" 0 "$(box_part "$box" icon)"
answer_box "$INFO" OK || { echo "FAIL the result box could not be answered"; exit 1; }

wine_to_file 60 reg query "$tcp_key" /v Enabled /reg:32
check "Tcp\\Enabled is 1" 0x1 "$(awk '$1 == "Enabled" { print $3 }' "$wine_output")"
check "the instance's service was restarted" "running stopped running" \
  "$(tr -d '\r' <"$starts" | tr '\n' ' ' | sed 's/ $//')"
check "the instance's service runs" RUNNING "$(service_state "$instance")"
check "the Browser runs" RUNNING "$(service_state SQLBrowser)"
check "the Browser starts automatically" 0x2 "$(service_start_type SQLBrowser)"
check "the line says clients can connect" "İstemciler VELKOR2010'a bağlanabilir." \
  "$(control_text ClientsVerdict)"
check "İstemcilere aç is no longer offered" 0 "$(shown OpenToClientsButton)"
e2e_stop

after=$(client_rows after)
echo "     a client after: $after"
check "a client passes rows 10 to 13 after" \
  "pass/None pass/None pass/None pass/None" "$after"
for secret in VELKOR_E2E_SA VELKOR_E2E_APP; do
  check_absent "no password ($secret) in the reports or the program's output" "${!secret}" \
    "$out" "$app_out"
done
e2e_finish

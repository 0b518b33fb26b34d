#!/usr/bin/env bash
# Rows 10 to 13 against the TDS test server standing in for the VELKOR2010
# instance: a full run connects everywhere; the database taken away and given
# back, seen through the row 11 re-check; a wrong sa password. No password may
# appear in the program's output, its windows or what the scenario leaves.
source "$(dirname "$0")/lib.sh"
e2e_prefix

address=$(loopback_address)  # this scenario's own test server
# Made-up test passwords with the connection string's own syntax in them.
sa_password="Sa;pw=1 x$RANDOM$RANDOM"
app_password="App pw;Data Source=x$RANDOM$RANDOM"
wrong_password="Wrong;sa $RANDOM$RANDOM"

server_conf() {  # server_conf DATABASE...
  {
    printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\n'
    printf 'account velkor_app\npassword_env VELKOR_E2E_APP\nallow VELKOR\n'
    for db in "$@"; do printf 'database %s\n' "$db"; done
  } | tds_config
}
server_conf master tempdb VELKOR model
VELKOR_E2E_SA="$sa_password" VELKOR_E2E_APP="$app_password" e2e_tds_start "$address"

settings() {  # settings SA_PASSWORD
  printf '[AYARLAR]\r\nSaPassword=%s\r\nAppLogin=velkor_app\r\nAppPassword=%s\r\n' \
    "$1" "$app_password" >"$app_dir/SIHIRBAZ.INI"
}
settings "$sa_password"
printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$address" >"$app_dir/ACILIS.INI"
lists="$prefix/windows.txt"
e2e_start

full_run
shot database_connected
drv list "$WINDOW" >>"$lists"
for row in 10 11 12 13; do
  check "row $row connects" "Bağlantı Sağlandı" "$(field_text "$row")"
done
read -r x y <<<"$(field_at 13)"
check "row 13 white" "255,255,255" "$(pixel database_connected $((x + 225)) $((y + 10)))"
# What reached the server: the three logins of the run, opened side by side
# when step 10 began (so in any order), and the listing over step 10's.
logins=$(awk -F'\t' '$2 == "login" {
           line = $2
           for (i = 3; i <= NF; i++) if ($i ~ /^(user|database|result)=/) line = line " " $i
           print line }' "$tds_dir/record.log" | LC_ALL=C sort)
expected="login user=sa database=VELKOR result=ok
login user=sa database=master result=ok
login user=velkor_app database=VELKOR result=ok"
check "logins of the run" "$expected" "$logins"
check "one listing" "EXEC sp_databases" \
  "$(awk -F'\t' '$2 == "batch" { for (i = 3; i <= NF; i++) if ($i ~ /^text=/) print substr($i, 6) }' \
     "$tds_dir/record.log")"

# The row 11 re-check lists the databases over the application login's open
# connection: without VELKOR on the server it fails, with it back it passes.
server_conf master tempdb model
press row11.button1
wait_field 11 "Bağlantı Sağlanamadı" 20 && ok=1 || ok=0
check "database removed: row 11 fails" 1 "$ok"
shot database_removed
server_conf master tempdb VELKOR model
press row11.button1
wait_field 11 "Bağlantı Sağlandı" 20 && ok=1 || ok=0
check "database back: row 11 connects" 1 "$ok"
drv list "$WINDOW" >>"$lists"
check "re-checks listed over the open connection, without a new login" 1 \
  "$(awk -F'\t' '$2 == "login"' "$tds_dir/record.log" | wc -l | awk '{ print ($1 == 3) }')"

# A wrong sa password: steps 10 and 12 are refused, step 11 has no connection
# to list over, and the application login still connects.
e2e_stop
settings "$wrong_password"
batches_before=$(grep -c $'\tbatch\t' "$tds_dir/record.log" || true)
e2e_start
full_run
shot database_wrong_sa
drv list "$WINDOW" >>"$lists"
for row in 10 11 12; do
  check "wrong sa password: row $row fails" "Bağlantı Sağlanamadı" "$(field_text "$row")"
done
check "wrong sa password: row 13 connects" "Bağlantı Sağlandı" "$(field_text 13)"
check "wrong sa password: no listing sent" "$batches_before" \
  "$(grep -c $'\tbatch\t' "$tds_dir/record.log" || true)"
check "wrong sa password: refused logins" 2 \
  "$(grep -c $'\tresult=login_failed' "$tds_dir/record.log" || true)"
e2e_stop

for secret in "$sa_password" "$app_password" "$wrong_password"; do
  check_absent "no password in the program's output, windows, server files or screenshots" \
    "$secret" "$app_out" "$lists" "$tds_dir/record.log" "$tds_dir/server.out" \
    "$tds_dir/server.err" "$SCREENSHOTS"
done
e2e_finish

#!/usr/bin/env bash
# The product's keys as a wizard that is not elevated meets them on Windows
# with User Account Control: everyone may read them, nobody may change or
# delete them (the explicit denials matter: Wine's all-privileged token is
# otherwise still granted DELETE). /check /format json reports rows 1, 2, 3,
# 5 and 9 as found, as it does with the keys open; "Sil" in the window says
# why the key stays and leaves it there. Wine keeps a key's security only in
# its running server: the prefix's server outlives each program by a minute
# (e2e_prefix), and the programs here follow each other within seconds; each
# step after the DACL is set shows that it still holds.
source "$(dirname "$0")/lib.sh"
e2e_prefix
: "${KEY_RIGHTS:?KEY_RIGHTS must name the key_rights tool}"

out="$SCREENSHOTS/rights"
mkdir -p "$out"
win() { printf 'C:\\Sihirbaz\\%s' "$1"; }
arp='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Management\ARPCache'
product='HKCR\Installer\Products\C7949F0B4B256864E837478D66BBFD95'
read_only='D:P(D;;SDWDWO;;;WD)(A;;KR;;;WD)'

keys() {
  wine_to_file 60 "$KEY_RIGHTS" "$@"
  cat "$wine_output"
  return "$wine_rc"
}
check_run() {  # check_run NAME: /check /format json to NAME.json, exit code in NAME.exit
  wine_to_file 150 "$DRIVER" run 120 "$(win "$1.exit")" 'C:\Sihirbaz\Sihirbaz.exe' /check \
    /format json /out "$(win "$1.json")"
  [ -s "$app_dir/$1.exit" ] || { echo "FAIL /check ($1) did not finish"; cat "$wine_output"; exit 1; }
  cp "$app_dir/$1.json" "$app_dir/$1.exit" "$out/"
}
# "N outcome reason" for rows 1, 2, 3, 5 and 9 of a JSON report.
rows_of() {
  python3 - "$app_dir/$1.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
for row in report["rows"]:
    if row["number"] in (1, 2, 3, 5, 9):
        print(row["number"], row["outcome"], row["reason"])
PY
}

reg_add "$arp\\ZUV" /v SERVER /t REG_SZ /d 1
reg_add "$arp\\VELKOR" /v Path /t REG_SZ /d 'C:\VELKOR\'
reg_add 'HKCU\KAVRISOV2'
reg_add "$product" /v ProductName /t REG_SZ /d 'Microsoft SQL Server 2005 (SQLEXPRESS)'
found='1 pass None
2 pass None
3 pass None
5 pass None
9 pass None'

check_run open
check "keys as an administrator has them: rows 1, 2, 3, 5, 9" "$found" "$(rows_of open)"

for key in "$arp\\ZUV" "$arp\\VELKOR" "$arp" 'HKCU\KAVRISOV2' "$product"; do
  keys set "$key" "$read_only" || { echo "FAIL the DACL of $key was not set"; exit 1; }
done
check "the DACL holds: full access refused" 5 "$(keys full "$arp\\ZUV")"
check_run read_only
check "the DACL held during the run" 5 "$(keys full "$arp\\ZUV")"
check "read-only keys: rows 1, 2, 3, 5, 9" "$found" "$(rows_of read_only)"
check "read-only keys: exit code as with the keys open" "$(cat "$app_dir/open.exit")" \
  "$(cat "$app_dir/read_only.exit")"

# "Sil" on the read-only ZUV key: the box says which key stays and why (an
# elevated wizard, as Wine's token is, is not offered a restart), and the key
# is still there afterwards.
e2e_start
press row1.button1
answer_box Confirm OK || { echo "FAIL no confirmation before the deletion"; exit 1; }
box=$(drv box "$INFO" 30) || { echo "FAIL no box after the refused deletion"; exit 1; }
shot rights_refused_delete
printf '%s\n' "$box" >"$out/refused_delete.box"
text=$(box_part "$box" text)
want="ZUV-R Silinemedi: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\ZUV kayıt defteri anahtarı silinemedi: "
check "refused Sil: the box names the key and why" "$want" "${text:0:${#want}}"
check "refused Sil: the system's reason" 1 "$(grep -c '(hata 5)' <<<"$text")"
check "refused Sil: error icon" 1 "$(box_part "$box" icon)"
answer_box "$INFO" OK
check "refused Sil: the key is still there" 5 "$(keys full "$arp\\ZUV")"
e2e_stop
check_run after_delete
check "after the refused Sil: rows 1, 2, 3, 5, 9" "$found" "$(rows_of after_delete)"
e2e_finish

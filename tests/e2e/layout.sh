#!/usr/bin/env bash
# Every control of the wizard window where it belongs, with its text, shown or
# hidden, enabled or not, compared against the window's description.
source "$(dirname "$0")/lib.sh"
e2e_prefix
e2e_start
shot layout

# name|parent|class|text|left|top|width|height|visible|enabled
# name: the control's name, which its identifier gives (row N's controls are
# rowN.caption, rowN.field, rowN.button1 and rowN.button2 from left to right);
# parent: "form" or the parent's name; "*" for a size that follows the text
# (labels); "?" for a text that start-up fills with the system's description
# (checked below). Positions are the window's description, not the program's
# layout table: this is the independent check of it.
expected=$(cat <<'TABLE'
HeaderPanel|form|VelkorPanel||0|0|510|57|1|1
Logo|HeaderPanel|Static||10|10|33|33|1|1
WelcomeTitle|HeaderPanel|Static|VELKOR ürününe hos geldiniz.|56|16|*|*|1|1
WelcomeText|HeaderPanel|Static|VELKOR sihirbazi, kurulum esnasinda size yardimci olacaktir.|96|34|*|*|1|1
SystemHeading|form|Static|Sistem Bilgisi|8|64|*|*|1|1
SystemDescription|form|Static|?|32|82|*|*|1|1
WindowsVersionCaption|form|Static|Windows Version|40|106|*|*|1|1
WindowsVersionValue|form|Static|?|144|106|*|*|1|1
ServicePackCaption|form|Static|Service Pack|40|130|*|*|1|1
ServicePackValue|form|Static|?|144|130|*|*|1|1
ProductTypeCaption|form|Static|Product Type|40|154|*|*|1|1
ProductTypeValue|form|Static|?|144|154|*|*|1|1
VersionTagCaption|form|Static|Windows Versiyon|304|106|*|*|0|1
VersionTagValue|form|Static|?|416|106|*|*|0|1
PlatformTagCaption|form|Static|Windows Platform|304|130|*|*|0|1
PlatformTagValue|form|Static|?|416|130|*|*|0|1
VersionTextCaption|form|Static|Windows Build|304|154|*|*|0|1
VersionTextValue|form|Static|?|416|154|*|*|0|1
SuiteCaption|form|Static|Suite Mask|304|178|*|*|0|1
SuiteValue|form|Static|?|416|178|*|*|0|1
SystemValuesRule|form|Static||134|106|1|63|1|1
SystemPanelRule|form|Static||7|176|498|1|1|1
TestGroup|form|Button|Test Adimlari|16|192|489|362|1|1
CaptionRule|TestGroup|Static||149|20|1|335|1|1
FooterName|form|Static|VELKOR|8|561|*|*|1|1
FooterRule|form|Static||62|567|388|1|1|1
BusyText|form|Static|Test Islemi Gerçeklestiriliyor. Lütfen Bekleyiniz ...|215|581|231|17|0|1
StartButton|form|Button|Baslat|272|576|75|25|1|1
CloseButton|form|Button|Kapat|368|576|75|25|1|1
row1.caption|TestGroup|Static|1.    ZUV-R Control|8|24|*|*|1|1
row2.caption|TestGroup|Static|2.    VELKOR-R Control|8|48|*|*|1|1
row3.caption|TestGroup|Static|3.    KAVRISO-R Control|8|72|*|*|1|1
row4.caption|TestGroup|Static|4.    Server / Client|8|96|*|*|1|1
row5.caption|TestGroup|Static|5.    Path|8|120|*|*|1|1
row6.caption|TestGroup|Static|6.    Exe File Control|8|144|*|*|1|1
row7.caption|TestGroup|Static|7.    Data File Control|8|168|*|*|1|1
row8.caption|TestGroup|Static|8.    Server Name|8|192|*|*|1|1
row9.caption|TestGroup|Static|9.    SQL Server|8|216|*|*|1|1
row10.caption|TestGroup|Static|10.  "master" Control|8|240|*|*|1|1
row11.caption|TestGroup|Static|11.   Attach Control|8|264|*|*|1|1
row12.caption|TestGroup|Static|12.  "admin" Control|8|288|*|*|1|1
row13.caption|TestGroup|Static|13.  Database User Control|8|312|*|*|1|1
row14.caption|TestGroup|Static|14.  User List|8|336|*|*|0|1
row1.field|TestGroup|Edit||160|22|240|21|1|1
row2.field|TestGroup|Edit||160|46|240|21|1|1
row3.field|TestGroup|Edit||160|70|240|21|1|1
row4.field|TestGroup|Edit||160|94|240|21|1|1
row5.field|TestGroup|Edit||160|118|240|21|1|1
row6.field|TestGroup|Edit||160|142|240|21|1|1
row7.field|TestGroup|Edit||160|166|240|21|1|1
row8.field|TestGroup|Edit||160|190|240|21|1|1
row9.field|TestGroup|Edit||160|214|240|21|1|1
row10.field|TestGroup|Edit||160|238|240|21|1|1
row11.field|TestGroup|Edit||160|262|240|21|1|1
row12.field|TestGroup|Edit||160|286|240|21|1|1
row13.field|TestGroup|Edit||160|310|240|21|1|1
row14.field|TestGroup|Edit||160|334|240|21|0|1
row1.button1|TestGroup|Button|Sil|407|23|26|19|1|1
row1.button2|TestGroup|Button|Olustur|436|23|45|19|1|1
row2.button1|TestGroup|Button|Sil|406|47|27|19|1|1
row2.button2|TestGroup|Button|Olustur|436|47|45|19|1|1
row3.button1|TestGroup|Button|Sil|406|72|75|18|1|1
row4.button1|TestGroup|Button|Degistir|406|95|75|19|1|1
row5.button1|TestGroup|Button|Onar|406|119|75|19|1|1
row6.button1|TestGroup|Button|Kontrol Et|406|143|75|19|1|1
row7.button1|TestGroup|Button|Kontrol Et|406|167|75|19|1|1
row8.button1|TestGroup|Button|Degistir|406|191|75|19|0|1
row9.button1|TestGroup|Button|Kur|406|215|27|19|1|1
row9.button2|TestGroup|Button|Kaldir|436|215|45|19|1|0
row10.button1|TestGroup|Button|Kontrol Et|406|239|75|19|1|1
row11.button1|TestGroup|Button|Kontrol Et|406|263|75|19|1|1
row12.button1|TestGroup|Button|Kontrol Et|406|287|75|19|1|1
row13.button1|TestGroup|Button|Kontrol Et|406|311|75|19|1|1
ClientsVerdict|form|Static||8|574|150|39|0|1
OpenToClientsButton|form|Button|İstemcilere aç|165|576|86|25|0|1
TABLE
)

listing=$(drv list "$WINDOW")
window_line=$(printf '%s\n' "$listing" | grep '^window|')
IFS='|' read -r _ caption left top cw ch _ _ maxbox minbox sizebox sysmenu <<<"$window_line"
check "caption" "VELKOR Sihibazi" "$caption"
check "position" "299,48" "$left,$top"
check "client size" "510x613" "${cw}x${ch}"
check "window boxes" "max=0 min=1 size=0 sysmenu=1" "$maxbox $minbox $sizebox $sysmenu"

# Each expected control is looked up by its name; then its parent, class,
# text, position, size, visibility and enabled state must match, and nothing
# is left over.
report=$(awk -F'|' '
  NR == FNR { want[++n] = $0; next }
  $1 == "window" { next }
  { got[++m] = $0; used[m] = 0 }
  END {
    bad = 0
    for (i = 1; i <= n; i++) {
      split(want[i], e, "|")
      hit = 0
      for (j = 1; j <= m; j++) {
        split(got[j], g, "|")
        if (!used[j] && g[1] == e[1]) { hit = j; break }
      }
      if (!hit) { print "missing: " want[i]; bad++; continue }
      used[hit] = 1
      split(got[hit], g, "|")
      sizeok = (e[7] == "*") ? (g[7] > 0 && g[8] > 0) : (g[7] == e[7] && g[8] == e[8])
      if (g[2] != e[2] || tolower(g[3]) != tolower(e[3]) || (g[4] != e[4] && e[4] != "?") ||
          g[5] != e[5] || g[6] != e[6] || !sizeok || g[9] != e[9] || g[10] != e[10]) {
        print "differs: expected " want[i] " got " got[hit]; bad++
      }
    }
    for (j = 1; j <= m; j++) if (!used[j]) { print "unexpected: " got[j]; bad++ }
    print "controls checked: " n ", listed: " m
    exit bad > 0
  }' <(printf '%s\n' "$expected") <(printf '%s\n' "$listing")) && layout_ok=1 || layout_ok=0
printf '%s\n' "$report"
check "every control as described" 1 "$layout_ok"

# Start-up wrote the system's description over the value labels' first texts.
listed() { printf '%s\n' "$listing" | awk -F'|' -v name="$1" -v column="$2" '$1 == name { print $column }'; }
description=$(listed SystemDescription 4)
check "description set" 1 "$([ -n "$description" ] && [ "$description" != Label1 ] && echo 1 || echo 0)"
for name in WindowsVersionValue VersionTagValue PlatformTagValue; do
  # Version name and the hidden tags begin with their leading space.
  check "$name set" 1 "$(listed "$name" 4 | grep -q '^ [^ ]' && echo 1 || echo 0)"
done

# Labels sized to their text: a longer text gives a wider label.
w_short=$(listed ServicePackCaption 7)
w_long=$(listed WindowsVersionCaption 7)
check "labels follow their text" 1 "$([ "$w_long" -gt "$w_short" ] && echo 1 || echo 0)"
e2e_finish

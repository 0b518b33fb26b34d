#!/usr/bin/env bash
# The "Kur" button with a stub standing in for the SQL Server Express setup
# program, which ends with a chosen code, writes a chosen summary log and
# registers VELKOR2010 when told: the command line it receives, the box for
# each way it ends (0 with the instance registered, 0 without it, 3010, 1603
# with a failed block, a log left by an earlier run, -1, no setup program),
# what the look before the setup stops or asks about (.NET Framework 2.0
# missing, a Windows SQL Server 2005 does not support: No starts nothing,
# Yes starts the setup), and row 9 left as the last run wrote it.
source "$(dirname "$0")/lib.sh"
: "${SQLEXPR_STUB:?SQLEXPR_STUB must name the stub setup program}"
e2e_prefix
# A made-up test password with spaces and the connection string's syntax,
# strong by SQL Server's rule.
sa_password="Kur pw;x=$RANDOM$RANDOM"
printf '[AYARLAR]\r\nSaPassword=%s\r\n' "$sa_password" >"$app_dir/SIHIRBAZ.INI"
setup_dir="$app_dir/SQLServer"
lists="$prefix/windows.txt"
dotnet='HKLM\SOFTWARE\Microsoft\NET Framework Setup\NDP\v2.0.50727'
names='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server\Instance Names\SQL'
log_dir="$prefix/drive_c/Program Files (x86)/Microsoft SQL Server/90/Setup Bootstrap/LOG"
log_name='C:\Program Files (x86)\Microsoft SQL Server\90\Setup Bootstrap\LOG\Summary.txt'
# Windows XP Professional x64 with .NET Framework 2.0: nothing stands in the
# setup's way, so "Kur" starts it at once.
wine_to_file 60 winecfg /v winxp64
reg_add "$dotnet" /v Install /t REG_DWORD /d 1

e2e_start
full_run
check "row 9 before" "Bulunamadı" "$(field_text 9)"

expected_command='"C:\Sihirbaz\SQLServer\SQLEXPR.EXE" /qb ADDLOCAL=ALL instancename=VELKOR2010 SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL SAPWD="<SaPassword>" SQLACCOUNT="NT AUTHORITY\SYSTEM" '
success="Kurulum Başarıyla Yapıldı"
failure='Kurulum Sırasında Hata Oluştu\r\n'
fatal="${failure}Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
leftovers="Ne yapmalı: Yarım kalmış bir önceki kurulumun kalıntıları (VELKOR2010 anahtarları, MSSQL\$VELKOR2010 hizmeti, Microsoft SQL Server klasörleri) kurulumu engelleyebilir: Program Ekle/Kaldır'dan kalanları kaldırın, Windows'u yeniden başlatın ve yeniden deneyin."
older="Kurulum bu çalıştırmada özet günlüğü yazmadı ($log_name bu kurulumdan önce yazılmış)."
# A failed block as the setup writes it, the database engine's service not started.
failed_log=$'Machine         : MAGAZA-PC\r\nProduct         : Microsoft SQL Server Setup Support Files (English)\r\nInstall         : Successful\r\n------------------------------------------------------------\r\nMachine         : MAGAZA-PC\r\nProduct         : SQL Server Database Services\r\nProduct Version : 9.00.3042.00\r\nInstall         : Failed\r\nLog File        : C:\\Program Files (x86)\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQL.log\r\nLast Action     : InstallFinalize\r\nError String    : The SQL Server service failed to start.\r\nError Number    : 29503\r\n------------------------------------------------------------\r\n'
cases=(
  # name | setup program | its exit code | it registers VELKOR2010 | the summary log it writes | the box
  "registered|stub|0|yes||$success"
  "not registered|stub|0|no||${failure}Kurulum programı 0 koduyla bitti, ama VELKOR2010 örneğini kurmadı: kayıt defterinde HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL anahtarı VELKOR2010'u listelemiyor; MSSQL\$VELKOR2010 hizmeti yok.\\r\\nKurulum bu çalıştırmada özet günlüğü yazmadı ($log_name yok)."
  "restart|stub|3010|yes||$success\\r\\nKurulumun tamamlanması için Windows yeniden başlatılmalı."
  "a failed block|stub|1603|no|failed|${fatal}Başarısız olan ilk ürün: SQL Server Database Services.\\r\\nHata 29503: The SQL Server service failed to start.\\r\\nAyrıntılar için şu günlüğü okuyun: C:\\Program Files (x86)\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQL.log\\r\\nNe yapmalı: Olay Görüntüleyicisi'nin Uygulama günlüğünde MSSQL\$VELKOR2010 hizmetinin neden başlamadığına bakın; yarım kalan örneği Program Ekle/Kaldır'dan kaldırıp yeniden deneyin."
  # The log of the case before stays: an earlier run's, never quoted.
  "an earlier run's log|stub|1603|no||${fatal}${older}\\r\\n${leftovers}"
  "exiting -1|stub|-1|no||${failure}Kurulum programı -1 koduyla bitti: kurulum programının çıkış kodu okunamadı.\\r\\n${older}"
  "no setup program|||||${failure}Kurulum başlatılmadı. Şunlar kurulumu kesinlikle başarısız kılar; önce bunları giderin:\\r\\n- Kurulum programı bulunamadı: C:\\Sihirbaz\\SQLServer\\SQLEXPR.EXE. SQL Server 2005 Express'in kurulum programını (SQLEXPR.EXE) sihirbazın yanındaki SQLServer klasörüne koyun."
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name program code registers log message <<<"$entry"
  rm -rf "$setup_dir"
  if [ "$program" = stub ]; then
    mkdir -p "$setup_dir"
    cp "$SQLEXPR_STUB" "$setup_dir/SQLEXPR.EXE"
    printf '%s' "$code" >"$setup_dir/exitcode.txt"
    [ "$registers" = yes ] && : >"$setup_dir/register.txt"
    [ "$log" = failed ] && printf '%s' "$failed_log" >"$setup_dir/summary.txt"
  fi
  press row9.button1
  box=$(drv box "$INFO" 60) || box=""
  shot "kur_${name// /_}"
  drv list "$WINDOW" >>"$lists"
  check "$name: message" "$message" "$(box_part "$box" text)"
  check "$name: message without icon" 0 "$(box_part "$box" icon)"
  answer_box "$INFO" OK
  check "$name: row 9 unchanged" "Bulunamadı" "$(field_text 9)"
  if [ "$program" = stub ]; then
    received=$(iconv -f UTF-16LE -t UTF-8 "$setup_dir/received.txt")
    # The stub keeps the password it was given: compared with a stand-in in
    # its place, then deleted.
    check "$name: command line" "$expected_command" "${received//"$sa_password"/<SaPassword>}"
    check "$name: normal window requested" "1 1" \
      "$(iconv -f UTF-16LE -t UTF-8 "$setup_dir/startup.txt" | head -2 | tr '\n' ' ' | sed 's/ $//')"
    rm -f "$setup_dir/received.txt"
  fi
  # What the stand-in registered goes, so that the next case starts bare.
  if [ "$registers" = yes ]; then
    wine_to_file 60 reg delete "$names" /v VELKOR2010 /f /reg:32
    wine_to_file 60 sc delete 'MSSQL$VELKOR2010'
  fi
done
check "the earlier run's log is still there" 1 "$(grep -c 'Error Number    : 29503' "$log_dir/Summary.txt")"

# What stands in the way: .NET Framework 2.0 missing starts nothing, and
# one box says so; a Windows SQL Server 2005 does not support is asked
# about, and No starts nothing.
mkdir -p "$setup_dir"
cp "$SQLEXPR_STUB" "$setup_dir/SQLEXPR.EXE"
wine_to_file 60 reg delete "$dotnet" /v Install /f /reg:32
press row9.button1
box=$(drv box "$INFO" 60) || box=""
shot kur_no_dotnet
text=$(box_part "$box" text)
check "no .NET 2.0: refused" 1 "$(case "$text" in *"- .NET Framework 2.0 kurulu değil ("*) echo 1 ;; *) echo 0 ;; esac)"
check "no .NET 2.0: OK only" "OK" "$(box_part "$box" buttons)"
answer_box "$INFO" OK
check "no .NET 2.0: nothing started" no "$([ -e "$setup_dir/received.txt" ] && echo yes || echo no)"
e2e_stop

reg_add "$dotnet" /v Install /t REG_DWORD /d 1
wine_to_file 60 winecfg /v win10
e2e_start
press row9.button1
box=$(drv box "$INFO" 60) || box=""
shot kur_unsupported_windows
text=$(box_part "$box" text)
check "Windows 10: asked" 1 "$(case "$text" in "Şunlar kurulumun başarısız olmasına yol açabilir:\\r\\n- SQL Server 2005 Express bu Windows sürümünü ("*"Kurulum yine de başlatılsın mı?") echo 1 ;; *) echo 0 ;; esac)"
check "Windows 10: Yes and No" "&Yes,&No" "$(box_part "$box" buttons)"
answer_box "$INFO" "&No"
drv box "$INFO" 3 >/dev/null 2>&1 && box_after=1 || box_after=0
check "Windows 10, No: no further box" 0 "$box_after"
check "Windows 10, No: nothing started" no "$([ -e "$setup_dir/received.txt" ] && echo yes || echo no)"
# Yes starts the setup; its box follows the question's.
: >"$setup_dir/register.txt"
press row9.button1
drv answer "$INFO" "&Yes" 60 || { echo "FAIL Windows 10: the question could not be answered"; exit 1; }
text=""
for _ in $(seq 60); do
  box=$(drv box "$INFO" 5) || { sleep 1; continue; }
  text=$(box_part "$box" text)
  case "$text" in "Şunlar kurulumun"*) sleep 1 ;; *) break ;; esac
done
check "Windows 10, Yes: installed" "$success" "$text"
check "Windows 10, Yes: started" yes "$([ -e "$setup_dir/received.txt" ] && echo yes || echo no)"
answer_box "$INFO" OK
e2e_stop
check_absent "no password in the program's output or windows" "$sa_password" "$app_out" "$lists"
e2e_finish

#!/usr/bin/env bash
# "Sihirbaz /install" from a batch file, as a deployer's script runs it,
# against the stub setup program: the exit code in %ERRORLEVEL% and as
# "if errorlevel" reads it for an installation that succeeded, one that
# needs a restart, one the look before the setup refused (nothing started),
# one that may fail (stopped without /force, run with it), a setup that
# failed and one that could not be started; the JSON report of each read
# back by Python's json module and validated against
# docs/install-report.schema.json; the window program the same from a batch
# file; and a usage error.
source "$(dirname "$0")/lib.sh"
: "${SQLEXPR_STUB:?SQLEXPR_STUB must name the stub setup program}"
e2e_prefix

out="$SCREENSHOTS/install"
mkdir -p "$out"
export VELKOR_E2E_SA="Kur pw;x=$RANDOM$RANDOM"
export REPORT_SECRETS="VELKOR_E2E_SA"
printf '[AYARLAR]\r\nSaPassword=%s\r\n' "$VELKOR_E2E_SA" >"$app_dir/SIHIRBAZ.INI"
setup_dir="$app_dir/SQLServer"
dotnet='HKLM\SOFTWARE\Microsoft\NET Framework Setup\NDP\v2.0.50727'
names='HKLM\SOFTWARE\Microsoft\Microsoft SQL Server\Instance Names\SQL'
wine_to_file 60 winecfg /v winxp64
reg_add "$dotnet" /v Install /t REG_DWORD /d 1

# The deployer's batch file: the program and its arguments, then what a
# script tests.
printf '%s\r\n' '@echo off' '%*' 'echo code=%ERRORLEVEL%' \
  'if errorlevel 2 (echo installed=no) else (echo installed=yes)' \
  'if errorlevel 1 (echo left-to-do=yes) else (echo left-to-do=no)' >"$app_dir/install.bat"

# The stub as the setup program, ending with CODE, registering VELKOR2010
# (yes/no) and writing a failed block as its summary log (failed/none).
stub() {  # stub CODE REGISTERS LOG
  rm -rf "$setup_dir"
  mkdir -p "$setup_dir"
  cp "$SQLEXPR_STUB" "$setup_dir/SQLEXPR.EXE"
  printf '%s' "$1" >"$setup_dir/exitcode.txt"
  [ "$2" = yes ] && : >"$setup_dir/register.txt"
  [ "$3" = failed ] && printf '%s' $'Machine : X\r\nProduct : SQL Server Database Services\r\nInstall : Failed\r\nError String : The SQL Server service failed to start.\r\nError Number : 29503\r\n' \
    >"$setup_dir/summary.txt"
  return 0
}
unregister() {
  wine_to_file 60 reg delete "$names" /v VELKOR2010 /f /reg:32
  wine_to_file 60 sc delete 'MSSQL$VELKOR2010'
}

# Runs the batch file with PROGRAM /install ARGS and the JSON report in
# NAME.json; checks what the batch file saw and the document.
install_case() {  # install_case NAME PROGRAM CODE INSTALLED LEFT VERDICT STARTED [PRODUCT] -- ARGS...
  local name=$1 program=$2 code=$3 installed=$4 left=$5 verdict=$6 started=$7 product=""
  shift 7
  if [ "$1" != -- ]; then product=$1; shift; fi
  shift
  rm -f "$setup_dir/received.txt" "$app_dir/$name.json"
  wine_to_file 300 cmd /c 'C:\Sihirbaz\install.bat' "C:\\Sihirbaz\\$program" /install "$@" \
    /format json /out "C:\\Sihirbaz\\$name.json"
  cp "$wine_output" "$out/$name.batch.txt"
  check "$name: %ERRORLEVEL%" "code=$code" "$(grep -o 'code=[0-9]*' "$wine_output")"
  check "$name: if errorlevel 2" "installed=$installed" "$(grep -o 'installed=[a-z]*' "$wine_output")"
  check "$name: if errorlevel 1" "left-to-do=$left" "$(grep -o 'left-to-do=[a-z]*' "$wine_output")"
  check "$name: the setup program started" "$started" \
    "$([ -e "$setup_dir/received.txt" ] && echo yes || echo no)"
  if [ -s "$app_dir/$name.json" ]; then
    cp "$app_dir/$name.json" "$out/"
    printf '%s' "$code" >"$out/$name.exit"
    python3 "$e2e_here/install_report.py" "$out/$name.json" "$out/$name.exit" "$verdict" \
      ${product:+"$product"} >"$out/$name.checks" || true
    cat "$out/$name.checks"
    failures=$((failures + $(grep -c '^FAIL' "$out/$name.checks" || true)))
  else
    echo "FAIL $name: no report written"
    failures=$((failures + 1))
  fi
}

stub 0 yes none
install_case installed Sihirbaz.com 0 yes no installed yes --
unregister
stub 3010 yes none
install_case restart Sihirbaz.com 1 yes yes installed_restart_needed yes --
unregister
stub 29503 no failed
install_case failed Sihirbaz.com 4 no yes failed yes "SQL Server Database Services" --
stub 0 no none
install_case not_installed Sihirbaz.com 4 no yes not_installed yes --
# Not a program at all: the system will not start it.
stub 0 no none
printf 'not a program' >"$setup_dir/SQLEXPR.EXE"
install_case not_started Sihirbaz.com 5 no yes not_started no --

# .NET Framework 2.0 missing: refused, whatever /force says.
stub 0 yes none
wine_to_file 60 reg delete "$dotnet" /v Install /f /reg:32
install_case refused Sihirbaz.com 2 no yes refused no --
install_case refused_forced Sihirbaz.com 2 no yes refused no -- /force
reg_add "$dotnet" /v Install /t REG_DWORD /d 1

# A Windows SQL Server 2005 does not support: stopped without /force, run with it.
wine_to_file 60 winecfg /v win10
install_case not_confirmed Sihirbaz.com 3 no yes not_confirmed no --
install_case forced Sihirbaz.com 0 yes no installed yes -- /force
unregister
wine_to_file 60 winecfg /v winxp64

# The window program, waited for in a batch file, gives the same.
stub 3010 yes none
install_case window_program Sihirbaz.exe 1 yes yes installed_restart_needed yes --
unregister

# The text report, in English, to a file.
stub 0 yes none
wine_to_file 300 'C:\Sihirbaz\Sihirbaz.com' /install /lang en /out 'C:\Sihirbaz\installed.txt'
cp "$app_dir/installed.txt" "$out/"
check "text report: the outcome first" "Kurulum Başarıyla Yapıldı" "$(head -1 "$app_dir/installed.txt" | tr -d '\r')"
check "text report: nothing in the way" "Nothing was found in the setup's way." \
  "$(sed -n 3p "$app_dir/installed.txt" | tr -d '\r')"
check "text report: the exit code last" "Exit code: 0" "$(tail -1 "$app_dir/installed.txt" | tr -d '\r')"
unregister

# /check and /install together: the usage code alone, nothing started.
rm -f "$setup_dir/received.txt"
wine_to_file 60 cmd /c 'C:\Sihirbaz\install.bat' 'C:\Sihirbaz\Sihirbaz.com' /install /check
check "usage: %ERRORLEVEL%" "code=32768" "$(grep -o 'code=[0-9]*' "$wine_output")"
check "usage: says why" 1 "$(grep -c "/check, /install ve /open-clients'ten yalnızca biri verilebilir" "$wine_output")"
check "usage: nothing started" no "$([ -e "$setup_dir/received.txt" ] && echo yes || echo no)"

check_absent "no password in any output or report" "$VELKOR_E2E_SA" "$out"
e2e_finish

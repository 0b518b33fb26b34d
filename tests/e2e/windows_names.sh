#!/usr/bin/env bash
# The report's system lines name the Windows the wizard runs on, from
# Windows 7 to 11 and Server 2008 R2 to 2025. Wine reports the versions its
# configuration knows (winecfg /v); the others it takes, numbers and product
# type, from the version values of the registry when no version is set for
# it, which stands in for the systems Wine 8 does not know by name.
source "$(dirname "$0")/lib.sh"
e2e_prefix

out="$SCREENSHOTS/windows_names"
mkdir -p "$out"
current='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
options='HKLM\System\CurrentControlSet\Control\ProductOptions'

wine_ok() {  # wine_ok WHAT PROGRAM ARGS...: the Wine program must succeed
  local what=$1
  shift
  wine_to_file 60 "$@"
  [ "$wine_rc" = 0 ] || { cat "$wine_output"; echo "FAIL $what ended with $wine_rc"; exit 1; }
}
# The version by Wine's own name for it.
by_name() { wine_ok "winecfg /v $1" winecfg /v "$1"; }
# The version from the registry: CurrentVersion, CurrentBuildNumber, ProductType.
by_numbers() {
  wine_to_file 60 reg delete 'HKCU\Software\Wine' /v Version /f
  wine_ok "reg add CurrentVersion" reg add "$current" /v CurrentVersion /d "$1" /f
  wine_ok "reg add CurrentBuildNumber" reg add "$current" /v CurrentBuildNumber /d "$2" /f
  wine_ok "reg add CSDVersion" reg add "$current" /v CSDVersion /d "" /f
  wine_ok "reg add ProductType" reg add "$options" /v ProductType /d "$3" /f
}

cases=(
  # how | setting | the first system line | the name
  "name|win7|Microsoft Windows 7 6.01.7601 Service Pack 1 Professional|Microsoft Windows 7"
  "name|win81|Microsoft Windows 8.1 6.03.9600 Professional|Microsoft Windows 8.1"
  "name|win10|Microsoft Windows 10 10.00.18362 Professional|Microsoft Windows 10"
  "name|win2008r2|Microsoft Windows Server 2008 R2 6.01.7601 Service Pack 1 Server|Microsoft Windows Server 2008 R2"
  "numbers|6.3 9600 ServerNT|Microsoft Windows Server 2012 R2 6.03.9600 Server|Microsoft Windows Server 2012 R2"
  "numbers|10.0 22631 WinNT|Microsoft Windows 11 10.00.22631 Professional|Microsoft Windows 11"
  "numbers|10.0 14393 ServerNT|Microsoft Windows Server 2016 10.00.14393 Server|Microsoft Windows Server 2016"
  "numbers|10.0 17763 ServerNT|Microsoft Windows Server 2019 10.00.17763 Server|Microsoft Windows Server 2019"
  "numbers|10.0 20348 LanmanNT|Microsoft Windows Server 2022 10.00.20348 Domain controller|Microsoft Windows Server 2022"
  "numbers|10.0 26100 ServerNT|Microsoft Windows Server 2025 10.00.26100 Server|Microsoft Windows Server 2025"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r how setting first name <<<"$entry"
  # shellcheck disable=SC2086  # the numbers are three words
  if [ "$how" = name ]; then by_name "$setting"; else by_numbers $setting; fi
  wine_to_file 120 'C:\Sihirbaz\Sihirbaz.exe' /check
  report="$out/${setting// /_}.txt"
  cp "$wine_output" "$report"
  # The system lines follow the first empty line.
  lines=$(sed -n '/^$/,$p' "$report" | sed '/^$/d')
  check "$setting: first line" "$first" "$(sed -n 1p <<<"$lines")"
  check "$setting: Windows Version" "Windows Sürümü: $name" "$(sed -n 2p <<<"$lines")"
done
e2e_finish

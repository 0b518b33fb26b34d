#!/usr/bin/env bash
# scripts/check-shipped against small programs built to break one rule each:
# every fault it exists to catch must fail it, with the line that names the
# fault and no other, and a program that breaks nothing must pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-shipped"
cc32=i686-w64-mingw32-gcc
cc64=x86_64-w64-mingw32-gcc
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-check-shipped.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A GUI program that calls one function of its own choosing.
program() {  # program CALL: prints the source
  cat <<C
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <stdlib.h>
int WINAPI WinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {
  (void)a; (void)b; (void)c; (void)d;
  $1;
  return 0;
}
C
}

# A comctl32 import library that names InitCommonControls by ordinal only.
ordinal_lib() {
  printf 'LIBRARY comctl32.dll\nEXPORTS\nInitCommonControls@0 @17 NONAME\n' >"$work/byordinal.def"
  i686-w64-mingw32-dlltool -k -d "$work/byordinal.def" -l "$work/libbyordinal.a"
}
ordinal_lib

# name | compiler | function call | extra build flags | expected FAIL line ("" = passes)
# [| the program's file name, prog.exe unless given: a .com is held to the
# console twin's rules]
cases=(
  "clean|$cc32|MessageBoxW(0, L\"x\", L\"y\", 0)|-mwindows|"
  "Vista kernel32 function|$cc32|GetTickCount64()|-D_WIN32_WINNT=0x0600 -mwindows|imports newer than XP .*kernel32.dll:GetTickCount64"
  "Vista user32 function|$cc32|SetProcessDPIAware()|-D_WIN32_WINNT=0x0600 -mwindows|imports newer than XP .*user32.dll:SetProcessDPIAware"
  "msvcrt function missing from XP's|$cc32|{ extern int __cdecl strcpy_s(char*, size_t, const char*); char s[4]; strcpy_s(s, 4, \"ab\"); }|-mwindows|msvcrt.dll imports that XP's msvcrt.dll may lack: strcpy_s"
  "console program|$cc32|MessageBoxW(0, L\"x\", L\"y\", 0)|-mconsole|subsystem 00000003, not Windows GUI"
  "subsystem version 6.0|$cc32|MessageBoxW(0, L\"x\", L\"y\", 0)|-mwindows -Wl,--major-subsystem-version,6,--minor-subsystem-version,0|subsystem version 6.0 is newer than 5.1"
  "OS version 5.2|$cc32|MessageBoxW(0, L\"x\", L\"y\", 0)|-mwindows -Wl,--major-os-version,5,--minor-os-version,2|OS version 5.2 is newer than 5.1"
  "XP's Winsock with its resolver|$cc32|{ struct addrinfo *a = 0; if (getaddrinfo(\"x\", 0, 0, &a) == 0) freeaddrinfo(a); }|-mwindows -lws2_32|"
  "Vista ws2_32 function|$cc32|{ struct in_addr a; inet_pton(AF_INET, \"127.0.0.1\", &a); }|-D_WIN32_WINNT=0x0600 -mwindows -lws2_32|imports newer than XP .*ws2_32.dll:inet_pton"
  "DLL outside the system set|$cc32|GetFileVersionInfoSizeW(L\"x\", 0)|-mwindows -lversion|DLLs not on every XP machine: version.dll"
  "import by ordinal|$cc32|InitCommonControls()|-mwindows -L$work -lbyordinal|imported by ordinal .*comctl32.dll:#ordinal"
  "64-bit program|$cc64|MessageBoxW(0, L\"x\", L\"y\", 0)|-mwindows|not a 32-bit PE"
  "console twin|$cc32|GetTickCount()|-mconsole||prog.com"
  "console twin importing user32|$cc32|MessageBoxW(0, L\"x\", L\"y\", 0)|-mconsole|window system imported by a console program: user32.dll|prog.com"
  "console twin importing comdlg32|$cc32|{ OPENFILENAMEW o = {0}; GetOpenFileNameW(&o); }|-mconsole -lcomdlg32|window system imported by a console program: .*comdlg32.dll|prog.com"
  "console twin built as a GUI program|$cc32|GetTickCount()|-mwindows|subsystem 00000002, not Windows console|prog.com"
  "console twin's Vista kernel32 function|$cc32|GetTickCount64()|-D_WIN32_WINNT=0x0600 -mconsole|imports newer than XP .*kernel32.dll:GetTickCount64|prog.com"
)

# One case in its own folder; its verdict goes to DIR/verdict.
run_case() {  # run_case DIR ENTRY
  local dir=$1 name compiler call flags expected file rc fails ok
  IFS='|' read -r name compiler call flags expected file <<<"$2"
  file=${file:-prog.exe}
  mkdir -p "$dir"
  program "$call" >"$dir/prog.c"
  # shellcheck disable=SC2086
  if ! $compiler -O0 -o "$dir/$file" "$dir/prog.c" $flags 2>"$dir/build.err"; then
    { echo "FAIL $name: the case program did not build"; head -5 "$dir/build.err"; } >"$dir/verdict"
    return
  fi
  "$check" "$dir/$file" >"$dir/out" 2>&1
  rc=$?
  fails=$(grep -c 'check-shipped: FAIL' "$dir/out")
  if [ -z "$expected" ]; then
    ok=$([ "$rc" = 0 ] && [ "$fails" = 0 ] && echo 1 || echo 0)
  else
    ok=$([ "$rc" = 1 ] && [ "$fails" = 1 ] && grep -qE "check-shipped: FAIL $expected" "$dir/out" &&
         echo 1 || echo 0)
  fi
  if [ "$ok" = 1 ]; then
    echo "ok   $name" >"$dir/verdict"
  else
    { echo "FAIL $name: exit $rc, expected ${expected:-a pass}; the check said:"
      sed 's/^/     /' "$dir/out"; } >"$dir/verdict"
  fi
}

# The cases run side by side (each check compiles the headers once).
for i in "${!cases[@]}"; do run_case "$work/case$i" "${cases[i]}" & done
wait
failures=0
for i in "${!cases[@]}"; do
  cat "$work/case$i/verdict" 2>/dev/null || echo "FAIL case $i gave no verdict"
  grep -q '^ok ' "$work/case$i/verdict" 2>/dev/null || failures=$((failures + 1))
done
[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases behaved"

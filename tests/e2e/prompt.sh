#!/usr/bin/env bash
# "Sihirbaz /check" typed at an interactive cmd, as a technician types the
# README's command, with "echo %ERRORLEVEL%" after it: cmd picks Sihirbaz.com,
# waits for it and gets its exit code, and the report comes before the next
# prompt; Sihirbaz.exe typed the same way is a window program, which cmd does
# not wait for (ERRORLEVEL 0 at once). Against a server that never answers
# the login, the progress line shows the row being checked while the run
# waits, and a finished run leaves nothing of it; in code page 857 (cmd.exe's
# own on Turkish Windows) the report's Turkish letters reach the screen right.
# Then Ctrl+C pressed during such a run: the run ends at once with its own
# exit code, the connections closed and the earlier report file left whole. Wine's cmd, unlike Windows',
# ends itself on Ctrl+C even while a program runs, so that case runs the
# program under the driver, which waits through Ctrl+C as Windows' cmd does
# and reads the whole exit code. Each runs in a tmux pane of the scenario's own.
source "$(dirname "$0")/lib.sh"
command -v tmux >/dev/null || { echo "tmux is missing (scripts/install-deps installs it)"; exit 1; }
e2e_prefix

address=$(loopback_address)  # this scenario's own test server
out="$SCREENSHOTS/prompt"
mkdir -p "$out"
sock="$prefix/tmux.sock"
tmx() { tmux -S "$sock" "$@"; }
prompt_cleanup() {
  tmx kill-server 2>/dev/null || true
  e2e_cleanup
}
trap prompt_cleanup EXIT

# The pane's whole history, wrapped lines joined, saved under NAME too.
screen() { tmx capture-pane -p -J -S -5000 -t prompt >"$out/$1.txt"; cat "$out/$1.txt"; }
# Lines that are a prompt (with or without a command typed after it).
prompts() { screen count | grep -c '^C:\\Sihirbaz>' || true; }
# Waits until the screen holds at least COUNT lines matching PATTERN (ERE).
wait_screen() {  # wait_screen PATTERN COUNT SECONDS
  local end=$((SECONDS + $3))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(screen wait | grep -cE -- "$1" || true)" -ge "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
type_line() { tmx send-keys -t prompt -l -- "$1" && tmx send-keys -t prompt Enter; }
# Types COMMAND and waits for the prompt after it.
at_prompt() {  # at_prompt COMMAND SECONDS
  local before
  before=$(prompts)
  type_line "$1"
  wait_screen '^C:\\Sihirbaz>' $((before + 1)) "$2" || { screen stuck; echo "FAIL no prompt after: $1"; exit 1; }
}
# %ERRORLEVEL% as cmd holds it now (each echo marked as its own).
errorlevel() {
  local tag="level$RANDOM$RANDOM"
  type_line "echo $tag=%ERRORLEVEL%"
  wait_screen "^$tag=-?[0-9]+\$" 1 30 || { echo "FAIL echo %ERRORLEVEL% gave nothing" >&2; echo none; return; }
  screen level | sed -n "s/^$tag=\\(-\\{0,1\\}[0-9]*\\)\$/\\1/p" | head -1
}
# The number of the first line (from 1) matching PATTERN (ERE) after line FROM.
line_of() { screen find | grep -nE -- "$1" | awk -F: -v from="${2:-0}" '$1 > from { print $1; exit }' || true; }

tmx new-session -d -x 200 -y 50 -s prompt "cd '$app_dir' && '$WINE_BIN' cmd"
wait_screen '^C:\\Sihirbaz>' 1 60 || { screen start; echo "FAIL cmd gave no prompt"; exit 1; }

# A bare machine: every row but the fourth fails.
at_prompt "Sihirbaz /check" 120
check "Sihirbaz /check: %ERRORLEVEL%" 8183 "$(errorlevel)"
command_at=$(line_of '^C:\\Sihirbaz>Sihirbaz /check$')
report_end=$(line_of '^Ürün Türü: ' "$command_at")
next_prompt=$(line_of '^C:\\Sihirbaz>' "$command_at")
check "the report is written before the next prompt" yes \
  "$([ -n "$report_end" ] && [ -n "$next_prompt" ] && [ "$report_end" -lt "$next_prompt" ] && echo yes || echo "no (report ends at ${report_end:-none}, prompt at ${next_prompt:-none})")"
check "the first row is in the report" 1 \
  "$(screen rows | sed -n "$command_at,${next_prompt:-$command_at}p" | grep -c '^1\.    ZUV-R Control: Bulunamadı \[geçmedi\]$')"

# The console in code page 857, cmd.exe's own on Turkish Windows: the
# Turkish letters of the report reach the screen as they are.
at_prompt "chcp 857" 30
check "chcp 857 took" 1 "$(screen chcp | grep -c '^Active code page: 857' || true)"
command_at=$(screen n | wc -l)
at_prompt "Sihirbaz /check" 120
check "code page 857: a reason with its Turkish letters" 1 \
  "$(screen cp857 | awk -v from="$command_at" 'NR > from' | grep -c '^    Neden: HKEY_CURRENT_USER\\KAVRISOV2 kayıt defteri anahtarı yok$' || true)"
check "code page 857: the system lines' labels" 1 \
  "$(screen cp857 | awk -v from="$command_at" 'NR > from' | grep -c '^Ürün Türü: ' || true)"
check "code page 857: %ERRORLEVEL%" 8183 "$(errorlevel)"

# A server that takes the logins and never answers them.
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\ndatabase master\ndatabase VELKOR\nnever_answer_login yes\n' |
  tds_config
VELKOR_E2E_SA="fake-$RANDOM" e2e_tds_start "$address"
printf '[BAGLANTI_STRINGI]\r\nSERVER=%s\r\n' "$address" >"$app_dir/ACILIS.INI"
printf 'an earlier report\r\n' >"$app_dir/r.txt"

# The progress line while a run waits for the server; a run to its end (the
# server answering now) leaves nothing of it on the console: its report
# goes to the file.
before=$(prompts)
command_at=$(screen n | wc -l)
type_line 'Sihirbaz /check /out C:\Sihirbaz\r.txt'
wait_screen 'Satır 10/13 denetleniyor: "master" Control' 1 60 && shown=1 || shown=0
check "the progress line names the row being checked" 1 "$shown"
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\ndatabase master\ndatabase VELKOR\n' | tds_config
wait_screen '^C:\\Sihirbaz>' $((before + 1)) 60 || { screen stuck; echo "FAIL no prompt after the run"; exit 1; }
level=$(errorlevel)
check "finished run: the report file written" 1 "$(grep -c '^9\.    SQL Server: Bulunamadı \[geçmedi\]' "$app_dir/r.txt" || true)"
check "finished run: %ERRORLEVEL% is the report's" 1 "$([ "$level" -gt 0 ] && [ "$level" -lt 8192 ] && echo 1 || echo "0 ($level)")"
check "finished run: no progress line left on the console" 0 \
  "$(screen after | awk -v from="$command_at" 'NR > from' | grep -c 'denetleniyor' || true)"

# The window program typed at the prompt: cmd starts it and does not wait
# (%ERRORLEVEL% 0 at once, though the run before left a failure's code, and
# the echo before its report); its report, which it
# writes to the console it attaches to, comes later.
type_line "Sihirbaz.exe /check"
level=$(errorlevel)
check "Sihirbaz.exe /check: %ERRORLEVEL% (cmd does not wait for a window program)" 0 "$level"
command_at=$(line_of '^C:\\Sihirbaz>Sihirbaz\.exe /check')
reports=$(screen n | grep -c '^Ürün Türü: ' || true)
wait_screen '^Ürün Türü: ' $((reports + 1)) 120 || echo "     (Sihirbaz.exe's report did not reach the console)"
echo_at=$(line_of "^level[0-9]+=$level" "$command_at")
report_at=$(line_of '^Ürün Türü: ' "$command_at")
check "Sihirbaz.exe /check: the echo came before its report" yes \
  "$([ -n "$echo_at" ] && [ -n "$report_at" ] && [ "$echo_at" -lt "$report_at" ] && echo yes || echo "no (echo ${echo_at:-none}, report ${report_at:-none})")"
at_prompt "rem the window program's report came after the prompt" 30

# Ctrl+C while row 10 waits for a server that never answers the login.
printf 'account sa\npassword_env VELKOR_E2E_SA\nallow *\ndatabase master\ndatabase VELKOR\nnever_answer_login yes\n' |
  tds_config
printf 'an earlier report\r\n' >"$app_dir/r.txt"
connects_before=$(grep -c $'\tconnect\t' "$tds_dir/record.log" || true)
tmx new-window -t prompt -n ctrl_c "cd '$app_dir' && '$WINE_BIN' '$DRIVER' run 120 'C:\\Sihirbaz\\ctrl_c.exit' 'C:\\Sihirbaz\\Sihirbaz.com' /check /out 'C:\\Sihirbaz\\r.txt'; echo driver ended; sleep 600"
pane() { tmx capture-pane -p -J -S -500 -t prompt:ctrl_c >"$out/ctrl_c.txt"; cat "$out/ctrl_c.txt"; }
shown=0
for _ in $(seq 300); do
  pane | grep -q 'Satır 10/13 denetleniyor' && { shown=1; break; }
  sleep 0.2
done
check "Ctrl+C: the run reached row 10" 1 "$shown"
sleep 1
interrupted_at=$SECONDS
tmx send-keys -t prompt:ctrl_c C-c
for _ in $(seq 300); do
  [ -s "$app_dir/ctrl_c.exit" ] && break
  sleep 0.1
done
took=$((SECONDS - interrupted_at))
echo "     the program ended $took s after Ctrl+C"
check "Ctrl+C: the program ends at once, not at the connection deadline (17 s)" yes \
  "$([ "$took" -le 5 ] && echo yes || echo "no ($took s)")"
check "Ctrl+C: its exit code" 65536 "$(tr -dc 0-9 <"$app_dir/ctrl_c.exit" 2>/dev/null)"
check "Ctrl+C: standard error says so, and no progress line is left" \
  "Kesildi: denetim bitmeden durduruldu; rapor yazılmadı" \
  "$(pane | grep -E 'Kesildi|denetleniyor' | sed 's/^ *//; s/^^C//')"
check "Ctrl+C: the earlier report file is whole" "an earlier report" "$(tr -d '\r' <"$app_dir/r.txt")"
check "Ctrl+C: nothing half-written beside it" "" "$(cd "$app_dir" && ls | grep -i '^r\.txt.' || true)"
# Every connection the run opened is closed: the server sees each go.
closed=no
for _ in $(seq 100); do
  connects=$(( $(grep -c $'\tconnect\t' "$tds_dir/record.log" || true) - connects_before ))
  disconnects=$(awk -v n="$connects_before" -F'\t' '$2 == "connect" { c++ } $2 == "disconnect" && c > n { d++ } END { print d + 0 }' "$tds_dir/record.log")
  if [ "$connects" -ge 1 ] && [ "$connects" = "$disconnects" ]; then closed=yes; break; fi
  sleep 0.2
done
check "Ctrl+C: every connection closed (${connects:-0} opened)" yes "$closed"

screen final >/dev/null
e2e_finish

#!/usr/bin/env bash
# The wizard where no window can be made (a display nobody serves, so Wine
# loads no window driver): it ends at once, never silently. Standard error
# names the window and the system's reason with its number, and the exit code
# is the documented one, seen whole by a Windows caller and as a failure by a
# shell that starts it through Wine.
source "$(dirname "$0")/lib.sh"
e2e_prefix

out="$SCREENSHOTS/no_window"
mkdir -p "$out"
# A display number no X server of this machine uses.
for number in $(seq 900 999); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
line_pattern='^Sihirbaz penceresi açılamadı: .+ \(hata [0-9]+\)$'

# As a Windows program starts it: the whole exit code, read by the driver.
DISPLAY=":$number" wine_to_file 150 "$DRIVER" run 120 'C:\Sihirbaz\no_window.exit' \
  'C:\Sihirbaz\Sihirbaz.exe'
cp "$wine_output" "$out/started_by_a_program.stderr"
[ -s "$app_dir/no_window.exit" ] || { echo "FAIL the program did not end"; cat "$wine_output"; exit 1; }
check "exit code when no window can be made" 131072 "$(tr -d '\r\n' <"$app_dir/no_window.exit")"
check "standard error: one line naming the window and the system's reason" "1 1" \
  "$(wc -l <"$wine_output") $(grep -cE "$line_pattern" "$wine_output" || true)"
cat "$wine_output"

# As a shell starts it through Wine: a failure there too (Wine turns a code
# whose low byte is 0 into 1), with the same line.
DISPLAY=":$number" wine_to_file 120 'C:\Sihirbaz\Sihirbaz.exe'
cp "$wine_output" "$out/started_by_a_shell.stderr"
check "exit status seen by a shell" 1 "$wine_rc"
check "standard error when started by a shell" 1 "$(grep -cE "$line_pattern" "$wine_output" || true)"

# On the scenario's own display the same program opens its window.
e2e_start
e2e_stop
e2e_finish

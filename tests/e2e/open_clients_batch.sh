#!/usr/bin/env bash
# Sihirbaz /open-clients from a batch file, as an installer's script runs it:
# the batch file reads the exit code with %ERRORLEVEL% and `if errorlevel`,
# for each state of the server in turn: VELKOR2010 not installed (2, with
# what to do), locked out with TCP/IP off and the SQL Server Browser stopped
# (0 once opened; the JSON report names each step and validates against
# docs/open-clients-report.schema.json), opened already (0, nothing to
# change), and a Browser that refuses to start (2, the step that failed).
# Both programs are waited for by the batch file; the console twin is the one
# "Sihirbaz" picks. Services are stub services made with `sc create`.
source "$(dirname "$0")/lib.sh"
: "${SERVICE_STUB:?SERVICE_STUB must name the stub service}"
e2e_prefix
out="$SCREENSHOTS/open_clients_batch"
mkdir -p "$out"
e2e_installed_product .
instance='MSSQL$VELKOR2010'

# run.bat NAME PROGRAM ARGS...: which `if errorlevel` tests hold right after
# the program, and its exit code as %ERRORLEVEL% gives it.
printf '%s\r\n' '@echo off' 'set name=%1' 'set program=%2' 'shift' 'shift' \
  '%program% %1 %2 %3 %4 %5 %6' \
  'if errorlevel 1 >>C:\Sihirbaz\%name%.levels echo 1' \
  'if errorlevel 2 >>C:\Sihirbaz\%name%.levels echo 2' \
  'if errorlevel 3 >>C:\Sihirbaz\%name%.levels echo 3' \
  '>C:\Sihirbaz\%name%.code echo %ERRORLEVEL%' >"$app_dir/run.bat"

# case | state | program | arguments | exit code | errorlevels that hold | part of the report
cases=(
  "missing|missing|Sihirbaz|/open-clients /out C:\\Sihirbaz\\missing.txt|2|1 2|Değişikliklerin düzeltmediği: VELKOR2010 bu makinede kurulu değil"
  "missing_exe|missing|Sihirbaz.exe|/open-clients /out C:\\Sihirbaz\\missing_exe.txt|2|1 2|VELKOR2010 bu makinede kurulu değil"
  "locked_out|locked_out|Sihirbaz|/open-clients /format json /out C:\\Sihirbaz\\locked_out.json|0||\"action\": \"start_browser\""
  "open|open|Sihirbaz.exe|/open-clients /lang en /out C:\\Sihirbaz\\open.txt|0||Nothing on this machine is to change for clients."
  "browser_refuses|browser_refuses|Sihirbaz|/open-clients /out C:\\Sihirbaz\\browser_refuses.txt|2|1 2|SQLBrowser hizmeti başlatılamadı"
)
state_missing() { :; }
state_locked_out() {
  e2e_instance_settings 0
  e2e_stub_service "$instance" demand
  e2e_stub_service SQLBrowser demand
  e2e_sc start "$instance"
}
state_open() { :; }
state_browser_refuses() {
  e2e_stub_service SQLBrowser demand fail
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name state program arguments code holds part <<<"$entry"
  "state_$state"
  # shellcheck disable=SC2086
  wine_to_file 180 cmd /c 'C:\Sihirbaz\run.bat' "$name" "C:\\Sihirbaz\\$program" $arguments
  check "$name: the batch file reads the exit code" "$code" \
    "$(tr -d '\r ' <"$app_dir/$name.code" 2>/dev/null || echo '(none)')"
  check "$name: if errorlevel holds for" "$holds" \
    "$(tr -d '\r ' <"$app_dir/$name.levels" 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"
  report="$app_dir/$name.txt"
  [ -e "$report" ] || report="$app_dir/$name.json"
  cp "$report" "$out/" 2>/dev/null || true
  check "$name: the report says: $part" 1 "$(grep -qF -- "$part" "$report" 2>/dev/null && echo 1 || echo 0)"
  echo "     $name: $(tr -d '\r' <"$report" 2>/dev/null | tail -1)"
done

# The JSON report of the opening, read by a tool.
python3 - "$app_dir/locked_out.json" <<'PY' >"$out/locked_out.checks" || true
import json, os, sys
import jsonschema
doc = json.load(open(sys.argv[1], encoding="utf-8"))
schema = json.load(open(os.environ["OPEN_CLIENTS_SCHEMA"], encoding="utf-8"))
schema.pop("$id", None)
problems = [e.message for e in jsonschema.Draft202012Validator(schema).iter_errors(doc)]
print(("ok   " if not problems else "FAIL ") + "the document follows the schema " + "; ".join(problems))
steps = [(s["action"], s["outcome"]) for s in doc["steps"]]
want = [("enable_tcp", "done"), ("restart_instance", "done"), ("browser_automatic", "done"),
        ("start_browser", "done")]
print(("ok   " if steps == want else "FAIL ") + f"the steps: {steps}")
print(("ok   " if doc["before"]["reachable"] is False and doc["after"]["reachable"] is True
       else "FAIL ") + "before: cannot connect; after: can")
print(("ok   " if doc["exit_code"] == 0 else "FAIL ") + f"exit_code {doc['exit_code']}")
PY
cat "$out/locked_out.checks"
failures=$((failures + $(grep -c '^FAIL' "$out/locked_out.checks" || true)))
check "the locked-out case was checked" 4 "$(grep -c . "$out/locked_out.checks")"
e2e_finish

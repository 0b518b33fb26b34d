#!/usr/bin/env python3
"""Checks one case of server_side.sh: row 10's cause and the report's
"clients" object, against what the machine's state and the server name in
ACILIS.INI make. Prints "ok   ..." or "FAIL ..." lines, and what the report
gives.

    server_side.py STATE SERVER COMPUTER_NAME REPORT
"""
import json
import sys

state, server, computer, report_path = sys.argv[1:5]
doc = json.load(open(report_path, encoding="utf-8"))
row10 = next(row for row in doc["rows"] if row["number"] == 10)
clients = doc["clients"]
print(f"     {state} / {server}: row 10 cause {row10['cause']}; reason: {row10['reason']}")
print(f"     clients: {json.dumps(clients, ensure_ascii=False)}")

names_this_machine = server.lower() in {".", "(local)", "localhost", computer.lower(),
                                        "127.0.0.1"}
# state: (row 10's cause when ACILIS.INI names this machine, "clients" causes,
# reachable). Nothing here answers UDP 1434 (the stub services only run), so
# with nothing local to name row 10's cause is the connection's own,
# browser_silent; on a machine without the instance, its absence leads;
# another host's name is unknown (host_unknown) and row 10 names nothing
# local, while the look still happens, row 4 reading "Server" on the
# installed product.
EXPECTED = {
    "bare": ("instance_missing", ["instance_missing", "browser_missing"], False),
    "registered": ("service_missing", ["service_missing", "browser_missing"], False),
    "stopped": ("service_stopped", ["service_stopped", "browser_stopped"], False),
    "disabled": ("service_disabled", ["service_disabled", "browser_disabled"], False),
    "running_windows_only": ("windows_logins_only", ["tcp_disabled", "windows_logins_only"],
                             False),
    "running": ("browser_silent", [], True),
}
failures = 0


def check(what, want, got):
    global failures
    if want == got:
        print(f"ok   {state} / {server}: {what}")
    else:
        failures += 1
        print(f"FAIL {state} / {server}: {what}: expected {want!r}, got {got!r}")


local_cause, causes, reachable = EXPECTED[state]
check("row 10 cause", local_cause if names_this_machine else "host_unknown", row10["cause"])
check("row 10 outcome", "fail", row10["outcome"])
check("clients causes", causes, clients["causes"])
check("clients reachable", reachable, clients["reachable"])
check("the line says the settings name another machine", not names_this_machine,
      "ACILIS.INI başka bir makineyi gösteriyor" in clients["line"])
if state == "running":
    # Wine's hnetcfg: the firewall of the profile in force is off, and the line
    # says so (on Windows the same line names what it lets through).
    check("the line says the firewall is off", True, "güvenlik duvarı kapalı." in clients["line"])
sys.exit(1 if failures else 0)

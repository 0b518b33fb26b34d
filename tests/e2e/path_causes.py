#!/usr/bin/env python3
"""Checks one case of path_causes.sh: the JSON report of Sihirbaz.com /check
against docs/check-report.schema.json, and rows 10 to 13 against what the
case makes (outcome, text, cause, what the reason names), the exit code's
row bits, and the run's time. Prints "ok   ..." or "FAIL ..." lines, and the
rows' causes and reasons as the report gives them.

    path_causes.py CASE REPORT SERVER_ADDRESS SECONDS
"""
import json
import re
import sys

from check_report import schema_problems

name, report_path, address, seconds = sys.argv[1:5]
doc = json.load(open(report_path, encoding="utf-8"))

FAILED_TEXT = "Bağlantı Sağlanamadı"
PASSED_TEXT = "Bağlantı Sağlandı"
browser = f"{address} (UDP 1434) üzerindeki SQL Server Browser"

# case: (rows 10..13 causes, None for a pass), [(row, part of its reason)]
expected = {
    "right": ([None, None, None, None], []),
    "browser_silent": (["browser_silent"] * 4,
                       [(10, browser + " yanıt vermiyor"),
                        (10, "SQL Server Browser hizmetini başlatın")]),
    "other_instances": (["instance_not_listed"] * 4,
                        [(10, "VELKOR2010 örneğini listelemiyor (listelediği: SQLEXPRESS, "
                              "MUHASEBE)")]),
    "many_instances": (["instance_not_listed"] * 4,
                       [(10, "(listelediği: OTHER0001, OTHER0002, OTHER0003, OTHER0004, "
                             "OTHER0005 ve 35 tane daha)")]),
    "named_pipes_only": (["tcp_disabled"] * 4,
                         [(10, f"{address} üzerindeki VELKOR2010 örneği TCP/IP bağlantılarını "
                               "kabul etmiyor (Browser'ın listelediği protokoller yalnızca: np)")]),
    "dead_port": (["port_refused"] * 4,
                  [(10, re.compile(re.escape(address) +
                                   r" makinesinde TCP \d+ bağlantı noktasını .* dinleyen yok"))]),
    "black_hole": (["port_silent"] * 4,
                   [(10, re.compile(re.escape(address) + r" makinesinde TCP \d+ bağlantı noktası "
                                    r"\(Browser'ın bu örnek için bildirdiği\) 3 sn içinde yanıt "
                                    r"vermiyor"))]),
    "garbage": (["browser_unreadable"] * 4,
                [(10, browser + " okunamayan bir yanıt verdi: yanıt bir Browser yanıtı gibi "
                                "başlamıyor")]),
    "oversized": (["browser_unreadable"] * 4,
                  [(10, "yanıt 65535 bayt taşıdığını söylüyor, ama 65504 bayt taşıyor")]),
    "unknown_host": (["host_unknown"] * 4,
                     [(10, '"no-such-host.invalid" sunucu adı bu ağda bilinmiyor')]),
    "wrong_password": (["login_refused", "login_refused", "login_refused", None],
                       [(10, "Oturum açma reddedildi: veri kaynağı"),
                        (11, "sonucu: oturum açma reddedildi")]),
    "no_database": ([None, "database_not_listed", "database_missing", "database_missing"],
                    [(11, "komutunun listelediği"), (12, "Veritabanı yok ya da erişim reddedildi")]),
}

failures = 0


def check(what, want, got):
    global failures
    if want == got:
        print(f"ok   {name}: {what}")
    else:
        failures += 1
        print(f"FAIL {name}: {what}: expected {want!r}, got {got!r}")


check("the document follows the schema", [], schema_problems(doc))

causes, parts = expected[name]
rows = {row["number"]: row for row in doc["rows"]}
for number, cause in zip(range(10, 14), causes):
    row = rows[number]
    print(f"     row {number}: cause {row['cause']}; reason: {row['reason']}")
    check(f"row {number} outcome", "pass" if cause is None else "fail", row["outcome"])
    check(f"row {number} text", PASSED_TEXT if cause is None else FAILED_TEXT, row["text"])
    check(f"row {number} cause", cause, row["cause"])
    bit = 1 << (number - 1)
    check(f"row {number} exit code bit", 0 if cause is None else bit, doc["exit_code"] & bit)
for number, part in parts:
    reason = rows[number]["reason"] or ""
    found = part.search(reason) is not None if hasattr(part, "search") else part in reason
    check(f"row {number} reason names {getattr(part, 'pattern', part)!r}", True, found)

# One connection time-out (15 s) and 2 s bound every case's run, with Wine's
# start and a loaded machine's margin.
check("the run within one connection time-out and its margins", True, float(seconds) < 35)
sys.exit(1 if failures else 0)

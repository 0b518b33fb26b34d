#!/usr/bin/env python3
"""Reads a /check JSON report with Python's json module, validates it against
docs/check-report.schema.json and checks it field by field against what the
scenario set up:

  check_report.py REPORT.json EXIT_CODE_FILE KIND [TEXT_REPORT]

KIND is bare, bare_en (the same machine with /lang en), connected, stopped or
wrong_sa_no_velkor. The reports are Turkish but for bare_en. With TEXT_REPORT
(the same run's text report), each failed row's reason must stand under its
row there too. Passwords are given in the environment variables named by
REPORT_SECRETS (space separated); none may be in either report. Prints one
line per check, names no password, and exits 1 when any check failed."""
import json
import os
import re
import sys

import jsonschema

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")

failures = 0


def check(what, expected, actual):
    global failures
    if expected != actual:
        print(f"FAIL {what}: expected [{expected}], got [{actual}]")
        failures += 1
    else:
        print(f"ok   {what}")


def schema_problems(doc, schema_name="check-report.schema.json"):
    """What in DOC does not follow the schema docs/SCHEMA_NAME, as messages."""
    schema = json.load(open(os.path.join(DOCS, schema_name)))
    jsonschema.Draft202012Validator.check_schema(schema)
    # Its references are all local ("#/..."). Debian's jsonschema (4.10) joins
    # the relative "$id" with itself when it follows them and fails, so the
    # document is validated against the schema without its id.
    local = {key: value for key, value in schema.items() if key != "$id"}
    return [e.message for e in jsonschema.Draft202012Validator(local).iter_errors(doc)]


# A bare machine's reasons in each language (bare: Turkish, bare_en: English).
ZUV = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\ZUV"
BARE = {
    "bare": {
        "row 1": ZUV + " kayıt defteri anahtarı yok",
        "row 8": "C:\\Sihirbaz\\ACILIS.INI ayar dosyası yok",
        "row 10 starts": "SQL Server sunucusunun adı yazılı değil. Sunucunun adını, sihirbazın "
                         "yanındaki ACILIS.INI dosyasının [BAGLANTI_STRINGI] bölümüne SERVER= "
                         "olarak yazın. Ağ hatası: veri kaynağı \\VELKOR2010, kullanıcı sa, "
                         "veritabanı master; sürücü: ",
        "row 10 holds": "yerel hata 20013: [FreeTDS][SQL Server]Unknown host machine name.",
        "row 10 ends": "(sunucu adı yok: C:\\Sihirbaz\\ACILIS.INI ayar dosyası yok)",
    },
    "bare_en": {
        "row 1": "registry key " + ZUV + " is absent",
        "row 8": "settings file C:\\Sihirbaz\\ACILIS.INI is absent",
        "row 10 starts": "No SQL Server host is named. Write the server's name as SERVER= in "
                         "section [BAGLANTI_STRINGI] of ACILIS.INI beside the wizard. network "
                         "failure: data source \\VELKOR2010, login sa, database master; driver: ",
        "row 10 holds": "native error 20013: [FreeTDS][SQL Server]Unknown host machine name.",
        "row 10 ends": "(no server name: settings file C:\\Sihirbaz\\ACILIS.INI is absent)",
    },
}


def main():
    path, exit_path, kind = sys.argv[1:4]
    text_path = sys.argv[4] if len(sys.argv) > 4 else None
    raw = open(path, "rb").read()
    doc = json.loads(raw.decode("utf-8"))  # strict UTF-8, a real JSON parser
    exit_code = int(re.sub(r"\D", "", open(exit_path).read()))
    server = os.environ.get("REPORT_SERVER", "")

    problems = schema_problems(doc)
    check("the document follows docs/check-report.schema.json", [], problems)
    check("top-level fields", ["clients", "error", "exit_code", "format", "other_errors", "rows", "system",
                               "time", "version"], sorted(doc))
    check("format", "velkor-check-report/1", doc["format"])
    check("version", True, bool(re.fullmatch(r"\d+\.\d+\.\d+\.\d+", doc["version"])))
    check("time in UTC", True, bool(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", doc["time"])))
    check("exit code as the process gave it", exit_code, doc["exit_code"])
    check("four system lines", 4, len(doc["system"]))
    check("system lines are text", True, all(isinstance(s, str) for s in doc["system"]))
    english = kind.endswith("_en")
    check("Windows version line", True,
          doc["system"][1].startswith("Windows Version: " if english else "Windows Sürümü: "))
    check("other errors", [], doc["other_errors"])
    rows = doc["rows"]
    check("thirteen rows in order", list(range(1, 14)), [r["number"] for r in rows])
    for r in rows:
        check(f"row {r['number']} fields", ["caption", "cause", "number", "outcome", "reason",
                                            "text"], sorted(r))
        check(f"row {r['number']} caption", True, r["caption"].startswith(f"{r['number']}."))
        # A failed row always says why; no other row has a reason.
        check(f"row {r['number']} reason", r["outcome"] == "fail",
              isinstance(r["reason"], str) and r["reason"] != "")
        # Only a failed connecting row has a cause, and each has one.
        check(f"row {r['number']} cause", r["outcome"] == "fail" and r["number"] >= 10,
              isinstance(r["cause"], str))
    outcomes = [r["outcome"] for r in rows]
    texts = [r["text"] for r in rows]
    reasons = {r["number"]: r["reason"] for r in rows}
    causes = {r["number"]: r["cause"] for r in rows}
    info = ["info" if n == 4 else None for n in range(1, 14)]

    if kind in BARE:
        # The same machine in either language: the words change, nothing else.
        words = BARE[kind]
        check("outcomes", [i or "fail" for i in info], outcomes)
        check("exit code", 0x1FF7, doc["exit_code"])
        check("error", None, doc["error"])
        check("row 1 text", "Bulunamadı", texts[0])
        check("row 1 reason", words["row 1"], reasons[1])
        check("row 8 reason", words["row 8"], reasons[8])
        # No host: what to do first, then what FreeTDS said of the host "" (20013).
        check("rows 10 to 13 cause", ["no_server_name"] * 4, [causes[n] for n in range(10, 14)])
        check("row 10 reason", True, reasons[10].startswith(words["row 10 starts"])
              and words["row 10 holds"] in reasons[10]
              and reasons[10].endswith(words["row 10 ends"]))
    elif kind == "connected":
        check("outcomes", [i or "pass" for i in info], outcomes)
        check("exit code", 0, doc["exit_code"])
        check("texts", ["Bulundu", "Bulundu", "Bulundu", "Server", "C:\\Sihirbaz\\App\\", "Bulundu",
                        "Bulundu", server, "Bulundu"] + ["Bağlantı Sağlandı"] * 4, texts)
        check("error", None, doc["error"])
    elif kind == "stopped":
        # The ZUV key holding the number is there: row 1 passes.
        check("outcomes", ["pass", "fail", "fail", "not run"] + ["not run"] * 9, outcomes)
        check("exit code", 0x2000 | 0x1FF0 | 0x6, doc["exit_code"])
        check("error", "Invalid data type for 'SERVER'", doc["error"])
        check("row 4 text", "", texts[3])
    elif kind == "wrong_sa_no_velkor":
        check("outcomes", ["pass"] * 3 + ["info"] + ["pass"] * 5 + ["fail"] * 4, outcomes)
        check("exit code", 0x1E00, doc["exit_code"])
        source = f"veri kaynağı {server}\\VELKOR2010"
        check("row 10 reason", True, reasons[10].startswith(
            f"Oturum açma reddedildi: {source}, kullanıcı sa, veritabanı master; sürücü: SQLSTATE "
            "42000, yerel hata 18456: [FreeTDS][SQL Server]Login failed for user 'sa'."))
        check("row 11 reason", "Sunucuya sorulmadı: bağlantı açık değildi (son denenen: "
              f"{source}, kullanıcı sa, veritabanı master; sonucu: oturum açma reddedildi)",
              reasons[11])
        check("rows 10 to 13 cause", ["login_refused"] * 3 + ["database_missing"],
              [causes[n] for n in range(10, 14)])
        check("row 12 reason", True, reasons[12].startswith(
            f"Oturum açma reddedildi: {source}, kullanıcı sa, veritabanı VELKOR; sürücü: SQLSTATE "
            "42000, yerel hata 18456:"))
        check("row 13 reason", True, reasons[13].startswith(
            f"Veritabanı yok ya da erişim reddedildi: {source}, kullanıcı velkor_app, veritabanı "
            "VELKOR; sürücü: SQLSTATE 42000, yerel hata 4060: [FreeTDS][SQL Server]Cannot open "
            "database \"VELKOR\" requested by the login. The login failed."))
    else:
        raise SystemExit(f"unknown kind {kind}")

    if text_path:
        # Line ends as the file has them, or as the console's were read (LF).
        text = open(text_path, "rb").read().decode("utf-8").replace("\r\n", "\n")
        # The outcome's code is the JSON's; the text report writes its word.
        words = {"pass": "geçti", "fail": "geçmedi", "info": "bilgi", "not run": "denetlenmedi"}
        for r in rows:
            word = r["outcome"] if english else words[r["outcome"]]
            line = f"{r['caption']}: {r['text']} [{word}]\n"
            if r["reason"]:
                line += f"    {'Reason' if english else 'Neden'}: {r['reason']}\n"
            check(f"row {r['number']} in the text report as in the JSON one", True, line in text)
    for name in os.environ.get("REPORT_SECRETS", "").split():
        secret = os.environ[name]
        check(f"no password ({name}) in the JSON report", False, secret.encode() in raw)
        if text_path:
            check(f"no password ({name}) in the text report", False,
                  secret.encode() in open(text_path, "rb").read())
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Reads a /install JSON report with Python's json module, validates it against
docs/install-report.schema.json and checks what the scenario expects of it:

  install_report.py REPORT.json EXIT_CODE_FILE VERDICT [FAILED_PRODUCT]

The exit code the process gave (in EXIT_CODE_FILE) must be the document's.
With FAILED_PRODUCT, the document must name it as the first product that
failed, from this run's summary log. Passwords are given in the environment
variables named by REPORT_SECRETS (space separated); none may be in the
document. Prints one line per check, names no password, and exits 1 when any
check failed."""
import json
import os
import re
import sys

import check_report
from check_report import check, schema_problems


def main():
    path, exit_path, verdict = sys.argv[1:4]
    product = sys.argv[4] if len(sys.argv) > 4 else None
    raw = open(path, "rb").read()
    doc = json.loads(raw.decode("utf-8"))  # strict UTF-8, a real JSON parser
    exit_code = int(re.sub(r"\D", "", open(exit_path).read()))
    name = os.path.basename(path)
    check(f"{name}: follows docs/install-report.schema.json", [],
          schema_problems(doc, "install-report.schema.json"))
    check(f"{name}: verdict", verdict, doc.get("verdict"))
    check(f"{name}: exit code as the process gave it", exit_code, doc.get("exit_code"))
    started = verdict not in ("refused", "not_confirmed")
    check(f"{name}: a setup run exactly when one was to start", started, doc.get("setup") is not None)
    if product is not None:
        log = doc.get("summary_log") or {}
        check(f"{name}: this run's summary log", True, log.get("this_run"))
        check(f"{name}: the failed product", product, (log.get("failed_product") or {}).get("product"))
    for variable in os.environ.get("REPORT_SECRETS", "").split():
        check(f"{name}: no password ({variable})", False, os.environ[variable].encode() in raw)
    return 1 if check_report.failures else 0


if __name__ == "__main__":
    sys.exit(main())

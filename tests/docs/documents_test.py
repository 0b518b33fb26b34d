#!/usr/bin/env python3
"""The documents cannot drift from the programs:

  documents_test.py examples ROOT FACTS   every JSON example of README.md and
                                          release/DEPLOYMENT.txt is a whole,
                                          valid document of its schema
  documents_test.py codes ROOT FACTS      every code of the schemas' enums is
                                          explained in DEPLOYMENT.txt, and its
                                          exit-code tables are the programs'
  documents_test.py drift ROOT FACTS      the two checks above find each kind
                                          of drift, made in copies of the
                                          documents, schemas and headers

ROOT is the checkout; FACTS the program that prints what the code decides
(document_facts.cpp). Prints one line per problem; exits 1 when any."""
import copy
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import documents  # noqa: E402


def facts_of(program):
    return json.loads(subprocess.run([program], check=True, capture_output=True,
                                     text=True).stdout)


def replaced(text, old, new, count=1):
    if old not in text:
        raise AssertionError(f"the drift case is stale: {old!r} is not in the document")
    return text.replace(old, new, count)


def without_entry(text, key):
    """The text without table entry `key` and the lines under it."""
    out, dropped = re.subn(rf"(?m)^  {re.escape(key)}  .*\n(?: {{3,}}\S.*\n)*", "", text)
    if not dropped:
        raise AssertionError(f"the drift case is stale: no entry {key!r}")
    return out


def with_enum_value(schemas, form, path, value):
    changed = copy.deepcopy(schemas)
    node = changed[form]
    for part in path:
        node = node[part]
    node.append(value)
    return changed


# Each kind of drift: what it changes in (readme, deployment, schemas, headers),
# and a part of the problem it must be reported with.
def drift_cases():
    cause_enum = ["$defs", "row", "properties", "cause", "enum"]
    install_exit = ["properties", "exit_code", "enum"]
    return [
        ("a row cause left out", "codes",
         lambda r, d, s, h: (r, without_entry(d, "port_silent"), s, h),
         "rows[].cause]: port_silent is not explained"),
        ("a cause a coming change adds to the schema", "codes",
         lambda r, d, s, h: (r, d, with_enum_value(s, "velkor-check-report/1", cause_enum,
                                                   "instance_gone"), h),
         "instance_gone is not explained"),
        ("a clients cause that is no longer the schema's", "codes",
         lambda r, d, s, h: (r, replaced(d, "  browser_stopped ",
                                         "  browser_gone              no longer given\n"
                                         "  browser_stopped "), s, h),
         "browser_gone is no value of the schema"),
        ("a table's heading lost", "codes",
         lambda r, d, s, h: (r, replaced(d, "  [velkor-install-report/1: findings[].severity]",
                                         ""), s, h),
         "has no table [velkor-install-report/1: findings[].severity]"),
        ("a row's exit code mistyped", "codes",
         lambda r, d, s, h: (r, replaced(d, "\n  4096      row 13", "\n  4095      row 13"), s, h),
         "4096 is missing"),
        ("a code the program never gives", "codes",
         lambda r, d, s, h: (r, replaced(d, "\n  8192      an error",
                                         "\n  8        row 4, Server / Client\n"
                                         "  8192      an error"), s, h),
         "8 is listed, but the program never ends with it"),
        ("a row's code under another row", "codes",
         lambda r, d, s, h: (r, replaced(d, "row 2, VELKOR-R Control", "row 3, VELKOR-R Control"),
                             s, h),
         "2 must name row 2"),
        ("a verdict with another exit code", "codes",
         lambda r, d, s, h: (r, replaced(d, "with\n                            its service "
                                            "(exit code 0)",
                                         "with\n                            its service "
                                         "(exit code 1)"), s, h),
         "installed ends with exit code 0"),
        ("an /install exit code the schema gains", "codes",
         lambda r, d, s, h: (r, d, with_enum_value(s, "velkor-install-report/1", install_exit, 6),
                             h),
         "6 is missing (the schema's exit_code has it)"),
        ("a new command's exit code that nothing in the code gives", "codes",
         lambda r, d, s, h: (r, d + "\nExit codes of /open  [exit codes: /open]\n"
                                    "  0  opened\n  7  half open\n", s, h),
         "7 is listed, but neither the schema nor a constant of src/ui gives it"),
        ("a new command's schema", "codes",
         lambda r, d, s, h: (r, d, dict(s, **{"velkor-open-report/1": {
             "$id": "velkor-open-report/1", "title": "Sihirbaz.exe /open /format json",
             "properties": {"exit_code": {"enum": [0, 1]}}}}), h),
         "DEPLOYMENT.txt has no table [exit codes: /open]"),
        ("an exit code a coming change adds to the code", "codes",
         lambda r, d, s, h: (r, d, s, dict(h, **{"src/ui/OpenMode.h":
                                                 "inline constexpr std::uint32_t kOpenedExit = "
                                                 "1u << 18;\n"})),
         "kOpenedExit = 262144 stands in no exit-code table"),
        ("an example with elisions", "examples",
         lambda r, d, s, h: (r + '\n```json\n{"format": "velkor-check-report/1",\n  ...\n}\n```\n',
                             d, s, h),
         "README.md line"),
        ("an example without \"clients\"", "examples",
         lambda r, d, s, h: (r, replaced(d, '  "clients": null,\n', ""), s, h),
         "'clients' is a required property"),
        ("an example whose exit code its rows do not make", "examples",
         lambda r, d, s, h: (r, replaced(d, '"exit_code": 7936', '"exit_code": 7937'), s, h),
         "its rows and error make 7936"),
        ("an example of a form no schema has", "examples",
         lambda r, d, s, h: (r, replaced(d, '{\n  "format": "velkor-install-report/1"',
                                         '{\n  "format": "velkor-install-report/2"'), s, h),
         "names no schema in docs/"),
    ]


def run_checks(which, readme, deployment, schemas, headers, facts):
    problems = []
    if "examples" in which:
        problems += documents.example_problems(readme, deployment, schemas, facts)
    if "codes" in which:
        problems += documents.code_problems(deployment, schemas, facts, headers)
    return problems


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("examples", "codes", "drift"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, root, program = sys.argv[1:]
    readme, deployment, schemas, headers = documents.checkout(root)
    facts = facts_of(program)
    if mode != "drift":
        problems = run_checks(mode, readme, deployment, schemas, headers, facts)
        for problem in problems:
            print(f"FAIL {problem}")
        if not problems:
            print(f"ok   README.md and release/DEPLOYMENT.txt ({mode})")
        return 1 if problems else 0

    failures = 0
    for name, which, change, expected in drift_cases():
        try:
            inputs = change(readme, deployment, schemas, headers)
        except AssertionError as error:
            print(f"FAIL {name}: {error}")
            failures += 1
            continue
        problems = run_checks(which, *inputs, facts)
        if any(expected in problem for problem in problems):
            print(f"ok   {name}: found")
        else:
            print(f"FAIL {name}: no problem holds {expected!r}; found {problems}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""What README.md and release/DEPLOYMENT.txt say, read back and held against
the JSON schemas in docs/ and the programs' own codes.

The deployment note's tables that a test keeps true are marked at the end of
their heading line:
  [exit codes: /check]              the exit codes of one command line
                                    ("window": the programs without arguments)
  [velkor-check-report/1: rows[].cause]
                                    the values of one enum of a schema: the
                                    schema's "$id", then where the enum sits in
                                    the document ("[]": each item of an array)
A table's entries follow its heading and the paragraph under it: each entry
is a line indented by two spaces, its code up to the first two spaces, its
explanation after them and on the lines under it, indented further. The
table ends at the first line that is neither.

Its JSON examples stand between a line "--- JSON example: ..." and the line
"--- end of the JSON example ---"; the README's are its ```json blocks.
Every example is a whole document of the form its "format" names.

Every std::uint32_t constant declared in a header under src/ui is one of the
programs' exit codes, or a bit of one, and must stand in one of the exit-code
tables; a constant that is none says so with "// not an exit code" on its
line."""
import json
import os
import re

import jsonschema

TAG = re.compile(r"^(?P<heading>\S.*?)\s+\[(?P<tag>exit codes: \S+|[\w.-]+/\d+: \S+)\]\s*$")
ENTRY = re.compile(r"^  (?P<key>\S(?:.*?\S)??)(?: {2,}(?P<text>\S.*))?$")
CONTINUATION = re.compile(r"^ {3,}\S")
EXAMPLE_START = re.compile(r"^--- JSON example: .+ ---$")
EXAMPLE_END = "--- end of the JSON example ---"
FENCE = re.compile(r"^```json\s*$")
CONSTANT = re.compile(r"constexpr\s+std::uint32_t\s+(k\w+)\s*=\s*([^;]+);(.*)$", re.M)


# ---- Reading the documents -------------------------------------------------

def tables(text):
    """The marked tables: {tag: [(key, explanation, line number)]}, and
    problems with their form."""
    lines = text.splitlines()
    found, problems = {}, []
    for number, line in enumerate(lines, 1):
        match = TAG.match(line)
        if not match:
            continue
        tag = match.group("tag")
        if tag in found:
            problems.append(f"line {number}: a second table [{tag}]")
        entries = []
        i = number  # the line after the heading (0-based index)
        while i < len(lines) and not ENTRY.match(lines[i]) and not TAG.match(lines[i]):
            i += 1
        while i < len(lines):
            entry = ENTRY.match(lines[i])
            if entry:
                entries.append([entry.group("key"), entry.group("text") or "", i + 1])
            elif CONTINUATION.match(lines[i]) and entries:
                entries[-1][1] += " " + lines[i].strip()
            else:
                break
            i += 1
        if not entries:
            problems.append(f"line {number}: table [{tag}] has no entries")
        found[tag] = [tuple(e) for e in entries]
    return found, problems


def deployment_examples(text):
    """[(line number, what the example says it is, JSON text)] and problems."""
    examples, problems = [], []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        if EXAMPLE_START.match(lines[i]):
            start, title = i + 1, lines[i]
            end = next((j for j in range(i + 1, len(lines)) if lines[j] == EXAMPLE_END), None)
            if end is None:
                problems.append(f"line {start}: the JSON example has no line '{EXAMPLE_END}'")
                break
            examples.append((start, title, "\n".join(lines[i + 1:end])))
            i = end
        i += 1
    return examples, problems


def readme_examples(text):
    examples, lines = [], text.splitlines()
    i = 0
    while i < len(lines):
        if FENCE.match(lines[i]):
            end = next((j for j in range(i + 1, len(lines)) if lines[j].startswith("```")),
                       len(lines))
            examples.append((i + 1, "```json block", "\n".join(lines[i + 1:end])))
            i = end
        i += 1
    return examples


# ---- The schemas -----------------------------------------------------------

def load_schemas(folder):
    """{"$id": schema} for every docs/*.schema.json."""
    schemas = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".schema.json"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                schema = json.load(f)
            schemas[schema["$id"]] = schema
    return schemas


def enums(schema):
    """{path: [values]} of every enum in the document the schema describes,
    strings and numbers apart: (strings, numbers). A definition the document
    uses in more than one place ("before" and "after" are both "#/$defs/clients")
    is one table, named for the definition ("clients.causes[]")."""
    strings, numbers = {}, {}
    uses = {}

    def count(node):
        if isinstance(node, dict):
            if "$ref" in node:
                uses[node["$ref"]] = uses.get(node["$ref"], 0) + 1
            for sub in node.values():
                count(sub)
        elif isinstance(node, list):
            for sub in node:
                count(sub)

    count(schema)

    def resolve(ref):
        node = schema
        for part in ref.lstrip("#/").split("/"):
            node = node[part]
        return node

    def walk(node, path):
        if not isinstance(node, dict):
            return
        if "$ref" in node:
            ref = node["$ref"]
            shared = uses.get(ref, 0) > 1 and ref.startswith("#/$defs/")
            walk(resolve(ref), ref[len("#/$defs/"):] if shared else path)
        for value in node.get("enum", []):
            if isinstance(value, bool) or value is None:
                continue
            into = numbers if isinstance(value, int) else strings
            if value not in into.setdefault(path, []):
                into[path].append(value)
        for key in ("oneOf", "anyOf"):
            for sub in node.get(key, []):
                walk(sub, path)
        for name, sub in node.get("properties", {}).items():
            walk(sub, f"{path}.{name}" if path else name)
        if "items" in node:
            walk(node["items"], path + "[]")

    walk(schema, "")
    return strings, numbers


def command_of(schema):
    """The command line a schema's report comes from: "/check" of
    "Sihirbaz.exe /check /format json"."""
    match = re.search(r"\s(/[a-z-]+)", schema.get("title", ""))
    return match.group(1) if match else None


def validator(schema):
    # Its references are all local ("#/..."). Debian's jsonschema (4.10) joins
    # the relative "$id" with itself when it follows them and fails, so the
    # document is validated against the schema without its id.
    jsonschema.Draft202012Validator.check_schema(schema)
    local = {key: value for key, value in schema.items() if key != "$id"}
    return jsonschema.Draft202012Validator(local)


# ---- The checks ------------------------------------------------------------

def check_report_exit_code(doc, facts):
    """The exit code a /check document's rows and error make."""
    bits = {row["number"]: row["failed"] for row in facts["rows"] if not row["informs"]}
    code = 0
    for row in doc["rows"]:
        if row["outcome"] in ("fail", "not run"):
            code |= bits.get(row["number"], 0)
    if doc["error"] is not None:
        code |= facts["stopped"]
    return code


def example_problems(readme, deployment, schemas, facts):
    """Every JSON example parses, is a whole document of the form its
    "format" names, and (for /check) says the exit code its rows make; every
    schema has an example in the deployment note."""
    problems = []
    found, form = deployment_examples(deployment)
    problems += [f"DEPLOYMENT.txt {p}" for p in form]
    examples = [("DEPLOYMENT.txt", *e) for e in found]
    examples += [("README.md", *e) for e in readme_examples(readme)]
    if not examples:
        problems.append("no JSON example found in README.md or DEPLOYMENT.txt")
    shown = set()
    for where, line, title, text in examples:
        at = f"{where} line {line} ({title})"
        try:
            doc = json.loads(text)
        except json.JSONDecodeError as error:
            problems.append(f"{at}: not JSON: {error}")
            continue
        form = doc.get("format") if isinstance(doc, dict) else None
        if form not in schemas:
            problems.append(f"{at}: its \"format\" {form!r} names no schema in docs/")
            continue
        if where == "DEPLOYMENT.txt":
            shown.add(form)
        errors = list(validator(schemas[form]).iter_errors(doc))
        for error in errors:
            place = "/".join(str(p) for p in error.absolute_path)
            problems.append(f"{at}: does not follow {form} at /{place}: {error.message}")
        if command_of(schemas[form]) == "/check" and not errors:
            made = check_report_exit_code(doc, facts)
            if doc["exit_code"] != made:
                problems.append(f"{at}: exit_code {doc['exit_code']}, but its rows and "
                                f"error make {made}")
    for form in schemas:
        if form not in shown:
            problems.append(f"DEPLOYMENT.txt shows no JSON example of {form}")
    return problems


def evaluate(expression):
    expression = expression.strip()
    while expression.startswith("(") and expression.endswith(")"):
        expression = expression[1:-1].strip()
    plain = re.fullmatch(r"(\d+)[uU]?", expression)
    if plain:
        return int(plain.group(1))
    shift = re.fullmatch(r"(\d+)[uU]?\s*<<\s*(\d+)", expression)
    if shift:
        return int(shift.group(1)) << int(shift.group(2))
    return None


def header_constants(headers):
    """[(name, value or None, where)] of the std::uint32_t constants in
    {path: text}."""
    found = []
    for path, text in sorted(headers.items()):
        for match in CONSTANT.finditer(text):
            if "not an exit code" in match.group(3):
                continue
            found.append((match.group(1), evaluate(match.group(2)), path))
    return found


def words(text):
    return " ".join(text.split())


def code_problems(deployment, schemas, facts, headers):
    """Every enum value of every schema is explained in its table of the
    deployment note, and nothing else is; the exit-code tables hold exactly
    the codes the programs end with, each row's under its row."""
    problems = []
    found, form = tables(deployment)
    problems += [f"DEPLOYMENT.txt {p}" for p in form]

    def keys(tag):
        return [key for key, _, _ in found.get(tag, [])]

    # The enums.
    enum_tags = set()
    exit_enums = {}
    for form_id, schema in schemas.items():
        strings, numbers = enums(schema)
        for path, values in strings.items():
            tag = f"{form_id}: {path}"
            enum_tags.add(tag)
            if tag not in found:
                problems.append(f"DEPLOYMENT.txt has no table [{tag}] explaining {values}")
                continue
            listed = keys(tag)
            for value in values:
                if value not in listed:
                    problems.append(f"[{tag}]: {value} is not explained")
            for key, text, line in found[tag]:
                if key not in values:
                    problems.append(f"[{tag}] line {line}: {key} is no value of the schema")
                elif not text.strip():
                    problems.append(f"[{tag}] line {line}: {key} has no explanation")
        if "exit_code" in numbers:
            exit_enums[command_of(schema)] = set(numbers["exit_code"])
    for tag in found:
        if not tag.startswith("exit codes: ") and tag not in enum_tags:
            problems.append(f"DEPLOYMENT.txt table [{tag}] is no enum of the schemas")

    # The exit-code tables.
    codes = {}
    for tag, entries in found.items():
        if not tag.startswith("exit codes: "):
            continue
        command = tag[len("exit codes: "):]
        codes[command] = {}
        for key, text, line in entries:
            if not re.fullmatch(r"\d+", key):
                problems.append(f"[{tag}] line {line}: {key!r} is no exit code")
            elif not text.strip():
                problems.append(f"[{tag}] line {line}: {key} has no explanation")
            else:
                codes[command][int(key)] = words(text)
    # The commands whose codes the facts give must list exactly those; any
    # other command line (one that a later change adds) lists at least its
    # schema's exit_code enum, and nothing but its schema's codes, the
    # constants of src/ui and 0.
    constants = header_constants(headers)
    known = {0} | set(facts["shared"]) | {value for _, value, _ in constants}
    expected = {"/check": set(facts["check"]), "/install": set(facts["install"]),
                "/open-clients": set(facts["open_clients"]), "window": set(facts["window"])}
    for command in sorted(set(expected) | set(exit_enums) | set(codes)):
        tag = f"exit codes: {command}"
        if command not in codes:
            problems.append(f"DEPLOYMENT.txt has no table [{tag}]")
            continue
        listed = set(codes[command])
        if command in expected:
            want = expected[command]
            for code in sorted(want - listed):
                problems.append(f"[{tag}]: {code} is missing (the program ends with it)")
            for code in sorted(listed - want):
                problems.append(f"[{tag}]: {code} is listed, but the program never ends with it")
        else:
            for code in sorted(listed - known - exit_enums.get(command, set())):
                problems.append(f"[{tag}]: {code} is listed, but neither the schema nor a "
                                f"constant of src/ui gives it")
        for code in sorted(exit_enums.get(command, set()) - listed):
            problems.append(f"[{tag}]: {code} is missing (the schema's exit_code has it)")

    # Each row's bit under its row, named as the window names it.
    check = codes.get("/check", {})
    for row in facts["rows"]:
        if row["informs"]:
            continue
        if row["failed"] != row["not_run"]:
            problems.append(f"row {row['number']} adds {row['failed']} when it fails and "
                            f"{row['not_run']} when it is not run; the note gives one code")
        text = check.get(row["failed"])
        if text is None:
            continue
        name = re.sub(r"^\d+\.\s*", "", row["caption"])
        if not re.search(rf"\brow {row['number']}\b", text) or name not in text:
            problems.append(f"[exit codes: /check]: {row['failed']} must name row "
                            f"{row['number']}, {name}; it says: {text}")

    # Each /install verdict with the exit code it ends with.
    verdicts = {key: words(text) for key, text, _ in found.get(
        "velkor-install-report/1: verdict", [])}
    for item in facts["verdicts"]:
        text = verdicts.get(item["verdict"])
        if text is not None and f"exit code {item['exit_code']}" not in text:
            problems.append(f"[velkor-install-report/1: verdict]: {item['verdict']} ends with "
                            f"exit code {item['exit_code']}; it says: {text}")

    # Every exit-code constant of the programs stands in a table.
    everywhere = set()
    for table in codes.values():
        everywhere |= set(table)
    for name, value, path in constants:
        if value is None:
            problems.append(f"{path}: {name}'s value cannot be read here")
        elif value not in everywhere:
            problems.append(f"{path}: {name} = {value} stands in no exit-code table of "
                            f"DEPLOYMENT.txt")
    return problems


# ---- The files of a checkout ------------------------------------------------

def read(path):
    with open(path, encoding="utf-8-sig") as f:
        return f.read()


def checkout(root):
    """README.md, DEPLOYMENT.txt, the schemas and the ui headers of a checkout."""
    headers = {}
    for folder, _, names in os.walk(os.path.join(root, "src", "ui")):
        for name in names:
            if name.endswith(".h"):
                path = os.path.join(folder, name)
                headers[os.path.relpath(path, root)] = read(path)
    return (read(os.path.join(root, "README.md")),
            read(os.path.join(root, "release", "DEPLOYMENT.txt")),
            load_schemas(os.path.join(root, "docs")), headers)

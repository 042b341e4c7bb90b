#!/usr/bin/python3
"""Checks the documents' tables of each protocol vocabulary against the code's own tables.

The program given first prints every vocabulary as JSON (print_vocabularies.cpp): the document
and the section whose table lists it, the columns to compare with how to compare each, and its
rows, the first column being the key. The first Markdown table after that section's heading
(before the next heading of its level) that has those columns must hold one row for each of
the code's rows, agreeing in every column, and no row whose key the code lacks.

Usage: check_vocabularies.py PRINT_VOCABULARIES SOURCE_ROOT
"""
import json
import re
import subprocess
import sys
from pathlib import Path

HEADING = re.compile(r"^(#+)\s+(.*?)\s*$")
NUMBER = re.compile(r"\d[\d,]*")


def cells(line):
    """The cells of a table line, split at pipes that are not escaped, without backticks."""
    parts = re.split(r"(?<!\\)\|", line.strip())[1:-1]
    return [part.replace("\\|", "|").replace("`", "").strip() for part in parts]


def section_tables(lines, section):
    """Each table (header cells, rows of cells) under the heading `section`, or None."""
    start = level = None
    for i, line in enumerate(lines):
        heading = HEADING.match(line)
        if heading and heading.group(2) == section:
            start, level = i + 1, len(heading.group(1))
            break
    if start is None:
        return None
    tables, table = [], []
    for line in lines[start:]:
        heading = HEADING.match(line)
        if heading and len(heading.group(1)) <= level:
            break
        if line.lstrip().startswith("|"):
            table.append(cells(line))
            continue
        if table:
            tables.append(table)
            table = []
    if table:
        tables.append(table)
    # A table's second line is the rule under its header.
    return [(t[0], t[2:]) for t in tables if len(t) >= 2]


def key_of(cell, match):
    if match == "number":
        found = NUMBER.search(cell)
        return found.group(0).replace(",", "") if found else cell
    if match == "command":
        return cell.split()[0] if cell.split() else cell
    return cell


def agrees(cell, expected, match):
    if match == "number":
        return key_of(cell, match) == expected
    if match == "command":
        words = expected.split()
        forms = [form.split() for form in cell.split(" / ")]
        return all(form and form[0] == words[0] and (len(form) > 1) == (len(words) > 1)
                   for form in forms)
    return cell == expected


def check(vocabulary, root):
    document, section = vocabulary["document"], vocabulary["section"]
    where = f"{document} ({section})"
    columns = vocabulary["columns"]
    titles = [title for title, _ in columns]
    path = root / document
    try:
        lines = path.read_text(encoding="utf-8").splitlines()
    except OSError as error:
        return [f"{where}: {error}"]
    tables = section_tables(lines, section)
    if tables is None:
        return [f"{where}: no heading '{section}'"]
    table = next(((header, rows) for header, rows in tables
                  if all(title in header for title in titles)), None)
    if table is None:
        return [f"{where}: no table with the columns {', '.join(titles)}"]
    header, rows = table
    key_title, key_match = columns[0]
    documented = {}
    for row in rows:
        cell = dict(zip(header, row))
        documented.setdefault(key_of(cell.get(key_title, ""), key_match), cell)
    faults = []
    known = set()
    for expected in vocabulary["rows"]:
        key = key_of(expected[0], key_match)
        known.add(key)
        cell = documented.get(key)
        if cell is None:
            faults.append(f"{where}: the code has {key_title} {key}, the table does not")
            continue
        for (title, match), value in zip(columns, expected):
            if not agrees(cell.get(title, ""), value, match):
                faults.append(f"{where}: {key_title} {key}: {title} reads "
                              f"'{cell.get(title, '')}', the code has '{value}'")
    for key in documented:
        if key not in known:
            faults.append(f"{where}: the table names {key_title} {key}, the code does not")
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    printed = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    vocabularies = json.loads(printed)
    root = Path(sys.argv[2])
    faults = [fault for vocabulary in vocabularies for fault in check(vocabulary, root)]
    for fault in faults:
        print(fault, file=sys.stderr)
    rows = sum(len(v["rows"]) for v in vocabularies)
    print(f"check_vocabularies: {len(vocabularies)} vocabularies, {rows} rows, "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

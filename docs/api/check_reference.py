#!/usr/bin/env python3
"""Fails unless the API reference lists every class and struct that the public headers define
and every function they export, naming each one missing.

Usage: check_reference.py XML_DIR INPUT...  (the reference's XML index and the folders or
headers it was made from; headers in internal/ folders are not public)
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
# class NAME {, class API NAME final : public BASE {, struct NAME {; not enum class.
TYPE = re.compile(r"(?<!enum )\b(?:class|struct)\s+(?:[A-Z_]+_API\s+)?(\w+)\s*(?:final\s*)?"
                  r"(?::[^;{()]*)?\{")
# PLATFORM_API BOOL BitBlt(, CORVANE_API const char* Name(.
FUNCTION = re.compile(r"\b[A-Z_]+_API\s+(?!class\b|struct\b)[^;{}()=]*?\b(\w+)\s*\(")


def public_headers(inputs):
    for given in map(pathlib.Path, inputs):
        for header in sorted(given.rglob("*.h")) if given.is_dir() else [given]:
            if "internal" not in header.parts:
                yield header


def declared(headers):
    types, functions = {}, {}
    for header in headers:
        text = DIRECTIVE.sub("", COMMENT.sub("", header.read_text(encoding="utf-8")))
        for name in TYPE.findall(text):
            types.setdefault(name, header)
        for name in FUNCTION.findall(text):
            functions.setdefault(name, header)
    return types, functions


def listed(xml_dir):
    index = ElementTree.parse(pathlib.Path(xml_dir) / "index.xml").getroot()
    types, functions = set(), set()
    for compound in index.iter("compound"):
        if compound.get("kind") in ("class", "struct"):
            types.add(compound.findtext("name").split("::")[-1])
        for member in compound.iter("member"):
            if member.get("kind") == "function":
                functions.add(member.findtext("name"))
    return types, functions


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    types, functions = declared(public_headers(sys.argv[2:]))
    listed_types, listed_functions = listed(sys.argv[1])
    missing = [f"  class {name} ({header})" for name, header in sorted(types.items())
               if name not in listed_types]
    missing += [f"  function {name} ({header})" for name, header in sorted(functions.items())
                if name not in listed_functions]
    if missing:
        print("\n".join(missing), file=sys.stderr)
        print(f"check_reference.py: {len(missing)} public name(s) missing from the API reference",
              file=sys.stderr)
        return 1
    print(f"check_reference.py: the API reference lists all {len(types)} classes and "
          f"{len(functions)} exported functions of the public headers")
    return 0


if __name__ == "__main__":
    sys.exit(main())

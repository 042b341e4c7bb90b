#!/usr/bin/python3
"""Checks that the documents show the examples as they are.

Every C++ and CMake code block of the given Markdown files must follow a marker that names the
file it comes from, and must equal that file or one marked region of it:

    <!-- example: docs/examples/first_window.cpp#game-loop -->
    ```cpp
    ...
    ```

A region runs between the lines holding [docs:NAME] and [docs-end:NAME] (in a comment of the
file's language); the marker lines are not part of it, and the region's common indentation is
removed. Paths are relative to the source root.

Usage: check_excerpts.py [--fix] SOURCE_ROOT FILE.md...
With --fix, each marked block is rewritten from its region instead.
"""
import re
import sys
from pathlib import Path

MARKER = re.compile(r"<!--\s*example:\s*(\S+?)(?:#(\S+))?\s*-->")
FENCE = re.compile(r"^```(\w*)\s*$")
CHECKED_LANGUAGES = {"cpp", "cmake"}


def dedent(lines):
    widths = [len(line) - len(line.lstrip(" ")) for line in lines if line.strip()]
    cut = min(widths, default=0)
    return [line[cut:] if line.strip() else "" for line in lines]


def region(path, name):
    """The lines of region `name` of `path` (the whole file without markers when name is None)."""
    lines = path.read_text(encoding="utf-8").splitlines()
    if name is None:
        return [line for line in lines if not re.search(r"\[docs(-end)?:[\w-]+\]", line)]
    begin = [i for i, line in enumerate(lines) if f"[docs:{name}]" in line]
    end = [i for i, line in enumerate(lines) if f"[docs-end:{name}]" in line]
    if len(begin) != 1 or len(end) != 1 or end[0] < begin[0]:
        raise ValueError(f"{path}: region {name} is not marked once with [docs:{name}] ... "
                         f"[docs-end:{name}]")
    return dedent(lines[begin[0] + 1:end[0]])


def blocks(markdown):
    """(line number, language, marker or None, lines) of each fenced block."""
    lines = markdown.read_text(encoding="utf-8").splitlines()
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        start = i
        j = i + 1
        while j < len(lines) and not lines[j].startswith("```"):
            j += 1
        previous = next((lines[k] for k in range(start - 1, -1, -1) if lines[k].strip()), "")
        marker = MARKER.search(previous)
        yield start + 1, fence.group(1), marker, lines[start + 1:j]
        i = j + 1


def main():
    args = sys.argv[1:]
    fix = bool(args) and args[0] == "--fix"
    if fix:
        args = args[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(args[0])
    faults = []
    shown = 0
    for name in args[1:]:
        markdown = root / name
        text = markdown.read_text(encoding="utf-8").splitlines()
        replacements = []
        for line, language, marker, body in blocks(markdown):
            where = f"{name}:{line}"
            if marker is None:
                if language in CHECKED_LANGUAGES:
                    faults.append(f"{where}: a {language} block that no example file holds "
                                  "(put it in docs/examples/ and mark it)")
                continue
            source = root / marker.group(1)
            try:
                expected = region(source, marker.group(2))
            except (OSError, ValueError) as error:
                faults.append(f"{where}: {error}")
                continue
            shown += 1
            if [l.rstrip() for l in body] == [l.rstrip() for l in expected]:
                continue
            if fix:
                replacements.append((line, len(body), expected))
            else:
                faults.append(f"{where}: differs from {marker.group(1)}"
                              + (f"#{marker.group(2)}" if marker.group(2) else "")
                              + "; the region reads:\n" + "\n".join(expected))
        for line, count, expected in reversed(replacements):
            text[line:line + count] = expected
        if replacements:
            markdown.write_text("\n".join(text) + "\n", encoding="utf-8")
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"check_excerpts: {shown} excerpts, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

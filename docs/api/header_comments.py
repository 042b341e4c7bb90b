#!/usr/bin/env python3
"""Doxygen's input filter for the public headers: their plain comments are their manual, so
they are read as documentation without being written twice.

- the comment block that opens a header (after #pragma once) documents the file;
- a comment on lines of its own documents what follows it;
- a comment after a member or enumerator (a line ending in ; or ,) documents that line.

A "::" that opens a word in a comment is text (an IPv6 address), not a request for a link.

Lines keep their numbers, so Doxygen's messages point into the header as written.
"""
import re
import sys

TRAILING = re.compile(r'^(?P<code>[^"/]*?[;,])\s+//(?!/)\s?(?P<text>.*)$')
# \file at the end of its line takes no name: the block documents the file it is in.
CLOSE_OPENING = " \\file */"
LEADING_SCOPE = re.compile(r'(?<![\w:])::(?=\w)')
OWN_LINE = re.compile(r'^(?P<indent>\s*)//(?!/)\s?(?P<text>.*)$')


def text(comment):
    return LEADING_SCOPE.sub(r"\\::", comment)


def filtered(lines):
    out = []
    opening = None  # None: before the opening block; True: in it; False: after it
    for line in lines:
        own = OWN_LINE.match(line)
        if opening is None and line.strip() and not line.startswith("#pragma"):
            opening = bool(own)
            if own:
                out.append(f"/** {text(own['text'])}")
                continue
        elif opening:
            if own:
                out.append(f" * {text(own['text'])}")
                continue
            out[-1] += CLOSE_OPENING
            opening = False
        if own:
            out.append(f"{own['indent']}/// {text(own['text'])}")
            continue
        trailing = TRAILING.match(line)
        if trailing:
            out.append(f"{trailing['code']} ///< {text(trailing['text'])}")
            continue
        out.append(line)
    if opening:
        out[-1] += CLOSE_OPENING
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as header:
        lines = header.read().split("\n")
    sys.stdout.write("\n".join(filtered(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

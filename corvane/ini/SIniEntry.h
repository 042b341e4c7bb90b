#pragma once
// One line of an INI document as its fields. A line is a section header when `section` is
// non-empty, a key line when `key` is non-empty, a comment line when only `comment` is
// non-empty, and a blank line when all four are empty (also a line that the grammar does not
// recognise: its text is kept by the document all the same); a line with both a section and a
// key counts as a header wherever headers are looked for.
//
// A document keeps its lines compactly and hands out entries as decoded copies
// (CIniDocument::Entry, CIniDocument::Entries).
#include <string>

struct SIniEntry {
    // 1 once a lookup found this line or a setter added it; 0 for every line read from a file.
    int used = 0;
    std::wstring section;
    std::wstring key;
    std::wstring value;
    // The text after the comment character, as it stood (not trimmed).
    std::wstring comment;

    bool operator==(const SIniEntry&) const = default;
};

#pragma once
// The line grammar of INI files: one line of text (without its line end) into the four fields
// of an entry. Internal to the INI code.
//
// The first comment character starts the comment, also inside a value; a "=" before it makes a
// key line (key and value trimmed); a "[" before the comment and before any "=" makes a header
// named by the text up to the line's first "]" (untrimmed). Anything else is a blank entry.
#include <string_view>

#include <corvane/ini/SIniEntry.h>

namespace corvane::ini {

// Fills the fields of `entry`, which must be empty (a blank entry), in place.
void ParseLineInto(std::wstring_view line, wchar_t commentChar, SIniEntry& entry);

// The entry's strings use `alloc`.
SIniEntry ParseLine(std::wstring_view line, wchar_t commentChar,
                    const SIniEntry::allocator_type& alloc = {});

}  // namespace corvane::ini

#pragma once
// The line grammar of INI files: where the section, key, value and comment of one line lie.
// Internal to the INI code.
//
// The first comment character starts the comment, also inside a value; a "=" before it makes a
// key line (key and value trimmed); a "[" before the comment and before any "=" makes a header
// named by the text up to the line's first "]" (untrimmed). Anything else is a blank entry.
#include <cstddef>
#include <string_view>

#include <corvane/ini/SIniEntry.h>

namespace corvane::ini {

// Positions in the units of one line (without its line end and its zero units); each field is
// the range [begin, end), empty when it is not there.
struct LineFields {
    std::size_t sectionBegin = 0, sectionEnd = 0;
    std::size_t keyBegin = 0, keyEnd = 0;
    std::size_t valueBegin = 0, valueEnd = 0;
    bool hasCommentChar = false;
    std::size_t commentBegin = 0, commentEnd = 0;  // after the comment character, to the end

    bool HasSection() const { return sectionEnd > sectionBegin; }
    bool HasKey() const { return keyEnd > keyBegin; }
    bool HasValue() const { return valueEnd > valueBegin; }
    bool HasComment() const { return commentEnd > commentBegin; }
};

// For wide text, and for ASCII bytes (the same characters, so the same fields).
LineFields SplitLine(std::wstring_view line, wchar_t commentChar);
LineFields SplitLine(std::string_view asciiLine, char commentChar);

// The entry of one line of wide text; `used` stays 0.
SIniEntry ParseLine(std::wstring_view line, wchar_t commentChar);

}  // namespace corvane::ini

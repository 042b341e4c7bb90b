#include <corvane/ini/internal/ini_grammar.h>

#include <corvane/ini/internal/ini_text.h>

namespace corvane::ini {
namespace {

template <typename Char>
bool IsSpaceUnit(Char unit) {
    return IsSpace(static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(unit)));
}

// [begin, end) without white space at either end.
template <typename Char>
void TrimRange(std::basic_string_view<Char> line, std::size_t& begin, std::size_t& end) {
    while (begin < end && IsSpaceUnit(line[begin])) ++begin;
    while (end > begin && IsSpaceUnit(line[end - 1])) --end;
}

template <typename Char>
LineFields Split(std::basic_string_view<Char> line, Char commentChar) {
    constexpr auto npos = std::basic_string_view<Char>::npos;
    LineFields fields;
    // No comment character puts the comment beyond any line: npos compares above every position.
    std::size_t c = line.find(commentChar);
    if (c != npos) {
        fields.hasCommentChar = true;
        fields.commentBegin = c + 1;
        fields.commentEnd = line.size();
    }

    std::size_t e = line.find(Char('='));
    if (e != npos && e < c) {
        fields.keyEnd = e;
        TrimRange(line, fields.keyBegin, fields.keyEnd);
        fields.valueBegin = e + 1;
        fields.valueEnd = c == npos ? line.size() : c;
        TrimRange(line, fields.valueBegin, fields.valueEnd);
    }

    std::size_t b = line.find(Char('['));
    if (b != npos && b < c && (e == npos || b < e)) {
        std::size_t close = line.find(Char(']'));
        if (close != npos && close > b) {
            fields.sectionBegin = b + 1;
            fields.sectionEnd = close;
        }
    }
    return fields;
}

}  // namespace

LineFields SplitLine(std::wstring_view line, wchar_t commentChar) {
    return Split(line, commentChar);
}

LineFields SplitLine(std::string_view asciiLine, char commentChar) {
    return Split(asciiLine, commentChar);
}

SIniEntry ParseLine(std::wstring_view line, wchar_t commentChar) {
    LineFields f = SplitLine(line, commentChar);
    SIniEntry entry;
    entry.section.assign(line.substr(f.sectionBegin, f.sectionEnd - f.sectionBegin));
    entry.key.assign(line.substr(f.keyBegin, f.keyEnd - f.keyBegin));
    entry.value.assign(line.substr(f.valueBegin, f.valueEnd - f.valueBegin));
    entry.comment.assign(line.substr(f.commentBegin, f.commentEnd - f.commentBegin));
    return entry;
}

}  // namespace corvane::ini

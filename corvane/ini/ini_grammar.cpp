#include <corvane/ini/internal/ini_grammar.h>

#include <corvane/ini/internal/ini_text.h>

namespace corvane::ini {

void ParseLineInto(std::wstring_view line, wchar_t commentChar, SIniEntry& entry) {
    constexpr auto npos = std::wstring_view::npos;
    // No comment character puts the comment beyond any line: npos compares above every position.
    std::size_t c = line.find(commentChar);
    if (c != npos) entry.comment.assign(line.substr(c + 1));

    std::size_t e = line.find(L'=');
    if (e != npos && e < c) {
        entry.key.assign(Trim(line.substr(0, e)));
        std::wstring_view rest = line.substr(e + 1);
        entry.value.assign(Trim(c == npos ? rest : rest.substr(0, c - e - 1)));
    }

    std::size_t b = line.find(L'[');
    if (b != npos && b < c && (e == npos || b < e)) {
        std::size_t close = line.find(L']');
        if (close != npos && close > b) entry.section.assign(line.substr(b + 1, close - b - 1));
    }
}

SIniEntry ParseLine(std::wstring_view line, wchar_t commentChar,
                    const SIniEntry::allocator_type& alloc) {
    SIniEntry entry(alloc);
    ParseLineInto(line, commentChar, entry);
    return entry;
}

}  // namespace corvane::ini

#pragma once
// The character rules of INI documents: what counts as white space, how names compare and hash,
// and how a value reads as a whole number. Internal to the INI code.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvane::ini {

// Tab, line feed, vertical tab, form feed, carriage return, space, U+00A0, and the spaces above
// U+00FF that the C library's wide character classes call spaces (U+1680, U+2000 to U+2006,
// U+2008 to U+200A, U+2028, U+2029, U+205F, U+3000). Fixed, not taken from the process locale,
// so that a file reads the same whatever locale a program runs in.
bool IsSpace(wchar_t c);

// `text` without white space at either end.
std::wstring_view Trim(std::wstring_view text);

// Names match when equal after A-Z become a-z; every other character must be identical.
bool NamesEqual(std::wstring_view a, std::wstring_view b);
// The same for a name given as ASCII bytes.
bool NamesEqual(std::string_view ascii, std::wstring_view b);

// A hash that is the same for every spelling NamesEqual treats as one, whether the name is
// given as wide text or as ASCII bytes (which stand for the same characters).
template <typename Char>
std::uint32_t HashName(std::basic_string_view<Char> name) {
    std::uint32_t hash = 2166136261u;
    for (Char unit : name) {
        auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(unit));
        if (c >= 'A' && c <= 'Z') c += 32;
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Reads a decimal number: leading white space, an optional sign, then decimal digits (ASCII and
// the decimal digits of the listed scripts, full-width ones included) up to the first other
// character. No digits give 0; values beyond the 32-bit range give the range's nearer end.
std::int32_t ParseInt(std::wstring_view text);

}  // namespace corvane::ini

#pragma once
// The character rules of INI documents: what counts as white space, how names compare, and how
// a value reads as a whole number. Internal to the INI code.
#include <cstdint>
#include <string>
#include <string_view>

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
// The form of a name that NamesEqual treats as the same for all spellings.
std::wstring FoldName(std::wstring_view name);

// Reads a decimal number: leading white space, an optional sign, then decimal digits (ASCII and
// the decimal digits of the listed scripts, full-width ones included) up to the first other
// character. No digits give 0; values beyond the 32-bit range give the range's nearer end.
std::int32_t ParseInt(std::wstring_view text);

}  // namespace corvane::ini

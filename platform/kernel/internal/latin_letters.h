#pragma once
// Internal: the Latin letters with diacritics from U+00C0 to U+017F, each as its base letter and
// its combining mark, for the best fit and the composition of WideCharToMultiByte
// (platform/kernel/code_page.h). Not installed.

namespace platform::detail {

// The plain letter that `c` is drawn on ('A' for U+00C0 and U+0100, 'O' for U+00D8), or 0: for
// characters outside the range and for those with no single plain letter (U+00C6 "Æ", U+00DF).
char BaseLetter(wchar_t c);

// The letter that `base` with the combining `mark` is (U+00C0 for 'A' and U+0300), or 0 when
// the range has none. Letters with a stroke ("Ø", "Ł") are made of no mark.
wchar_t ComposedLetter(wchar_t base, wchar_t mark);

// Whether `c` is a combining diacritical mark (U+0300 to U+036F).
bool IsCombiningMark(wchar_t c);

}  // namespace platform::detail

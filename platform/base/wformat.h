#pragma once
// printf for wide text with the original platform's meaning of the conversions, which glibc's
// vswprintf does not have: in a wide format %s and %c take wide text (wchar_t* / wchar_t),
// %hs and %S take narrow (UTF-8) text, %hc a narrow char. Supported: flags "-+ #0", widths and
// precisions (also "*"), size prefixes h, hh, l, ll, I64, z, and the conversions
// d i u o x X c C s S p e E f g G %. As on the original, "l" names a 32-bit LONG; 64-bit values
// take "ll" or "I64". A null string pointer prints "(null)"; an unknown conversion is copied.
#include <cstdarg>
#include <cstddef>
#include <string>

#include <platform/base/export.h>

namespace platform {

PLATFORM_API std::wstring FormatWideV(const wchar_t* format, std::va_list args);
PLATFORM_API std::wstring FormatWide(const wchar_t* format, ...);

// Formats into `buffer` of `count` characters, always terminated when count > 0. Returns the
// characters written without the terminator, or -1 when the text was cut to fit.
PLATFORM_API int FormatWideToBuffer(wchar_t* buffer, std::size_t count, const wchar_t* format,
                                    std::va_list args);

}  // namespace platform

#pragma once
// UTF-8, the narrow text of this platform (file names, the terminal, narrow printf arguments).
// Decoding is lenient: every byte that does not start a well-formed sequence becomes one
// U+FFFD and decoding goes on, so nothing after a bad byte is lost.
#include <cstddef>
#include <string>
#include <string_view>

#include <platform/base/export.h>

namespace platform {

// Appends one code point; a value that is not a Unicode scalar value appends U+FFFD.
PLATFORM_API void AppendUtf8(char32_t c, std::string& out);
PLATFORM_API std::string ToUtf8(std::wstring_view text);
PLATFORM_API std::wstring FromUtf8(std::string_view text);

// The length of the well-formed sequence at `p` (of `left` bytes), with its code point in `c`;
// 0 when the bytes there are not one (overlong forms and surrogates included).
PLATFORM_API std::size_t DecodeUtf8Sequence(const unsigned char* p, std::size_t left, char32_t& c);

}  // namespace platform

#pragma once
// UTF-16 where text leaves the process (files, the wire). Inside, text is wchar_t holding whole
// code points; these helpers are the one place that counts or produces UTF-16 units.
#include <cstddef>
#include <string>
#include <string_view>

#include <platform/base/export.h>

namespace platform {

inline constexpr wchar_t kReplacementChar = L'\xFFFD';

// Units that `text` takes in UTF-16: two for a code point above U+FFFF, one otherwise
// (a value that is not a code point counts as the one unit of U+FFFD that it encodes to).
PLATFORM_API std::size_t Utf16Units(std::wstring_view text);

// Code points outside Unicode and lone surrogate values encode as U+FFFD.
PLATFORM_API std::u16string ToUtf16(std::wstring_view text);
// Unpaired surrogates decode as U+FFFD.
PLATFORM_API std::wstring FromUtf16(std::u16string_view units);

// Appends `text` as UTF-16LE bytes.
PLATFORM_API void AppendUtf16LE(std::wstring_view text, std::string& bytes);
// Decodes UTF-16LE bytes; an odd last byte is ignored.
PLATFORM_API std::wstring DecodeUtf16LE(const void* data, std::size_t byteCount);

// A fixed field of `units` UTF-16LE units (units * 2 bytes), zero-terminated and zero-padded:
// writes as much of `text` as fits in units - 1, never splitting a surrogate pair.
// Returns the number of characters of `text` written.
PLATFORM_API std::size_t WriteUtf16LEField(std::wstring_view text, void* field, std::size_t units);
// Reads such a field up to its first zero unit or its end.
PLATFORM_API std::wstring ReadUtf16LEField(const void* field, std::size_t units);

// Copies at most `capacity - 1` characters of `text` into `buffer` and terminates it; nothing
// happens for a capacity of 0. Returns true when the whole text fitted.
PLATFORM_API bool CopyTruncated(wchar_t* buffer, std::size_t capacity, std::wstring_view text);

}  // namespace platform

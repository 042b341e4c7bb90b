#pragma once
// Internal: how the code pages here make characters of bytes, for the conversions of
// platform/kernel/code_page.h. Code pages are named by number (CP_ACP resolved). Not installed.
#include <cstddef>
#include <string_view>

#include <platform/base/types.h>

namespace platform::detail {

// Whether each character of the code page is one byte.
bool IsSingleByte(UINT codePage);
// Whether `byte` starts a character of two bytes in a double-byte code page (936, 949, 950,
// 932, 51949, 20932); never for the others.
bool IsLeadByte(UINT codePage, BYTE byte);
// How many bytes of `bytes`, text of the code page, are the whole characters that fit in
// `room` bytes: `room`, or less where a character would be cut.
std::size_t WholeCharacters(UINT codePage, std::string_view bytes, std::size_t room);

}  // namespace platform::detail

#pragma once
// File names cross between the wide text of the interfaces and the file system's bytes, which
// are UTF-8 on this platform. Bytes that are not UTF-8 (names made by other programs) decode to
// U+DC80 + byte and encode back to the same byte, so every name the system hands out can be
// given back to it unchanged.
#include <string>
#include <string_view>

#include <platform/base/export.h>

namespace platform {

PLATFORM_API std::string PathToBytes(std::wstring_view path);
PLATFORM_API std::wstring PathFromBytes(std::string_view bytes);

}  // namespace platform

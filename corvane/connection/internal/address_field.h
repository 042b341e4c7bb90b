#pragma once
// The 33-unit address fields of the server link: at most 32 UTF-16 units and a terminating zero.
#include <cstddef>
#include <string_view>

namespace corvane::connection {

// Copies as much of `text` as fits in `units` - 1 UTF-16 units into `field` and terminates it,
// never splitting a character. Returns true when the whole text fitted.
bool CopyAddressField(wchar_t* field, std::size_t units, std::wstring_view text);

}  // namespace corvane::connection

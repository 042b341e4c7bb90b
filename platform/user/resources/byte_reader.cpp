#include <platform/user/resources/internal/byte_reader.h>

#include <platform/base/utf16.h>

namespace platform {

std::wstring ByteReader::Utf16z() {
    std::u16string units;
    for (;;) {
        const WORD unit = U16();
        if (!ok_ || unit == 0) break;
        units.push_back(static_cast<char16_t>(unit));
    }
    return FromUtf16(units);
}

}  // namespace platform

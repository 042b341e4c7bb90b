#include <corvane/connection/internal/address_field.h>

#include <platform/base/utf16.h>

namespace corvane::connection {

bool CopyAddressField(wchar_t* field, std::size_t units, std::wstring_view text) {
    if (units == 0) return text.empty();
    std::size_t used = 0, count = 0;
    for (; count < text.size(); ++count) {
        // A character beyond U+FFFF takes two units on the original platform.
        const std::size_t width = platform::Utf16Units(text.substr(count, 1));
        if (used + width > units - 1) break;
        field[count] = text[count];
        used += width;
    }
    field[count] = L'\0';
    return count == text.size();
}

}  // namespace corvane::connection

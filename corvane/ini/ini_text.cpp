#include <corvane/ini/internal/ini_text.h>

#include <limits>

namespace corvane::ini {
namespace {

// First code points of the scripts whose ten decimal digits run 0 to 9 in order.
constexpr char32_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                    0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                    0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

int DigitValue(wchar_t w) {
    auto c = static_cast<char32_t>(w);
    for (char32_t zero : kDigitZeros) {
        if (c >= zero && c <= zero + 9) return static_cast<int>(c - zero);
        if (c < zero) break;  // the table is in ascending order
    }
    return -1;
}

wchar_t FoldChar(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
}

}  // namespace

bool IsSpace(wchar_t w) {
    auto c = static_cast<char32_t>(w);
    if (c <= 0xFF) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

std::wstring_view Trim(std::wstring_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool NamesEqual(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    }
    return true;
}

bool NamesEqual(std::string_view ascii, std::wstring_view b) {
    if (ascii.size() != b.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        if (FoldChar(static_cast<unsigned char>(ascii[i])) != FoldChar(b[i])) return false;
    }
    return true;
}

std::int32_t ParseInt(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // The magnitude is held one past the 32-bit range at most, which both ends saturate from.
    constexpr std::int64_t kLimit =
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i]);
        if (digit < 0) break;
        magnitude = magnitude * 10 + digit;
        if (magnitude > kLimit) magnitude = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(magnitude);
}

}  // namespace corvane::ini

#include <platform/base/utf16.h>

#include <cstring>
#include <cwchar>

namespace platform {
namespace {

bool IsScalar(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

template <typename Sink>
void EncodeUnits(std::wstring_view text, Sink&& sink) {
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c)) c = kReplacementChar;
        if (c < 0x10000) {
            sink(static_cast<char16_t>(c));
        } else {
            c -= 0x10000;
            sink(static_cast<char16_t>(0xD800 + (c >> 10)));
            sink(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
}

// Decodes units produced one at a time by `next(i)` for i in [0, count).
template <typename Next>
std::wstring DecodeUnits(std::size_t count, Next&& next) {
    std::wstring out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char16_t u = next(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            char16_t low = next(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(
                    static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        out.push_back(u >= 0xD800 && u <= 0xDFFF ? kReplacementChar : static_cast<wchar_t>(u));
    }
    return out;
}

char16_t LoadLE(const unsigned char* p) {
    return static_cast<char16_t>(p[0] | (p[1] << 8));
}

std::size_t UnitsOf(wchar_t w) {
    char32_t c = static_cast<char32_t>(w);
    return IsScalar(c) && c >= 0x10000 ? 2 : 1;
}

}  // namespace

std::size_t Utf16Units(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t w : text) n += UnitsOf(w);
    return n;
}

std::u16string ToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    EncodeUnits(text, [&](char16_t u) { out.push_back(u); });
    return out;
}

std::wstring FromUtf16(std::u16string_view units) {
    return DecodeUnits(units.size(), [&](std::size_t i) { return units[i]; });
}

void AppendUtf16LE(std::wstring_view text, std::string& bytes) {
    bytes.reserve(bytes.size() + text.size() * 2);
    EncodeUnits(text, [&](char16_t u) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    });
}

std::wstring DecodeUtf16LE(const void* data, std::size_t byteCount) {
    const auto* p = static_cast<const unsigned char*>(data);
    return DecodeUnits(byteCount / 2, [&](std::size_t i) { return LoadLE(p + 2 * i); });
}

std::size_t WriteUtf16LEField(std::wstring_view text, void* field, std::size_t units) {
    auto* p = static_cast<unsigned char*>(field);
    if (units == 0) return 0;
    std::memset(p, 0, units * 2);
    std::size_t used = 0, written = 0;
    for (wchar_t w : text) {
        std::size_t need = UnitsOf(w);
        if (used + need > units - 1) break;
        EncodeUnits(std::wstring_view(&w, 1), [&](char16_t u) {
            p[2 * used] = static_cast<unsigned char>(u & 0xFF);
            p[2 * used + 1] = static_cast<unsigned char>(u >> 8);
            ++used;
        });
        ++written;
    }
    return written;
}

std::wstring ReadUtf16LEField(const void* field, std::size_t units) {
    const auto* p = static_cast<const unsigned char*>(field);
    std::size_t n = 0;
    while (n < units && LoadLE(p + 2 * n) != 0) ++n;
    return DecodeUtf16LE(p, n * 2);
}

bool CopyTruncated(wchar_t* buffer, std::size_t capacity, std::wstring_view text) {
    if (capacity == 0 || buffer == nullptr) return text.empty();
    std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return n == text.size();
}

}  // namespace platform

#include <platform/kernel/internal/wide_path.h>

#include <platform/base/utf8.h>

namespace platform {
namespace {

constexpr char32_t kEscapeBase = 0xDC80;

}  // namespace

std::string PathToBytes(std::wstring_view path) {
    std::string out;
    out.reserve(path.size());
    for (wchar_t w : path) {
        char32_t c = static_cast<char32_t>(w);
        if (c >= kEscapeBase && c <= kEscapeBase + 0x7F) {
            out.push_back(static_cast<char>(c - kEscapeBase + 0x80));
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf8(0xFFFD, out);
        } else {
            AppendUtf8(c, out);
        }
    }
    return out;
}

std::wstring PathFromBytes(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        char32_t c = 0;
        std::size_t n = DecodeUtf8Sequence(p, left, c);
        if (n == 0) {
            out.push_back(static_cast<wchar_t>(kEscapeBase + (p[0] - 0x80)));
            n = 1;
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
        p += n;
        left -= n;
    }
    return out;
}

}  // namespace platform

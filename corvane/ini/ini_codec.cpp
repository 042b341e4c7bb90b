#include <corvane/ini/internal/ini_codec.h>

#include <cstring>

#include <platform/base/utf16.h>
#include <platform/kernel/code_page.h>

namespace corvane::ini {
namespace {

// Asked of the converter rather than assumed from the code page's number.
bool DecodesAsciiAsItself(platform::CodePageConverter& converter) {
    char ascii[128];
    for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
    std::wstring decoded;
    if (!converter.Decode(std::string_view(ascii, sizeof ascii), decoded)) return false;
    if (decoded.size() != sizeof ascii) return false;
    for (int i = 0; i < 128; ++i) {
        if (decoded[i] != static_cast<wchar_t>(i)) return false;
    }
    return true;
}

bool DecodeUtf16(std::string_view bytes, std::wstring& out) {
    bool clean = true;
    std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[2 * i]) |
               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = unit(i);
        if (u == 0) continue;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A zero unit between the halves of a pair is dropped before the pair is read.
            std::size_t next = i + 1;
            while (next < units && unit(next) == 0) ++next;
            char32_t low = next < units ? unit(next) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(
                    static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                i = next;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(platform::kReplacementChar);
            clean = false;
            continue;
        }
        out.push_back(static_cast<wchar_t>(u));
    }
    return clean;
}

}  // namespace

TextCodec::TextCodec(bool unicode) : m_unicode(unicode) {
    if (!unicode) {
        m_converter = std::make_unique<platform::CodePageConverter>(CP_ACP);
        m_asciiIsItself = DecodesAsciiAsItself(*m_converter);
    }
}

TextCodec::~TextCodec() = default;
TextCodec::TextCodec(TextCodec&&) noexcept = default;
TextCodec& TextCodec::operator=(TextCodec&&) noexcept = default;

bool TextCodec::Decode(std::string_view bytes, std::wstring& out) {
    if (m_unicode) return DecodeUtf16(bytes, out);
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        m_scratch.clear();
        for (char b : bytes) {
            if (b != '\0') m_scratch.push_back(b);
        }
        bytes = m_scratch;
    }
    return m_converter->Decode(bytes, out);
}

void TextCodec::Encode(std::wstring_view text, std::string& out) {
    if (m_unicode)
        platform::AppendUtf16LE(text, out);
    else
        m_converter->Encode(text, out);
}

}  // namespace corvane::ini

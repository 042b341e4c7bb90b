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

// UTF-16 text is kept unit for unit: a surrogate without its other half stays that unit (a
// wide character of its value), so that lookups see it and a save writes it back.
void DecodeUtf16(std::string_view bytes, std::wstring& out) {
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
        out.push_back(static_cast<wchar_t>(u));
    }
}

// The inverse: pairs for characters above U+FFFF, every other value as its one unit (a lone
// surrogate included). A value beyond Unicode, which no file gives, becomes U+FFFD.
void EncodeUtf16(std::wstring_view text, std::string& out) {
    out.reserve(out.size() + text.size() * 2);
    auto unit = [&out](char32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (wchar_t w : text) {
        auto c = static_cast<char32_t>(w);
        if (c > 0x10FFFF) c = platform::kReplacementChar;
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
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
    if (m_unicode) {
        DecodeUtf16(bytes, out);
        return true;
    }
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
        EncodeUtf16(text, out);
    else
        m_converter->Encode(text, out);
}

}  // namespace corvane::ini

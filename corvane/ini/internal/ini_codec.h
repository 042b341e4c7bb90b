#pragma once
// The encoding of one INI document: UTF-16 little-endian, or the ANSI code page of the thread
// that made the codec. Internal to the INI code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class CodePageConverter;
}

namespace corvane::ini {

class TextCodec {
public:
    // ANSI takes the calling thread's code page now; throws platform::CodePageError when it
    // cannot be converted.
    explicit TextCodec(bool unicode);
    ~TextCodec();
    TextCodec(TextCodec&&) noexcept;
    TextCodec& operator=(TextCodec&&) noexcept;

    bool Unicode() const { return m_unicode; }
    std::size_t UnitSize() const { return m_unicode ? 2 : 1; }
    // Whether the units of ASCII characters stand for themselves and never occur inside another
    // character, so that ASCII text needs no decoding and ";" or "=" can be found in raw text.
    // True for UTF-16 and for every ANSI code page known here.
    bool AsciiIsItself() const { return m_asciiIsItself; }

    // Appends the text of `bytes` (whole units; an odd last byte of UTF-16 is ignored) to `out`,
    // zero units dropped. UTF-16 is kept unit for unit, a lone surrogate as its own value, and
    // always decodes. ANSI answers false when some byte did not decode: it reads as U+FFFD.
    bool Decode(std::string_view bytes, std::wstring& out);
    // Appends `text` in this encoding (a lone surrogate as its unit in UTF-16); characters an
    // ANSI code page lacks become "?".
    void Encode(std::wstring_view text, std::string& out);
    // The unit at `index` (counted in units) of raw text.
    std::uint32_t UnitAt(std::string_view bytes, std::size_t index) const {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        return m_unicode ? byte(2 * index) | (byte(2 * index + 1) << 8) : byte(index);
    }

private:
    bool m_unicode;
    std::unique_ptr<platform::CodePageConverter> m_converter;
    bool m_asciiIsItself = true;
    std::string m_scratch;
};

}  // namespace corvane::ini

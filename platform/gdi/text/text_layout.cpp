#include <platform/gdi/text/internal/text_layout.h>

namespace platform::gdi {

TextLayout LayOutLine(RealizedFont& font, std::wstring_view text, const INT* dx) {
    font.Trim();  // before any glyph of this line is taken, so that all of them stay valid
    TextLayout out;
    out.glyphs.reserve(text.size());
    long long pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = font.GlyphFor(static_cast<char32_t>(text[i]));
        const long long advance = dx ? dx[i] : g.advance;
        out.glyphs.push_back(PlacedGlyph{&g, pen, advance});
        pen += advance;
    }
    out.width = pen;
    return out;
}

}  // namespace platform::gdi

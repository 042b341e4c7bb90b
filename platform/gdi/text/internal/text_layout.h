#pragma once
// One line of text laid out in a realized font: each character's glyph and pen position, in
// whole pixels from the line's start. Internal to GDI; GdiLock() held while a layout lives.
#include <platform/base/types.h>
#include <platform/gdi/text/internal/font_engine.h>

#include <string_view>
#include <vector>

namespace platform::gdi {

struct PlacedGlyph {
    const Glyph* glyph;
    long long x;        // the pen on the baseline
    long long advance;  // where the next character starts, relative to x
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // one per character
    long long width = 0;
};

// dx, when given, holds one advance per character in place of the glyphs' own.
TextLayout LayOutLine(RealizedFont& font, std::wstring_view text, const INT* dx = nullptr);

}  // namespace platform::gdi

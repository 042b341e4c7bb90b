#pragma once
// Painting laid-out text into a context's bitmap, through the same per-pixel encoding as every
// other GDI write, within the context's drawable area. Internal to GDI; GdiLock() held.
#include <platform/base/geometry.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/text/internal/text_layout.h>

namespace platform::gdi {

// Where a text call may draw: the bitmap, its area in bitmap coordinates (the context's
// drawable rectangle, narrowed to an optional logical clip), the context's origin and colours.
struct TextTarget {
    const Surface* surface = nullptr;
    RECT area{0, 0, 0, 0};
    POINT origin{0, 0};
    COLORREF text = 0;
    COLORREF background = 0;
    bool opaque = false;  // OPAQUE background mode
};
// False when the context has no bitmap.
bool MakeTextTarget(const DcObject& dc, const RECT* clip, TextTarget& out);

// Fills a logical rectangle (right and bottom exclusive) with a colour.
void FillLogical(const TextTarget& t, long long left, long long top, long long right,
                 long long bottom, COLORREF colour);

// Draws one line with its cell's top-left corner at logical (x, y): in OPAQUE mode the cell
// first, then the glyphs, then the font's underline and strike-out, and an underline below the
// character at `underlined` (-1: none).
void PaintLine(const TextTarget& t, const RealizedFont& font, const TextLayout& line, long long x,
               long long y, long long underlined = -1);

}  // namespace platform::gdi

#include <platform/gdi/objects/dc.h>
#include <platform/gdi/text/internal/text_paint.h>

#include <algorithm>

namespace platform::gdi {
namespace {

// The part of `a` inside [l, r) x [t, b); empty (at a's corner) when they do not meet.
RECT Narrow(const RECT& a, long long l, long long t, long long r, long long b) {
    const long long left = std::max<long long>(a.left, l), top = std::max<long long>(a.top, t);
    const long long right = std::min<long long>(a.right, r);
    const long long bottom = std::min<long long>(a.bottom, b);
    if (right <= left || bottom <= top) return RECT{a.left, a.top, a.left, a.top};
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(bottom)};
}

BYTE Mix(unsigned over, unsigned under, unsigned alpha) {
    return static_cast<BYTE>((over * alpha + under * (255 - alpha) + 127) / 255);
}

void PaintGlyph(const TextTarget& t, const Glyph& g, long long penX, long long baseline,
                std::uint32_t textRaw) {
    if (g.coverage.empty()) return;
    // The mask's rectangle in bitmap coordinates, cut to the area.
    const long long left = penX + g.left + t.origin.x;
    const long long top = baseline - g.top + t.origin.y;
    const RECT r = Narrow(t.area, left, top, left + g.width, top + g.height);
    const Surface& s = *t.surface;
    s.drawn.Add(r);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const std::uint8_t* mask = g.coverage.data() + (y - top) * g.width;
        for (LONG x = r.left; x < r.right; ++x) {
            const unsigned a = mask[x - left];
            if (a == 0) continue;
            if (a == 255) {
                PutRaw(s, x, y, textRaw);
                continue;
            }
            const COLORREF under = Decode(s.format, GetRaw(s, x, y));
            const COLORREF mixed = RGB(Mix(GetRValue(t.text), GetRValue(under), a),
                                       Mix(GetGValue(t.text), GetGValue(under), a),
                                       Mix(GetBValue(t.text), GetBValue(under), a));
            PutRaw(s, x, y, Encode(s.format, mixed));
        }
    }
}

}  // namespace

bool MakeTextTarget(const DcObject& dc, const RECT* clip, TextTarget& out) {
    BitmapObject* bitmap = DcBitmap(dc);
    if (!bitmap) return false;
    out.surface = &bitmap->surface;
    out.area = DrawableRect(dc, bitmap->surface);
    out.origin = dc.origin;
    if (clip) {
        out.area = Narrow(out.area, static_cast<long long>(clip->left) + dc.origin.x,
                          static_cast<long long>(clip->top) + dc.origin.y,
                          static_cast<long long>(clip->right) + dc.origin.x,
                          static_cast<long long>(clip->bottom) + dc.origin.y);
    }
    out.text = PlainColour(dc, dc.textColour);
    out.background = PlainColour(dc, dc.bkColour);
    out.opaque = dc.bkMode == OPAQUE;
    return true;
}

void FillLogical(const TextTarget& t, long long left, long long top, long long right,
                 long long bottom, COLORREF colour) {
    const RECT r = Narrow(t.area, left + t.origin.x, top + t.origin.y, right + t.origin.x,
                          bottom + t.origin.y);
    const std::uint32_t raw = Encode(t.surface->format, colour);
    t.surface->drawn.Add(r);
    for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) PutRaw(*t.surface, x, y, raw);
    }
}

void PaintLine(const TextTarget& t, const RealizedFont& font, const TextLayout& line, long long x,
               long long y, long long underlined) {
    const FontMetrics& m = font.Metrics();
    if (line.glyphs.empty()) return;
    if (t.opaque) FillLogical(t, x, y, x + line.width, y + m.height, t.background);
    const long long baseline = y + m.ascent;
    const std::uint32_t textRaw = Encode(t.surface->format, t.text);
    for (const PlacedGlyph& p : line.glyphs) PaintGlyph(t, *p.glyph, x + p.x, baseline, textRaw);

    // Lines one pixel thick per 14 of height, the underline just below the baseline.
    const long long thickness = std::max(1, m.height / 14);
    const long long underY = baseline + (m.descent >= 2 ? 1 : 0);
    if (font.Underline()) {
        FillLogical(t, x, underY, x + line.width, underY + thickness, t.text);
    }
    if (font.StrikeOut()) {
        const long long strikeY = baseline - m.ascent * 3 / 10;
        FillLogical(t, x, strikeY, x + line.width, strikeY + thickness, t.text);
    }
    if (underlined >= 0 && static_cast<std::size_t>(underlined) < line.glyphs.size()) {
        const PlacedGlyph& p = line.glyphs[static_cast<std::size_t>(underlined)];
        FillLogical(t, x + p.x, underY, x + p.x + p.advance, underY + thickness, t.text);
    }
}

}  // namespace platform::gdi

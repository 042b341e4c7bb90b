// DrawTextW: measuring, placement in the rectangle, prefixes, line breaks, clipping.
#include "text_fixture.h"

#include <string>

namespace text_test {
namespace {

struct FontCase {
    const wchar_t* face;
    int height;
};
const FontCase kFonts[] = {{L"宋体", 12}, {L"MS Sans Serif", -11}, {L"SimSun", -16}};

TEST(DrawText, CalcRectMeasuresLikeTheExtent) {
    Canvas c(4, 4);
    const wchar_t* texts[] = {L"确  定", L"Hello, world", L"连接服务器 127.0.0.1:80", L"W", L""};
    for (const FontCase& f : kFonts) {
        ScopedFont font(c.dc, f.height, f.face);
        for (const wchar_t* text : texts) {
            const SIZE size = Extent(c.dc, text);
            for (RECT r : {RECT{0, 0, 0, 0}, RECT{7, 9, 100, 50}}) {
                const RECT before = r;
                const int h =
                    DrawTextW(c.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
                EXPECT_EQ(r.right - r.left, size.cx) << f.face << " " << std::wstring(text).size();
                EXPECT_EQ(r.bottom - r.top, size.cy);
                EXPECT_EQ(h, size.cy);
                EXPECT_EQ(r.left, before.left);
                EXPECT_EQ(r.top, before.top);
            }
        }
        EXPECT_TRUE(c.Blank());  // measuring draws nothing
    }
}

// In OPAQUE mode the filled cell is exactly the text's measured box, so the box's position
// shows where DrawTextW put the text.
TEST(DrawText, AlignmentPlacesTheMeasuredBox) {
    Canvas c(200, 60);
    ScopedFont font(c.dc, 12, L"宋体");
    SetBkColor(c.dc, RGB(255, 0, 0));
    const wchar_t* text = L"确定 OK";
    const SIZE s = Extent(c.dc, text);
    auto floorHalf = [](long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    struct Case {
        RECT rect;
        UINT format;
        char h, v;  // l/c/r, t/c/b
    } cases[] = {
        {{0, 0, 200, 60}, DT_SINGLELINE | DT_CENTER, 'c', 't'},
        {{10, 5, 151, 40}, DT_SINGLELINE | DT_CENTER, 'c', 't'},
        {{30, 20, 40, 30}, DT_SINGLELINE | DT_CENTER | DT_NOCLIP, 'c', 't'},  // narrower
        {{10, 5, 150, 50}, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 'r', 'b'},
        {{10, 5, 150, 50}, DT_SINGLELINE | DT_LEFT | DT_VCENTER, 'l', 'c'},
        {{10, 5, 150, 50}, DT_SINGLELINE | DT_CENTER | DT_VCENTER, 'c', 'c'},
        {{10, 5, 150, 50}, DT_LEFT | DT_VCENTER, 'l', 't'},  // vertical needs one line
    };
    for (const Case& t : cases) {
        c.Clear(0xFFFFFF);
        RECT r = t.rect;
        const long w = r.right - r.left, h = r.bottom - r.top;
        const long x = t.h == 'l'   ? r.left
                       : t.h == 'r' ? r.right - s.cx
                                    : r.left + floorHalf(w - s.cx);
        const long y = t.v == 't'   ? r.top
                       : t.v == 'b' ? r.bottom - s.cy
                                    : r.top + floorHalf(h - s.cy);
        const int answer = DrawTextW(c.dc, text, -1, &r, t.format);
        const RECT ink = c.Ink();
        EXPECT_EQ(ink.left, x) << t.format << " " << t.rect.left;
        EXPECT_EQ(ink.right, x + s.cx);
        EXPECT_EQ(ink.top, y);
        EXPECT_EQ(ink.bottom, y + s.cy);
        const bool fromTop = (t.format & DT_SINGLELINE) && (t.format & (DT_VCENTER | DT_BOTTOM));
        EXPECT_EQ(answer, fromTop ? y + s.cy - r.top : s.cy);
    }
}

TEST(DrawText, BackgroundModes) {
    Canvas c(120, 30);
    ScopedFont font(c.dc, 12, L"宋体");
    const SIZE s = Extent(c.dc, L"背景 Mode");
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetTextColor(c.dc, RGB(0, 128, 0));
    RECT r{0, 0, 120, 30};
    for (int mode : {TRANSPARENT, OPAQUE}) {
        c.Clear(0xFFFFFF);
        SetBkMode(c.dc, mode);
        DrawTextW(c.dc, L"背景 Mode", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
        int text = 0, background = 0, other = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t p = c.At(x, y);
                const bool inCell = x < s.cx && y < s.cy;
                if (p == 0x008000) {
                    ++text;
                } else if (p == 0x0000FF) {
                    background += inCell ? 1 : 1000;  // never outside the cell
                } else if (p != 0xFFFFFF || (mode == OPAQUE && inCell)) {
                    ++other;
                }
            }
        }
        EXPECT_GT(text, 20) << mode;
        EXPECT_EQ(other, 0) << mode;
        if (mode == TRANSPARENT) {
            EXPECT_EQ(background, 0);
        }
        if (mode == OPAQUE) {
            EXPECT_EQ(background + text, s.cx * s.cy);
        }
    }
}

TEST(DrawText, PrefixesAndLineBreaks) {
    Canvas c(4, 4);
    ScopedFont font(c.dc, -11, L"MS Sans Serif");
    struct Case {
        const wchar_t* text;
        UINT format;
        const wchar_t* measuresLike;  // as one plain line
        int lines;
    } cases[] = {
        {L"&File", 0, L"File", 1},
        {L"&File", DT_NOPREFIX, L"&File", 1},
        {L"a&&b", 0, L"a&b", 1},
        {L"a&&b", DT_NOPREFIX, L"a&&b", 1},
        {L"end&", 0, L"end", 1},
        {L"ab\ncd", DT_SINGLELINE, L"ab cd", 1},
        {L"ab\r\ncd", DT_SINGLELINE, L"ab  cd", 1},
        {L"ab\r\ncdef\rg", 0, L"cdef", 3},
        {L"ab\n\ncd", 0, L"ab", 3},
    };
    for (const Case& t : cases) {
        RECT r{0, 0, 0, 0};
        const int h = DrawTextW(c.dc, t.text, -1, &r, t.format | DT_CALCRECT);
        const SIZE s = Extent(c.dc, t.measuresLike);
        EXPECT_EQ(r.right, s.cx) << std::wstring(t.text).size() << " " << t.format;
        EXPECT_EQ(h, s.cy * t.lines);
        EXPECT_EQ(r.bottom, s.cy * t.lines);
    }
}

TEST(DrawText, PrefixedCharacterIsUnderlinedNotDrawnAsAmpersand) {
    Canvas plain(80, 20), prefixed(80, 20), hidden(80, 20);
    for (Canvas* c : {&plain, &prefixed, &hidden}) SetBkMode(c->dc, TRANSPARENT);
    RECT r{0, 0, 80, 20};
    DrawTextW(plain.dc, L"File", -1, &r, DT_SINGLELINE);
    DrawTextW(prefixed.dc, L"&File", -1, &r, DT_SINGLELINE);
    DrawTextW(hidden.dc, L"&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    int added = 0, lost = 0, hiddenDiffers = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 80; ++x) {
            added += plain.At(x, y) != 0 && prefixed.At(x, y) == 0;
            lost += plain.At(x, y) == 0 && prefixed.At(x, y) != 0;
            hiddenDiffers += plain.At(x, y) != hidden.At(x, y);
        }
    }
    EXPECT_GT(added, 0);  // the underline under "F"
    EXPECT_EQ(lost, 0);   // the same glyphs at the same places: no "&" drawn
    EXPECT_EQ(hiddenDiffers, 0);
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
    Canvas c(100, 60);
    ScopedFont font(c.dc, -40, L"MS Sans Serif");
    SetBkMode(c.dc, TRANSPARENT);
    RECT box{30, 20, 50, 35};
    RECT r = box;
    DrawTextW(c.dc, L"WWW", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const RECT ink = c.Ink();
    EXPECT_GT(ink.right, ink.left);
    EXPECT_GE(ink.left, box.left);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.right, box.right);
    EXPECT_LE(ink.bottom, box.bottom);
    c.Clear(0xFFFFFF);
    DrawTextW(c.dc, L"WWW", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP);
    const RECT wide = c.Ink();
    EXPECT_LT(wide.left, box.left);
    EXPECT_GT(wide.right, box.right);
}

TEST(DrawText, EmptyTextDrawsNothing) {
    Canvas c(40, 20);
    SetBkColor(c.dc, RGB(255, 0, 0));  // OPAQUE: would show any fill
    const SIZE s = Extent(c.dc, L"");
    EXPECT_EQ(s.cx, 0);
    RECT r{0, 0, 40, 20};
    EXPECT_EQ(DrawTextW(c.dc, L"", -1, &r, DT_SINGLELINE | DT_CENTER), s.cy);
    EXPECT_EQ(DrawTextW(c.dc, L"ignored", 0, &r, DT_SINGLELINE), s.cy);
    EXPECT_TRUE(TextOutW(c.dc, 0, 0, L"", 0));
    EXPECT_TRUE(c.Blank());
    EXPECT_EQ(DrawTextW(c.dc, nullptr, -1, &r, 0), 0);
    EXPECT_EQ(DrawTextW(c.dc, L"x", -1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, L"x", -1, &r, 0), 0);
}

}  // namespace
}  // namespace text_test

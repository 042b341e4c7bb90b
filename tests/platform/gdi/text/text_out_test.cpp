// TextOutW / ExtTextOutW: every bitmap depth, clipping, characters no face has, fallback faces.
#include "text_fixture.h"

#include <platform/gdi/testing.h>

#include <climits>
#include <set>
#include <utility>

namespace text_test {
namespace {

using Mask = std::set<std::pair<int, int>>;

struct FaceCase {
    const wchar_t* face;
    int height;
};

// Where pixels of `colour` are, read through GetPixel.
Mask PixelsOf(HDC dc, int w, int h, COLORREF colour) {
    Mask m;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (GetPixel(dc, x, y) == colour) m.emplace(x, y);
        }
    }
    return m;
}

// A DIB section of any depth: index 0 white, 1 red, the rest black.
HBITMAP MakeDib(int bpp, int w, int h) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bpp);
    info.header.biCompression = BI_RGB;
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    info.colours[1] = RGBQUAD{0, 0, 255, 0};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
    if (b && bpp > 8) std::memset(bits, 0xFF, static_cast<size_t>(((w * bpp + 31) / 32) * 4) * h);
    return b;
}

TEST(TextOut, TextColourOnEveryDepth) {
    const int w = 60, h = 20;
    const wchar_t* text = L"宋体 Ag";
    Mask reference;
    {
        Canvas c(w, h);
        ScopedFont font(c.dc, 12, L"宋体");
        SetTextColor(c.dc, RGB(255, 0, 0));
        SetBkMode(c.dc, TRANSPARENT);
        ASSERT_TRUE(TextOutW(c.dc, 2, 3, text, 5));
        reference = PixelsOf(c.dc, w, h, RGB(255, 0, 0));
        ASSERT_GT(reference.size(), 30u);
    }
    struct Case {
        const char* name;
        HBITMAP bitmap;
        COLORREF colour;  // the text colour, one the bitmap holds
    } cases[] = {
        {"1-bit DIB", MakeDib(1, w, h), RGB(255, 0, 0)},  // red holds only in 8 colours: nearest
        {"4-bit DIB", MakeDib(4, w, h), RGB(255, 0, 0)},
        {"8-bit DIB", MakeDib(8, w, h), RGB(255, 0, 0)},
        {"16-bit DIB", MakeDib(16, w, h), RGB(255, 0, 0)},
        {"24-bit DIB", MakeDib(24, w, h), RGB(255, 0, 0)},
        {"32-bit DIB", MakeDib(32, w, h), RGB(255, 0, 0)},
        {"monochrome bitmap", CreateBitmap(w, h, 1, 1, nullptr), RGB(0, 0, 0)},
    };
    for (const Case& t : cases) {
        ASSERT_NE(t.bitmap, nullptr) << t.name;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, t.bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ScopedFont font(dc, 12, L"宋体");
        SetTextColor(dc, t.colour);
        SetBkMode(dc, TRANSPARENT);
        ASSERT_TRUE(TextOutW(dc, 2, 3, text, 5)) << t.name;
        // The 1-bit DIB's table is white and red: red text lands on its red entry.
        EXPECT_EQ(PixelsOf(dc, w, h, t.colour), reference) << t.name;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(t.bitmap);
    }
}

TEST(TextOut, NothingIsDrawnOutsideTheClip) {
    Canvas c(64, 48);
    const RECT clip{10, 8, 40, 30};
    ASSERT_EQ(IntersectClipRect(c.dc, clip.left, clip.top, clip.right, clip.bottom), SIMPLEREGION);
    SetBkColor(c.dc, RGB(0, 0, 255));  // OPAQUE cells must be clipped too
    struct Case {
        int height, x, y;
    } cases[] = {
        {12, 0, 0},        {12, 30, 25},      {-60, -20, -20},        {12, -5, 40},
        {-200, 5, 5},      {12, INT_MIN, 10}, {12, INT_MAX - 10, 10}, {12, 10, INT_MIN},
        {12, 10, INT_MAX},
    };
    for (const Case& t : cases) {
        ScopedFont font(c.dc, t.height, L"宋体");
        EXPECT_TRUE(TextOutW(c.dc, t.x, t.y, L"字字字WWW", 6));
        RECT rect{0, 0, 64, 48};
        if (t.x <= INT_MAX - 50 && t.y <= INT_MAX - 50) rect = RECT{t.x, t.y, t.x + 50, t.y + 50};
        EXPECT_TRUE(ExtTextOutW(c.dc, t.x, t.y, ETO_OPAQUE, &rect, L"W", 1, nullptr));
    }
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const bool inside =
                x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!inside) {
                ASSERT_EQ(c.At(x, y), 0xFFFFFFu) << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(c.Blank());
}

TEST(TextOut, ExtTextOutOptions) {
    Canvas c(60, 30);
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetBkMode(c.dc, TRANSPARENT);
    const RECT box{5, 5, 25, 20};
    // ETO_OPAQUE fills the rectangle with the background colour, with or without text.
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr));
    const RECT ink = c.Ink();
    EXPECT_EQ(ink.left, box.left);
    EXPECT_EQ(ink.top, box.top);
    EXPECT_EQ(ink.right, box.right);
    EXPECT_EQ(ink.bottom, box.bottom);
    // ETO_CLIPPED keeps the text inside the rectangle.
    c.Clear(0xFFFFFF);
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_CLIPPED, &box, L"WWWWWW", 6, nullptr));
    const RECT clipped = c.Ink();
    EXPECT_GE(clipped.left, box.left);
    EXPECT_LE(clipped.right, box.right);
    EXPECT_GT(clipped.right, clipped.left);
    // dx replaces the advances: each character 10 pixels on.
    c.Clear(0xFFFFFF);
    const INT dx[] = {10, 10};
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, 0, nullptr, L"||", 2, dx));
    Canvas one(60, 30);
    SetBkMode(one.dc, TRANSPARENT);
    TextOutW(one.dc, 0, 0, L"|", 1);
    const RECT bar = one.Ink(), pair = c.Ink();
    EXPECT_EQ(pair.left, bar.left);
    EXPECT_EQ(pair.right, bar.right + 10);
    EXPECT_FALSE(ExtTextOutW(c.dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
    EXPECT_FALSE(TextOutW(c.dc, 0, 0, L"abc", -1));
}

// Characters that no installed face covers draw the face's missing-glyph box, one per character.
TEST(TextOut, UncoveredCharactersDrawTheMissingGlyphBox) {
    const wchar_t one[] = {static_cast<wchar_t>(0x10FFFD), 0};
    const wchar_t three[] = {static_cast<wchar_t>(0x10FFFD), static_cast<wchar_t>(0x10FFFD),
                             static_cast<wchar_t>(0x10FFFD), 0};
    const wchar_t odd[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                           static_cast<wchar_t>(0x7FFFFFFF), 0};
    for (const FaceCase& f : {FaceCase{L"宋体", 12}, FaceCase{L"MS Sans Serif", -11}}) {
        Canvas c(80, 20);
        ScopedFont font(c.dc, f.height, f.face);
        SetBkMode(c.dc, TRANSPARENT);
        const SIZE s1 = Extent(c.dc, one), s3 = Extent(c.dc, three);
        EXPECT_GT(s1.cx, 0);
        EXPECT_EQ(s3.cx, 3 * s1.cx);
        ASSERT_TRUE(TextOutW(c.dc, 0, 0, three, 3));
        const RECT ink = c.Ink();
        EXPECT_GT(ink.bottom - ink.top, 3);
        EXPECT_GT(ink.right - ink.left, 2 * s1.cx);
        EXPECT_TRUE(TextOutW(c.dc, 0, 0, odd, 3));
    }
}

// A face without CJK characters draws them from the Song face, sized for the same logical
// height, so that they look the same in every face: from its strikes at the dialogs' sizes.
TEST(TextOut, MissingCharactersComeFromTheSongFace) {
    for (int height : {-11, -12, -13, -16, 11, 12, 13, 16, 20}) {
        for (const wchar_t* character : {L"确", L"王", L"："}) {
            SCOPED_TRACE(testing::Message() << "height " << height << " " << character);
            Canvas sans(40, 30), song(40, 30);
            ScopedFont a(sans.dc, height, L"MS Sans Serif");
            ScopedFont b(song.dc, height, L"宋体");
            EXPECT_EQ(Extent(sans.dc, character).cx, Extent(song.dc, character).cx);
            SetBkMode(sans.dc, TRANSPARENT);
            SetBkMode(song.dc, TRANSPARENT);
            TextOutW(sans.dc, 0, 5, character, 1);
            TextOutW(song.dc, 0, 5, character, 1);
            // The same glyph, on baselines that may differ (and may stand above the cell).
            const RECT i1 = sans.Ink(), i2 = song.Ink();
            ASSERT_GT(i1.right, i1.left);
            ASSERT_EQ(i1.right - i1.left, i2.right - i2.left);
            ASSERT_EQ(i1.bottom - i1.top, i2.bottom - i2.top);
            for (int y = 0; y < i1.bottom - i1.top; ++y) {
                for (int x = 0; x < i1.right - i1.left; ++x) {
                    ASSERT_EQ(sans.At(i1.left + x, i1.top + y), song.At(i2.left + x, i2.top + y));
                }
            }
        }
    }
}

TEST(TextOut, QualityChoosesOneBitOrGreyGlyphs) {
    for (int quality : {DEFAULT_QUALITY, ANTIALIASED_QUALITY}) {
        Canvas c(80, 30);
        ScopedFont font(c.dc, -18, L"MS Sans Serif", quality);
        SetBkMode(c.dc, TRANSPARENT);
        TextOutW(c.dc, 0, 0, L"Sag", 3);
        int grey = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) grey += c.At(x, y) != 0 && c.At(x, y) != 0xFFFFFF;
        }
        if (quality == DEFAULT_QUALITY) {
            EXPECT_EQ(grey, 0);
        }
        if (quality == ANTIALIASED_QUALITY) {
            EXPECT_GT(grey, 0);
        }
    }
}

}  // namespace
}  // namespace text_test

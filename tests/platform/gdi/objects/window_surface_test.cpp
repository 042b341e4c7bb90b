// Window surfaces: contexts that share one surface, resizing in place, and the bounds of what
// each kind of drawing wrote.
#include <tests/platform/gdi/gdi_fixture.h>

#include <functional>

#include <platform/gdi/objects/internal/window_surface.h>

namespace gdi_test {
namespace {

using platform::gdi::CreateWindowSurface;
using platform::gdi::CreateWindowSurfaceDC;
using platform::gdi::TakeDrawnBounds;

// Tests drawing contexts opened on a window surface and the record of which pixels were written to
// it. The first test keeps two contexts on one surface, so pixels drawn through either are read
// back through the other, before and after a resize under both. The second draws, then calls
// TakeDrawnBounds, which hands over the gathered rectangle and empties it, so each case starts
// clean because the one before was taken. SameRect and Text compare and print those rectangles.
// Contexts are deleted before their surface, which refuses deletion while they are out.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
}

void FillWith(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

TEST_F(GdiTest, AWindowSurfaceTakesAnyNumberOfContextsAtOnce) {
    HBITMAP surface = CreateWindowSurface(40, 30);
    ASSERT_NE(surface, nullptr);
    HDC held = CreateWindowSurfaceDC(surface);
    HDC nested = CreateWindowSurfaceDC(surface);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(GetObjectType(held), static_cast<DWORD>(OBJ_DC));
    // The right edge is exclusive, so this covers columns 0 to 9 and the next fill 10 to 19; the
    // samples at 5 and 15 each belong to one context alone.
    FillWith(held, RECT{0, 0, 10, 10}, RGB(200, 0, 0));
    FillWith(nested, RECT{10, 0, 20, 10}, RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(nested, 5, 5), RGB(200, 0, 0));  // each sees what the other drew
    EXPECT_EQ(GetPixel(held, 15, 5), RGB(0, 200, 0));

    // A window's context draws into its window: no bitmap can be selected into it, and its
    // surface into no memory context while it is out.
    HBITMAP other = CreateCompatibleBitmap(nullptr, 4, 4);
    EXPECT_EQ(SelectObject(held, other), nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(memory, surface), nullptr);
    // Refused while held and nested are out; the same call succeeds at the end, after both are
    // deleted.
    EXPECT_FALSE(DeleteObject(surface));
    DeleteDC(memory);
    DeleteObject(other);

    // In place: both contexts draw on the new pixels, what was there stays.
    ASSERT_TRUE(platform::gdi::ResizeWindowSurface(surface, 60, 20));
    EXPECT_EQ(GetPixel(held, 5, 5), RGB(200, 0, 0));
    // Going from 40x30 to 60x20 grows one side and cuts the other: column 50 is new and reads
    // black.
    EXPECT_EQ(GetPixel(held, 50, 5), RGB(0, 0, 0));
    // Row 25 was inside the 30 rows and is now past the 20 left, so there is no pixel to read.
    EXPECT_EQ(GetPixel(held, 5, 25), CLR_INVALID);
    FillWith(nested, RECT{50, 0, 60, 10}, RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(held, 55, 5), RGB(0, 0, 200));
    // A zero width is refused and must leave the surface as it was, with the blue pixel still
    // readable.
    EXPECT_FALSE(platform::gdi::ResizeWindowSurface(surface, 0, 20));
    EXPECT_EQ(GetPixel(held, 55, 5), RGB(0, 0, 200));

    EXPECT_TRUE(DeleteDC(held));
    EXPECT_TRUE(DeleteDC(nested));
    EXPECT_TRUE(DeleteObject(surface));
}

TEST_F(GdiTest, DrawingIntoAWindowSurfaceLeavesItsBounds) {
    struct Case {
        const char* name;
        std::function<void(HDC dc, HDC sprite)> draw;
        RECT bounds;  // empty: nothing drawn
    };
    // Bounds are expected after clipping: the 8x8 copy at 60, 45 would reach 68, 53, but the 64x48
    // surface ends it at 64, 48.
    const Case cases[] = {
        {"PatBlt", [](HDC dc, HDC) { PatBlt(dc, 10, 12, 5, 6, BLACKNESS); }, {10, 12, 15, 18}},
        {"FillRect",
         [](HDC dc, HDC) {
             FillWith(dc, RECT{1, 2, 3, 4}, RGB(1, 2, 3));
         },
         {1, 2, 3, 4}},
        {"a sprite's copy",
         [](HDC dc, HDC sprite) { BitBlt(dc, 20, 5, 8, 8, sprite, 0, 0, SRCCOPY); },
         {20, 5, 28, 13}},
        {"a copy over the edge",
         [](HDC dc, HDC sprite) { BitBlt(dc, 60, 45, 8, 8, sprite, 0, 0, SRCCOPY); },
         {60, 45, 64, 48}},
        {"a stretch",
         [](HDC dc, HDC sprite) { StretchBlt(dc, 0, 0, 16, 4, sprite, 0, 0, 8, 8, SRCCOPY); },
         {0, 0, 16, 4}},
        {"a keyed copy",
         [](HDC dc, HDC sprite) { TransparentBlt(dc, 3, 3, 8, 8, sprite, 0, 0, 8, 8, 0); },
         {3, 3, 11, 11}},
        {"SetPixel", [](HDC dc, HDC) { SetPixel(dc, 7, 9, RGB(9, 9, 9)); }, {7, 9, 8, 10}},
        {"inside a clip",
         [](HDC dc, HDC) {
             IntersectClipRect(dc, 30, 30, 40, 35);
             PatBlt(dc, 0, 0, 64, 48, WHITENESS);
             // All cases share one context, so the clip must go before the next case draws.
             SelectClipRgn(dc, nullptr);
         },
         {30, 30, 40, 35}},
        {"outside the surface", [](HDC dc, HDC) { PatBlt(dc, 70, 0, 5, 5, BLACKNESS); }, {}},
        {"a read", [](HDC dc, HDC) { (void)GetPixel(dc, 1, 1); }, {}},
    };
    HBITMAP surface = CreateWindowSurface(64, 48);
    HDC dc = CreateWindowSurfaceDC(surface);
    Canvas sprite(CreateCompatibleBitmap(nullptr, 8, 8));
    RECT bounds;
    EXPECT_FALSE(TakeDrawnBounds(surface, bounds));  // a fresh surface: nothing drawn yet
    for (const Case& c : cases) {
        c.draw(dc, sprite.dc);
        const bool drawn = TakeDrawnBounds(surface, bounds);
        // An empty rectangle in the table has right equal to left, so the test then expects false
        // and leaves bounds unread.
        EXPECT_EQ(drawn, c.bounds.right > c.bounds.left) << c.name;
        if (drawn) {
            EXPECT_TRUE(SameRect(bounds, c.bounds)) << c.name << ": " << Text(bounds);
        }
        EXPECT_FALSE(TakeDrawnBounds(surface, bounds)) << c.name << ": taken once";
    }

    // Text writes somewhere inside the cell it was drawn at.
    SIZE extent{};
    // The height depends on the font in the context, so the lower limit is measured instead of
    // fixed.
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"Hi", 2, &extent));
    TextOutW(dc, 4, 6, L"Hi", 2);
    ASSERT_TRUE(TakeDrawnBounds(surface, bounds));
    EXPECT_GE(bounds.left, 4);
    EXPECT_GE(bounds.top, 6);
    EXPECT_LE(bounds.bottom, 6 + extent.cy);

    // Two drawings gather into their bounding box; a plain bitmap gathers nothing.
    PatBlt(dc, 1, 1, 2, 2, BLACKNESS);
    // Nothing is taken between the two: {1, 1, 3, 3} and {50, 40, 52, 42} join into {1, 1, 52,
    // 42}, including the untouched pixels between them.
    PatBlt(dc, 50, 40, 2, 2, BLACKNESS);
    ASSERT_TRUE(TakeDrawnBounds(surface, bounds));
    EXPECT_TRUE(SameRect(bounds, RECT{1, 1, 52, 42})) << Text(bounds);
    PatBlt(sprite.dc, 0, 0, 8, 8, WHITENESS);
    EXPECT_FALSE(TakeDrawnBounds(sprite.bitmap, bounds));

    DeleteDC(dc);
    DeleteObject(surface);
}

}  // namespace
}  // namespace gdi_test

// Clip regions and RectVisible, and blits with hostile coordinates staying inside both bitmaps
// (the sanitizer build proves nothing outside is touched).
#include <tests/platform/gdi/gdi_fixture.h>

#include <climits>

namespace gdi_test {
namespace {

TEST_F(GdiTest, RectVisibleAgainstTheClipBox) {
    void* bits;
    Canvas c(MakeDib(32, 100, 100, &bits));
    ASSERT_EQ(IntersectClipRect(c.dc, 10, 10, 50, 40), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 40);
    struct Case {
        RECT r;
        BOOL visible;
    } cases[] = {
        {{20, 20, 30, 30}, TRUE},   // inside
        {{0, 0, 11, 11}, TRUE},     // overlaps one pixel
        {{50, 10, 60, 40}, FALSE},  // touches the exclusive right edge
        {{10, 40, 50, 60}, FALSE},  // touches the exclusive bottom edge
        {{0, 0, 10, 10}, FALSE},    // ends where the box starts
        {{60, 60, 70, 70}, FALSE},  // outside
        {{30, 30, 20, 20}, TRUE},   // corners given backwards
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, TRUE},
        {{20, 20, 20, 20}, FALSE},  // no width and no height, inside the box
        {{20, 20, 40, 20}, FALSE},  // no height
        {{20, 20, 20, 40}, FALSE},  // no width
        {{40, 20, 20, 20}, FALSE},  // no height, corners given backwards
    };
    for (const Case& t : cases) {
        EXPECT_EQ(RectVisible(c.dc, &t.r), t.visible)
            << t.r.left << "," << t.r.top << "," << t.r.right << "," << t.r.bottom;
    }
}

TEST_F(GdiTest, GetClipRgnGivesTheClipTheCallerMade) {
    void* bits;
    Canvas c(MakeDib(32, 100, 50, &bits));
    HRGN region = CreateRectRgn(1, 2, 3, 4);
    RECT box;
    EXPECT_EQ(GetClipRgn(c.dc, region), 0);  // none yet: the region stays as it was
    GetRgnBox(region, &box);
    EXPECT_EQ(box.right, 3);

    struct Case {
        const char* what;
        RECT clip;
        RECT box;
    } cases[] = {
        {"inside", {10, 10, 50, 30}, {10, 10, 50, 30}},
        {"empty", {20, 20, 20, 40}, {0, 0, 0, 0}},  // a clip that shows nothing is still one
    };
    for (const Case& t : cases) {
        SelectClipRgn(c.dc, nullptr);
        IntersectClipRect(c.dc, t.clip.left, t.clip.top, t.clip.right, t.clip.bottom);
        EXPECT_EQ(GetClipRgn(c.dc, region), 1) << t.what;
        GetRgnBox(region, &box);
        EXPECT_TRUE(box.left == t.box.left && box.top == t.box.top && box.right == t.box.right &&
                    box.bottom == t.box.bottom)
            << t.what << ": " << box.left << "," << box.top << "," << box.right << ","
            << box.bottom;
    }
    EXPECT_EQ(GetClipRgn(c.dc, nullptr), -1);
    EXPECT_EQ(GetClipRgn(nullptr, region), -1);
    DeleteObject(region);
}

TEST_F(GdiTest, ClipRegionsLimitDrawing) {
    void* bits;
    Canvas c(MakeDib(32, 8, 8, &bits));
    HRGN region = CreateRectRgn(2, 2, 4, 4);
    EXPECT_EQ(SelectClipRgn(c.dc, region), SIMPLEREGION);
    DeleteObject(region);  // the context keeps its own copy
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 8, 8, WHITENESS));
    EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(c.At(4, 4), CLR_INVALID);  // GetPixel honours the clip as well
    EXPECT_EQ(SetPixel(c.dc, 5, 5, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(IntersectClipRect(c.dc, 3, 3, 10, 10), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(c.dc, 7, 7, 9, 9), NULLREGION);
    EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(c.At(7, 7), RGB(0, 0, 0));
    EXPECT_EQ(static_cast<const uint32_t*>(bits)[0], 0u);  // untouched outside the old clip
}

// The clip rectangle is kept as given, not cut to the bitmap selected when it was set: a larger
// bitmap selected afterwards is drawn up to the rectangle.
TEST_F(GdiTest, IntersectClipRectOutlivesASmallerBitmap) {
    for (int bpp : {32, 16, 8}) {
        for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
            platform::SetBlitPathForTesting(path);
            SCOPED_TRACE(::testing::Message()
                         << bpp << " bits, "
                         << (path == platform::BlitPath::kFast ? "fast" : "reference"));
            HDC dc = CreateCompatibleDC(nullptr);
            void* bits;
            HBITMAP small = MakeDib(bpp, 4, 4, &bits);
            HBITMAP large = MakeDib(bpp, 8, 8, &bits);
            HGDIOBJ stock = SelectObject(dc, small);
            EXPECT_EQ(IntersectClipRect(dc, 0, 0, 7, 8), SIMPLEREGION);
            SelectObject(dc, large);
            RECT box;
            EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
            EXPECT_EQ(box.right, 7);
            EXPECT_EQ(box.bottom, 8);
            const COLORREF white = GetNearestColor(dc, RGB(255, 255, 255));
            const RECT all{0, 0, 8, 8};
            EXPECT_TRUE(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 7; ++x) ASSERT_EQ(GetPixel(dc, x, y), white) << x << "," << y;
            SelectClipRgn(dc, nullptr);
            EXPECT_NE(GetPixel(dc, 7, 0), white);  // outside the rectangle
            SelectObject(dc, stock);
            DeleteDC(dc);
            DeleteObject(small);
            DeleteObject(large);
        }
    }
}

TEST_F(GdiTest, HostileCoordinatesNeverLeaveTheBitmaps) {
    struct Case {
        int x, y, w, h, sx, sy, sw, sh;
    } cases[] = {
        {-5, -5, 10, 10, 0, 0, 10, 10},
        {30, 30, 10, 10, 0, 0, 10, 10},
        {0, 0, 10, 10, -5, -5, 10, 10},
        {0, 0, 10, 10, 30, 30, 10, 10},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {0, 0, INT_MIN, INT_MIN, 0, 0, 16, 16},
        {0, 0, 16, 16, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
        {15, 15, -INT_MAX, -INT_MAX, 0, 0, 3, 3},
        {0, 0, 3, 3, 15, 15, -INT_MAX, 1},
        {-1, -1, 1 << 30, 1 << 30, -1, -1, 7, 7},
    };
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
            platform::SetBlitPathForTesting(path);
            void* bits;
            Canvas dst(MakeDib(bpp, 16, 16, &bits));
            Canvas src(MakeDib(32, 16, 16, &bits));
            for (const Case& t : cases) {
                BitBlt(dst.dc, t.x, t.y, t.w, t.h, src.dc, t.sx, t.sy, SRCINVERT);
                for (int mode : {BLACKONWHITE, COLORONCOLOR}) {
                    SetStretchBltMode(dst.dc, mode);
                    StretchBlt(dst.dc, t.x, t.y, t.w, t.h, src.dc, t.sx, t.sy, t.sw, t.sh, SRCCOPY);
                }
                TransparentBlt(dst.dc, t.x, t.y, t.w, t.h, src.dc, t.sx, t.sy, t.sw, t.sh, 0);
                PatBlt(dst.dc, t.x, t.y, t.w, t.h, DSTINVERT);
            }
        }
    }
    SUCCEED();  // what this shows is that nothing above read or wrote out of bounds
}

TEST_F(GdiTest, PartlyOutsideSourceLeavesTheRestOfTheDestination) {
    void* bits;
    Canvas src(MakeDib(32, 4, 4, &bits));
    PatBlt(src.dc, 0, 0, 4, 4, WHITENESS);
    Canvas dst(MakeDib(32, 4, 4, &bits));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(dst.At(2, 2), RGB(0, 0, 0));
}

}  // namespace
}  // namespace gdi_test

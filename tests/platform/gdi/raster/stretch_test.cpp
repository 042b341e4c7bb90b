// StretchBlt in each stretch mode, growing, shrinking and mirroring; TransparentBlt keying.
#include <tests/platform/gdi/gdi_fixture.h>

#include <vector>

namespace gdi_test {
namespace {

// A 4x1 row of colours in a 32-bit DIB.
std::unique_ptr<Canvas> Row32(std::initializer_list<COLORREF> colours) {
    void* bits;
    auto c = std::make_unique<Canvas>(MakeDib(32, static_cast<int>(colours.size()), 1, &bits));
    int x = 0;
    for (COLORREF col : colours) SetPixel(c->dc, x++, 0, col);
    return c;
}

struct ShrinkCase {
    int mode;
    COLORREF first, second;  // the two destination pixels
};

TEST_F(GdiTest, ShrinkingCombinesThePixelsByMode) {
    const COLORREF a = RGB(0xF0, 0x0F, 0x33), b = RGB(0x3C, 0xFF, 0x00);
    const COLORREF c = RGB(0x01, 0x02, 0x04), d = RGB(0x80, 0x40, 0x20);
    const ShrinkCase cases[] = {
        {BLACKONWHITE, a & b, c & d},
        {WHITEONBLACK, a | b, c | d},
        {COLORONCOLOR, b, d},  // the pixel under each centre
        {HALFTONE, b, d},
    };
    auto src = Row32({a, b, c, d});
    for (const ShrinkCase& t : cases) {
        SCOPED_TRACE(t.mode);
        for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
            platform::SetBlitPathForTesting(path);
            auto dst = Row32({0, 0});
            SetStretchBltMode(dst->dc, t.mode);
            ASSERT_TRUE(StretchBlt(dst->dc, 0, 0, 2, 1, src->dc, 0, 0, 4, 1, SRCCOPY));
            EXPECT_EQ(dst->At(0, 0), t.first);
            EXPECT_EQ(dst->At(1, 0), t.second);
        }
    }
}

// The source pixels each destination pixel takes, for every pair of sizes 1..9 -> 1..9 along
// both axes at once: a 9 x 9 source whose pixel (x, y) has bit x and bit 9 + y set, stretched
// with WHITEONBLACK, so that the bits of a destination pixel name the source pixels it combined.
// The rules checked are those of stretch.h, stated as where pixels lie rather than as its
// formulas: growing, the source pixel under the destination pixel's centre; shrinking, every
// source pixel that ends within the destination pixel, except the last one where a single
// destination pixel takes them all.
TEST_F(GdiTest, StretchSteppingForEverySizeUpToNine) {
    auto raw = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    auto colour = [](DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); };
    void* bits;
    Canvas src(MakeDib(32, 9, 9, &bits));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) SetPixel(src.dc, x, y, colour((1u << x) | (1u << (9 + y))));
    // The bits (of 9) that destination pixel i of d takes from a span of s source pixels.
    auto expected = [](int s, int d, int i) {
        DWORD want = 0;
        for (int j = 0; j < s; ++j) {
            const bool centre = 2 * d * j <= (2 * i + 1) * s && (2 * i + 1) * s < 2 * d * (j + 1);
            const bool endsHere = i * s < (j + 1) * d && (j + 1) * d <= (i + 1) * s;
            const bool leftOut = d == 1 && j == s - 1;
            if (s <= d ? centre : endsHere && !leftOut) want |= 1u << j;
        }
        return want;
    };
    for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
        platform::SetBlitPathForTesting(path);
        for (int s = 1; s <= 9; ++s)
            for (int d = 1; d <= 9; ++d) {
                SCOPED_TRACE(::testing::Message() << s << " -> " << d);
                Canvas dst(MakeDib(32, 9, 9, &bits));
                SetStretchBltMode(dst.dc, WHITEONBLACK);
                ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, d, d, src.dc, 0, 0, s, s, SRCCOPY));
                for (int i = 0; i < d; ++i) {
                    EXPECT_EQ(raw(dst.At(i, 0)) & 0x1FF, expected(s, d, i)) << "column " << i;
                    EXPECT_EQ(raw(dst.At(0, i)) >> 9, expected(s, d, i)) << "row " << i;
                }
            }
    }
}

// The same in COLORONCOLOR, which keeps the centre's pixel also where the image shrinks; the
// cases are the ones where implementations part ways.
TEST_F(GdiTest, ColorOnColorTakesThePixelUnderEachCentre) {
    const struct {
        int s, d;
        std::vector<int> taken;
    } cases[] = {
        {2, 5, {0, 0, 1, 1, 1}}, {7, 3, {1, 3, 5}}, {5, 2, {1, 3}},
        {9, 4, {1, 3, 5, 7}},    {4, 3, {0, 2, 3}}, {3, 9, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
    };
    void* bits;
    Canvas src(MakeDib(32, 9, 9, &bits));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) SetPixel(src.dc, x, y, RGB(x, y, 0));
    for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
        platform::SetBlitPathForTesting(path);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.s << " -> " << c.d);
            Canvas dst(MakeDib(32, 9, 9, &bits));
            SetStretchBltMode(dst.dc, COLORONCOLOR);
            ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, c.d, c.d, src.dc, 0, 0, c.s, c.s, SRCCOPY));
            for (int i = 0; i < c.d; ++i) {
                EXPECT_EQ(dst.At(i, 0), RGB(c.taken[i], c.taken[0], 0)) << "column " << i;
                EXPECT_EQ(dst.At(0, i), RGB(c.taken[0], c.taken[i], 0)) << "row " << i;
            }
        }
    }
}

// Shrinking with BLACKONWHITE and WHITEONBLACK as the original does: a single destination pixel
// leaves the last source pixel out unless a side is mirrored, and a rectangle mirrored on both
// sides lies one pixel further back. Source pixel (x, y) of a 4x2 image has bit 4y + x to itself
// (set, or for the AND mode alone clear), so each destination pixel names what it combined.
TEST_F(GdiTest, ShrinkingToOnePixelLeavesTheLastSourcePixelOut) {
    const struct {
        const char* what;
        int x, y, w, h, sx, sy, sw, sh;
        unsigned taken[4];  // the source bits of destination pixels (0,0) (1,0) (0,1) (1,1)
    } cases[] = {
        {"2x1 to 1x1", 0, 0, 1, 1, 0, 0, 2, 1, {0x01, 0, 0, 0}},
        {"3x1 to 1x1", 0, 0, 1, 1, 0, 0, 3, 1, {0x03, 0, 0, 0}},
        {"4x1 to 1x1", 0, 0, 1, 1, 0, 0, 4, 1, {0x07, 0, 0, 0}},
        {"2x2 to 1x1", 0, 0, 1, 1, 0, 0, 2, 2, {0x01, 0, 0, 0}},
        {"4x2 to 1x1", 0, 0, 1, 1, 0, 0, 4, 2, {0x07, 0, 0, 0}},
        {"1x2 to 1x1", 0, 0, 1, 1, 1, 0, 1, 2, {0x02, 0, 0, 0}},
        {"2x2 to 2x1", 0, 0, 2, 1, 0, 0, 2, 2, {0x01, 0x02, 0, 0}},
        {"4x1 to 2x1", 0, 0, 2, 1, 0, 0, 4, 1, {0x03, 0x0C, 0, 0}},
        {"2x1 to 1x1, the source mirrored", 0, 0, 1, 1, 2, 0, -2, 1, {0x06, 0, 0, 0}},
        {"2x1 to 1x1, the destination mirrored", 0, 0, -1, 1, 0, 0, 2, 1, {0x03, 0, 0, 0}},
        {"2x2 to 2x2, both sides mirrored", 1, 1, -2, -2, 1, 1, -2, -2, {0x01, 0, 0, 0}},
    };
    for (int mode : {BLACKONWHITE, WHITEONBLACK})
        for (int bpp : {32, 16, 8})
            for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
                platform::SetBlitPathForTesting(path);
                const uint32_t mask = bpp == 32 ? 0xFFFFFF : bpp == 16 ? 0x7FFF : 0xFF;
                auto value = [&](unsigned bits) {
                    return mode == WHITEONBLACK ? bits : ~bits & mask;
                };
                TopDownDib src(bpp, 4, 2);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 4; ++x) src.raw.Put(x, y, value(1u << (4 * y + x)));
                for (const auto& t : cases) {
                    SCOPED_TRACE(::testing::Message()
                                 << t.what << ", mode " << mode << ", " << bpp << " bits, "
                                 << (path == platform::BlitPath::kFast ? "fast" : "reference"));
                    TopDownDib dst(bpp, 2, 2);  // zero: no combination here gives 0
                    SetStretchBltMode(dst.canvas->dc, mode);
                    ASSERT_TRUE(StretchBlt(dst.canvas->dc, t.x, t.y, t.w, t.h, src.canvas->dc, t.sx,
                                           t.sy, t.sw, t.sh, SRCCOPY));
                    for (int i = 0; i < 4; ++i) {
                        const uint32_t want = t.taken[i] ? value(t.taken[i]) : 0;
                        EXPECT_EQ(dst.raw.Get(i % 2, i / 2), want) << "pixel " << i;
                    }
                }
            }
}

TEST_F(GdiTest, GrowingRepeatsEachPixelInEveryMode) {
    auto src = Row32({RGB(1, 0, 0), RGB(2, 0, 0)});
    for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR}) {
        void* bits;
        Canvas dst(MakeDib(32, 6, 3, &bits));
        SetStretchBltMode(dst.dc, mode);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 3, src->dc, 0, 0, 2, 1, SRCCOPY));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.At(x, y), RGB(x < 3 ? 1 : 2, 0, 0));
    }
}

TEST_F(GdiTest, NegativeExtentsMirror) {
    auto src = Row32({RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)});
    auto dst = Row32({0, 0, 0});
    SetStretchBltMode(dst->dc, COLORONCOLOR);
    // Covers x = 0..2, right to left.
    ASSERT_TRUE(StretchBlt(dst->dc, 2, 0, -3, 1, src->dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(dst->At(0, 0), RGB(3, 0, 0));
    EXPECT_EQ(dst->At(2, 0), RGB(1, 0, 0));
}

TEST_F(GdiTest, DefaultModeIsBlackOnWhite) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, 99), 0);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
    DeleteDC(dc);
}

TEST_F(GdiTest, TransparentBltSkipsExactlyTheKey) {
    const COLORREF key = RGB(255, 0, 255);
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        void* bits;
        Canvas src(MakeDib(bpp, 3, 1, &bits));
        SetPixel(src.dc, 0, 0, key);
        // One level off the key; at 16 bits the level is the format's own step.
        SetPixel(src.dc, 1, 0, bpp == 16 ? RGB(247, 0, 255) : RGB(254, 0, 255));
        SetPixel(src.dc, 2, 0, RGB(0, 0, 0));
        Canvas dst(MakeDib(32, 3, 1, &bits));
        for (int x = 0; x < 3; ++x) SetPixel(dst.dc, x, 0, RGB(9, 9, 9));
        ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, key));
        EXPECT_EQ(dst.At(0, 0), RGB(9, 9, 9));
        EXPECT_NE(dst.At(1, 0), RGB(9, 9, 9));
        EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 0));
    }
}

TEST_F(GdiTest, TransparentBltStretchesAndRejectsBadSizes) {
    const COLORREF key = RGB(0, 255, 0);
    auto src = Row32({key, RGB(5, 5, 5)});
    auto dst = Row32({RGB(1, 1, 1), RGB(1, 1, 1), RGB(1, 1, 1), RGB(1, 1, 1)});
    SetStretchBltMode(dst->dc, BLACKONWHITE);  // ignored: keyed copies stretch as COLORONCOLOR
    ASSERT_TRUE(TransparentBlt(dst->dc, 0, 0, 4, 1, src->dc, 0, 0, 2, 1, key));
    EXPECT_EQ(dst->At(1, 0), RGB(1, 1, 1));
    EXPECT_EQ(dst->At(2, 0), RGB(5, 5, 5));
    EXPECT_FALSE(TransparentBlt(dst->dc, 0, 0, -4, 1, src->dc, 0, 0, 2, 1, key));
    EXPECT_FALSE(TransparentBlt(dst->dc, 0, 0, 4, 1, src->dc, 0, 0, 0, 1, key));
}

// An indexed source is keyed where its index is the one the key colour encodes to (the nearest
// table entry, the lowest index among equals): exactly the pixels that a colour-to-monochrome
// copy with the key as background marks, so that the transparent blit and the mask path agree.
TEST_F(GdiTest, TransparentBltLeavesOutWhatTheMaskMarks) {
    const struct {
        const char* what;
        COLORREF key;
        int keyedIndex;
    } keys[] = {
        {"a table colour", RGB(50, 100, 150), 5},
        {"near a table colour", RGB(52, 97, 151), 5},
        {"a colour held twice", RGB(200, 10, 10), 3},
    };
    for (int bpp : {4, 8}) {
        Info info = DibInfo(bpp, 16, 1, false);
        for (int i = 0; i < 16; ++i) {
            info.colours[i] = RGBQUAD{static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16),
                                      static_cast<BYTE>(i * 8), 0};
        }
        info.colours[5] = RGBQUAD{150, 100, 50, 0};
        info.colours[3] = info.colours[9] = RGBQUAD{10, 10, 200, 0};
        void* bits;
        Canvas src(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
        auto* row = static_cast<BYTE*>(bits);
        for (int x = 0; x < 16; ++x) {
            if (bpp == 8) {
                row[x] = static_cast<BYTE>(x);
            } else {
                row[x / 2] = static_cast<BYTE>(x % 2 ? (row[x / 2] & 0xF0) | x : x << 4);
            }
        }
        for (const auto& k : keys) {
            SCOPED_TRACE(::testing::Message() << bpp << " bits, " << k.what);
            Canvas mask(CreateBitmap(16, 1, 1, 1, nullptr));
            SetBkColor(src.dc, k.key);
            ASSERT_TRUE(BitBlt(mask.dc, 0, 0, 16, 1, src.dc, 0, 0, SRCCOPY));
            for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
                platform::SetBlitPathForTesting(path);
                Canvas dst(MakeDib(32, 16, 1, &bits));
                for (int x = 0; x < 16; ++x) SetPixel(dst.dc, x, 0, RGB(1, 2, 3));
                ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 16, 1, src.dc, 0, 0, 16, 1, k.key));
                for (int x = 0; x < 16; ++x) {
                    const bool leftOut = dst.At(x, 0) == RGB(1, 2, 3);
                    EXPECT_EQ(leftOut, x == k.keyedIndex) << "x " << x;
                    EXPECT_EQ(leftOut, mask.At(x, 0) == RGB(255, 255, 255)) << "x " << x;
                }
            }
        }
    }
}

}  // namespace
}  // namespace gdi_test

// BitBlt and PatBlt: raster operations on raw pixel values at every depth, and the monochrome
// conversion rules.
#include <tests/platform/gdi/gdi_fixture.h>

namespace gdi_test {
namespace {

uint32_t TruthTable(BYTE rop, uint32_t p, uint32_t s, uint32_t d, int bpp) {
    uint32_t r = 0;
    for (int bit = 0; bit < bpp; ++bit) {
        const int index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        r |= ((rop >> index) & 1u) << bit;
    }
    return r;
}

class RopTruth : public GdiTest, public ::testing::WithParamInterface<int> {};

TEST_P(RopTruth, EveryOperationCombinesRawValuesBitByBit) {
    const int bpp = GetParam();
    const uint32_t mask = bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
    // Values with mixed bits in every position that the depth has.
    const uint32_t d = 0x5A3C96E1u & mask, s = 0x3355AA0Fu & mask;
    const uint32_t p = bpp <= 8 ? (0xC3u & mask) : bpp == 16 ? 0x7FE0u & 0x7FFF : 0x0080FF00u;
    const DWORD rops[] = {SRCCOPY,     SRCPAINT,  SRCAND,     SRCINVERT,  SRCERASE, NOTSRCCOPY,
                          NOTSRCERASE, MERGECOPY, MERGEPAINT, PATCOPY,    PATPAINT, PATINVERT,
                          DSTINVERT,   BLACKNESS, WHITENESS,  0x00E20746u /* DSPDxax */};
    for (DWORD rop : rops) {
        SCOPED_TRACE(::testing::Message() << "bpp " << bpp << " rop " << std::hex << rop);
        TopDownDib dst(bpp, 11, 3), src(bpp, 11, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) {
                dst.raw.Put(x, y, d);
                src.raw.Put(x, y, s);
            }
        // The brush: a colour whose nearest value in the destination is p.
        COLORREF brushColour;
        if (bpp <= 8) {
            const RGBQUAD q = dst.info.colours[p];
            brushColour = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        } else if (bpp == 16) {
            brushColour = RGB(((p >> 10) & 31) << 3, ((p >> 5) & 31) << 3, (p & 31) << 3);
        } else {
            brushColour = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
        HBRUSH brush = CreateSolidBrush(brushColour);
        HGDIOBJ oldBrush = SelectObject(dst.canvas->dc, brush);
        ASSERT_TRUE(BitBlt(dst.canvas->dc, 2, 1, 7, 1, src.canvas->dc, 3, 0, rop));
        SelectObject(dst.canvas->dc, oldBrush);
        DeleteObject(brush);
        const uint32_t want = TruthTable(static_cast<BYTE>(rop >> 16), p, s, d, bpp);
        for (int x = 0; x < 11; ++x) {
            EXPECT_EQ(dst.raw.Get(x, 1), (x >= 2 && x < 9) ? want : d) << "x " << x;
            EXPECT_EQ(dst.raw.Get(x, 0), d);
            EXPECT_EQ(dst.raw.Get(x, 2), d);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, RopTruth, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST_F(GdiTest, ColourToMonochromeMarksTheSourceBackground) {
    void* bits;
    Canvas colour(MakeDib(32, 4, 1, &bits));
    const COLORREF px[4] = {RGB(10, 20, 30), RGB(10, 20, 31), RGB(255, 255, 255), RGB(0, 0, 0)};
    for (int x = 0; x < 4; ++x) SetPixel(colour.dc, x, 0, px[x]);
    Canvas mono(CreateBitmap(4, 1, 1, 1, nullptr));
    SetBkColor(colour.dc, RGB(10, 20, 30));
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    const COLORREF white = RGB(255, 255, 255), black = 0;
    EXPECT_EQ(mono.At(0, 0), white);  // equal to the background
    EXPECT_EQ(mono.At(1, 0), black);  // one level off
    EXPECT_EQ(mono.At(2, 0), black);  // white is not special
    EXPECT_EQ(mono.At(3, 0), black);
}

TEST_F(GdiTest, MonochromeToColourTakesTheDestinationTextAndBackground) {
    const BYTE row[2] = {0xA0, 0};  // 1 0 1 0
    Canvas mono(CreateBitmap(4, 1, 1, 1, row));
    for (int bpp : {4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        void* bits;
        Canvas colour(MakeDib(bpp, 4, 1, &bits));
        Info info = DibInfo(bpp, 4, 1);
        const COLORREF text = bpp <= 8 ? RGB(info.colours[1].rgbRed, info.colours[1].rgbGreen,
                                             info.colours[1].rgbBlue)
                                       : RGB(0, 0, 255);
        const COLORREF bk = bpp <= 8 ? RGB(info.colours[2].rgbRed, info.colours[2].rgbGreen,
                                           info.colours[2].rgbBlue)
                                     : RGB(255, 0, 0);
        SetTextColor(colour.dc, text);
        SetBkColor(colour.dc, bk);
        ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(colour.At(0, 0), bk);
        EXPECT_EQ(colour.At(1, 0), text);
        EXPECT_EQ(colour.At(2, 0), bk);
        EXPECT_EQ(colour.At(3, 0), text);
    }
}

TEST_F(GdiTest, MaskPathLeavesKeyedPixelsAndDrawsTheRest) {
    // The three-blit transparent drawing: SRCINVERT, SRCAND with the mask, SRCINVERT.
    void* bits;
    Canvas image(MakeDib(32, 3, 1, &bits));
    const COLORREF key = RGB(255, 0, 255);
    SetPixel(image.dc, 0, 0, key);
    SetPixel(image.dc, 1, 0, RGB(1, 2, 3));
    SetPixel(image.dc, 2, 0, RGB(254, 0, 255));
    Canvas mask(CreateBitmap(3, 1, 1, 1, nullptr));
    SetBkColor(image.dc, key);
    BitBlt(mask.dc, 0, 0, 3, 1, image.dc, 0, 0, SRCCOPY);
    Canvas screen(MakeDib(32, 3, 1, &bits));
    for (int x = 0; x < 3; ++x) SetPixel(screen.dc, x, 0, RGB(7, 8, 9));
    SetBkColor(screen.dc, RGB(255, 255, 255));
    SetTextColor(screen.dc, 0);
    BitBlt(screen.dc, 0, 0, 3, 1, image.dc, 0, 0, SRCINVERT);
    BitBlt(screen.dc, 0, 0, 3, 1, mask.dc, 0, 0, SRCAND);
    BitBlt(screen.dc, 0, 0, 3, 1, image.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(screen.At(0, 0), RGB(7, 8, 9));
    EXPECT_EQ(screen.At(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(screen.At(2, 0), RGB(254, 0, 255));
}

TEST_F(GdiTest, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
    for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
        platform::SetBlitPathForTesting(path);
        void* bits;
        Canvas c(MakeDib(32, 8, 8, &bits));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) SetPixel(c.dc, x, y, RGB(x, y, 0));
        ASSERT_TRUE(BitBlt(c.dc, 2, 3, 6, 5, c.dc, 0, 0, SRCCOPY));  // down and right
        for (int y = 3; y < 8; ++y)
            for (int x = 2; x < 8; ++x) EXPECT_EQ(c.At(x, y), RGB(x - 2, y - 3, 0));
        ASSERT_TRUE(BitBlt(c.dc, 0, 0, 6, 5, c.dc, 2, 3, SRCCOPY));  // back up and left
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(c.At(x, y), RGB(x, y, 0));
    }
}

// A negative width or height runs backwards on both sides, which the original draws the right
// way round over the pixels before x (and srcX): x + width .. x - 1 from srcX + width .. srcX - 1.
TEST_F(GdiTest, BitBltWithNegativeSizesCopiesThePixelsBefore) {
    const struct {
        const char* what;
        int x, y, w, h, sx, sy;
        int firstX, firstY, lastX, lastY;  // the destination pixels drawn
        int shiftX, shiftY;                // source pixel = destination pixel + shift
    } cases[] = {
        {"backwards across", 3, 0, -2, 1, 3, 0, 1, 0, 2, 0, 0, 0},
        {"backwards down", 2, 3, 2, -2, 0, 3, 2, 1, 3, 2, -2, 0},
        {"backwards both ways, moved", 2, 4, -2, -3, 4, 3, 0, 1, 1, 3, 2, -1},
        {"the whole bitmap", 4, 4, -4, -4, 4, 4, 0, 0, 3, 3, 0, 0},
    };
    for (int bpp : {32, 16, 8})
        for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
            platform::SetBlitPathForTesting(path);
            const uint32_t mask = bpp == 32 ? 0xFFFFFF : bpp == 16 ? 0x7FFF : 0xFF;
            TopDownDib src(bpp, 4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) src.raw.Put(x, y, (0x41u * (4 * y + x + 1)) & mask);
            for (const auto& t : cases) {
                SCOPED_TRACE(::testing::Message()
                             << t.what << ", " << bpp << " bits, "
                             << (path == platform::BlitPath::kFast ? "fast" : "reference"));
                TopDownDib dst(bpp, 4, 4);
                ASSERT_TRUE(BitBlt(dst.canvas->dc, t.x, t.y, t.w, t.h, src.canvas->dc, t.sx, t.sy,
                                   SRCCOPY));
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) {
                        const bool drawn =
                            x >= t.firstX && x <= t.lastX && y >= t.firstY && y <= t.lastY;
                        const uint32_t want = drawn ? src.raw.Get(x + t.shiftX, y + t.shiftY) : 0;
                        EXPECT_EQ(dst.raw.Get(x, y), want) << x << "," << y;
                    }
            }
        }
}

TEST_F(GdiTest, FillRectAndPatBltPaintWithTheBrush) {
    void* bits;
    Canvas c(MakeDib(24, 4, 4, &bits));
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    RECT r{1, 1, 3, 3};
    EXPECT_TRUE(FillRect(c.dc, &r, red));
    EXPECT_EQ(c.At(1, 1), RGB(200, 0, 0));
    EXPECT_EQ(c.At(2, 2), RGB(200, 0, 0));
    EXPECT_EQ(c.At(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(c.At(0, 1), RGB(0, 0, 0));
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 4, 1, WHITENESS));
    EXPECT_EQ(c.At(3, 0), RGB(255, 255, 255));
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 4, 1, SRCCOPY));  // takes a source
    DeleteObject(red);
}

}  // namespace
}  // namespace gdi_test

// Device-dependent bitmaps: the depths CreateBitmap gives, its errors, GetBitmapBits' sizes.
#include <tests/platform/gdi/gdi_fixture.h>

#include <platform/kernel/error.h>

namespace gdi_test {
namespace {

TEST_F(GdiTest, CreateBitmapRoundsDepthsBetweenFormatsUp) {
    const struct {
        UINT bitsPerPixel;
        WORD depth;     // 0: refused
        LONG rowBytes;  // of a row 3 pixels wide, word-aligned
    } cases[] = {
        {1, 1, 2},    {2, 4, 2},    {3, 8, 4},    {4, 4, 2},    {5, 8, 4},    {7, 8, 4},
        {8, 8, 4},    {9, 16, 6},   {15, 16, 6},  {16, 16, 6},  {17, 24, 10}, {23, 24, 10},
        {24, 24, 10}, {25, 32, 12}, {31, 32, 12}, {32, 32, 12}, {0, 0, 0},    {33, 0, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.bitsPerPixel);
        for (bool indirect : {false, true}) {
            SetLastError(0);
            BITMAP asked{0, 3, 2, 0, 1, static_cast<WORD>(t.bitsPerPixel), nullptr};
            HBITMAP b = indirect ? CreateBitmapIndirect(&asked)
                                 : CreateBitmap(3, 2, 1, t.bitsPerPixel, nullptr);
            if (t.depth == 0) {
                EXPECT_EQ(b, nullptr);
                EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
                continue;
            }
            ASSERT_NE(b, nullptr);
            BITMAP bm{};
            ASSERT_EQ(GetObjectW(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
            EXPECT_EQ(bm.bmBitsPixel, t.depth);
            EXPECT_EQ(bm.bmWidthBytes, t.rowBytes);
            {
                Canvas c(b);  // draws in the rounded format
                SetPixel(c.dc, 2, 1, RGB(255, 255, 255));
                EXPECT_EQ(c.At(2, 1), RGB(255, 255, 255));
            }
        }
    }
}

TEST_F(GdiTest, CreateBitmapSetsTheLastErrorWhenItCannotAllocate) {
    SetLastError(0);
    EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    EXPECT_EQ(CreateBitmap(0, 2, 1, 1, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(GdiTest, GetBitmapBitsWithoutABufferAnswersTheSize) {
    const struct {
        int width, height;
        UINT bpp;
        LONG size;  // word-aligned rows times height
    } cases[] = {
        {3, 2, 1, 4}, {17, 3, 1, 12}, {3, 2, 8, 8}, {5, 3, 24, 48}, {3, 2, 32, 24},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.width << "x" << t.height << " at " << t.bpp);
        HBITMAP b = CreateBitmap(t.width, t.height, 1, t.bpp, nullptr);
        BITMAP bm{};
        GetObjectW(b, sizeof bm, &bm);
        EXPECT_EQ(GetBitmapBits(b, 0, nullptr), bm.bmWidthBytes * bm.bmHeight);
        EXPECT_EQ(GetBitmapBits(b, 0, nullptr), t.size);
        EXPECT_EQ(GetBitmapBits(b, 1, nullptr), t.size);  // the count plays no part
        BYTE one[1];
        EXPECT_EQ(GetBitmapBits(b, 0, one), 0);  // a buffer of no bytes gets none
        DeleteObject(b);
    }
    EXPECT_EQ(GetBitmapBits(nullptr, 0, nullptr), 0);
}

}  // namespace
}  // namespace gdi_test

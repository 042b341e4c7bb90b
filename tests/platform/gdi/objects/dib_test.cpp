// DIB sections, GetDIBits / SetDIBits, colour tables and GetObjectW.
#include <tests/platform/gdi/gdi_fixture.h>

namespace gdi_test {
namespace {

TEST_F(GdiTest, DibSectionDescribesItselfAndOrientsRows) {
    for (int height : {3, -3}) {
        void* bits = nullptr;
        Info info = DibInfo(24, 5, height);
        HBITMAP b = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr);
        DIBSECTION ds{};
        EXPECT_EQ(GetObjectW(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);  // 15 bytes padded to 4
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        EXPECT_EQ(ds.dsBmih.biHeight, 3);  // positive for a top-down section as well
        Info query{};
        query.header.biSize = sizeof(BITMAPINFOHEADER);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDIBits(screen, b, 0, 0, nullptr, query.get(), DIB_RGB_COLORS), 3);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(query.header.biHeight, 3);  // and in the header query
        {
            Canvas c(b);
            SetPixel(c.dc, 0, 0, RGB(1, 2, 3));  // top-left
            const BYTE* first = static_cast<BYTE*>(bits) + (height > 0 ? 2 * 16 : 0);
            EXPECT_EQ(first[0], 3);  // blue first
            EXPECT_EQ(first[2], 1);
            c.bitmap = nullptr;
            SelectObject(c.dc, c.previous);
            BITMAP bm{};
            EXPECT_EQ(GetObjectW(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
            EXPECT_EQ(bm.bmBitsPixel, 24);
        }
        EXPECT_TRUE(DeleteObject(b));
    }
    Info bad = DibInfo(7, 5, 5);
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, bad.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST_F(GdiTest, TheHeaderQueryGivesTheMasksOfSixteenAndThirtyTwoBits) {
    struct Case {
        int displayBpp;
        DWORD compression;
        DWORD masks[3];
    } cases[] = {
        {32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}},
        {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
        {24, BI_RGB, {0, 0, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.displayBpp);
        ASSERT_TRUE(platform::SetDisplayDepthForTesting(t.displayBpp));
        HDC screen = GetDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(screen, 3, 2);
        Info info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        ASSERT_NE(GetDIBits(screen, b, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(info.header.biBitCount, t.displayBpp);
        EXPECT_EQ(info.header.biCompression, t.compression);
        DWORD masks[3];
        std::memcpy(masks, info.colours, sizeof masks);
        EXPECT_EQ(masks[0], t.masks[0]);
        EXPECT_EQ(masks[1], t.masks[1]);
        EXPECT_EQ(masks[2], t.masks[2]);
        ReleaseDC(nullptr, screen);
        DeleteObject(b);
    }
}

TEST_F(GdiTest, ADibSectionIsDescribedAsTheOriginalDescribesIt) {
    void* bits = nullptr;
    Info info = DibInfo(16, 4, -2);  // top-down, BI_RGB
    HBITMAP b = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetObjectW(b, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
    EXPECT_EQ(ds.dsBitfields[0], 0x7C00u);
    EXPECT_EQ(ds.dsBitfields[1], 0x03E0u);
    EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(b, sizeof bm + 8, &bm), static_cast<int>(sizeof bm));  // no room
    EXPECT_EQ(bm.bmBits, bits);
    DeleteObject(b);
}

TEST_F(GdiTest, GetDIBitsQueryAndRoundTrip) {
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 3, 2);
    {
        HDC mem = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(mem, ddb);
        SetPixel(mem, 0, 0, RGB(10, 20, 30));
        SetPixel(mem, 2, 1, RGB(200, 100, 50));
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    Info info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(screen, ddb, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.header.biWidth, 3);
    EXPECT_EQ(info.header.biHeight, 2);
    EXPECT_EQ(info.header.biBitCount, 32);

    // Read as a bottom-up 24-bit image: rows of 12 bytes, the bottom row first.
    Info as24 = DibInfo(24, 3, 2);
    std::vector<BYTE> pixels(24, 0xEE);
    ASSERT_EQ(GetDIBits(screen, ddb, 0, 2, pixels.data(), as24.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(pixels[12 + 0], 30);  // top-left, in the second stored row
    EXPECT_EQ(pixels[12 + 2], 10);
    EXPECT_EQ(pixels[6 + 0], 50);  // bottom-right, in the first stored row
    EXPECT_EQ(pixels[9], 0);       // padding written as zero

    // And back: SetDIBits into a fresh bitmap gives the same pixels.
    HBITMAP copy = CreateCompatibleBitmap(screen, 3, 2);
    ASSERT_EQ(SetDIBits(screen, copy, 0, 2, pixels.data(), as24.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(PixelsOf(copy), PixelsOf(ddb));
    ReleaseDC(nullptr, screen);
    DeleteObject(ddb);
    DeleteObject(copy);
}

TEST_F(GdiTest, GetDIBitsAtEightBitsUsesTheSystemTableUnderTheDefaultPalette) {
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 4, 1);
    Info as8 = DibInfo(8, 4, 1, false);
    std::vector<BYTE> px(4);
    ASSERT_EQ(GetDIBits(screen, ddb, 0, 1, px.data(), as8.get(), DIB_RGB_COLORS), 1);
    PALETTEENTRY first{};
    GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 1, &first);
    EXPECT_EQ(as8.colours[0].rgbRed, first.peRed);
    EXPECT_EQ(as8.colours[255].rgbRed, 255);
    EXPECT_EQ(px[0], 0);  // black is entry 0
    ReleaseDC(nullptr, screen);
    DeleteObject(ddb);
}

TEST_F(GdiTest, DibColourTableRoundTripRecolours) {
    void* bits;
    Canvas c(MakeDib(4, 2, 1, &bits));
    static_cast<BYTE*>(bits)[0] = 0x3C;  // pixels 3 and 12
    const RGBQUAD entries[2] = {{1, 2, 3, 9}, {4, 5, 6, 9}};
    EXPECT_EQ(SetDIBColorTable(c.dc, 14, 5, entries), 2u);  // clipped to the table's end
    EXPECT_EQ(SetDIBColorTable(c.dc, 3, 1, entries), 1u);
    RGBQUAD back[2]{};
    EXPECT_EQ(GetDIBColorTable(c.dc, 14, 2, back), 2u);
    EXPECT_EQ(back[1].rgbRed, 6);
    EXPECT_EQ(back[1].rgbReserved, 0);
    EXPECT_EQ(c.At(0, 0), RGB(3, 2, 1));
    HDC plain = CreateCompatibleDC(nullptr);  // holds no DIB section
    EXPECT_EQ(GetDIBColorTable(plain, 0, 1, back), 0u);
    DeleteDC(plain);
}

TEST_F(GdiTest, MonochromeBitmapsFromRows) {
    const BYTE rows[4] = {0x80, 0, 0x40, 0};  // word-aligned rows: (0,0) and (1,1) white
    HBITMAP b = CreateBitmap(2, 2, 1, 1, rows);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(bm.bmBits, nullptr);
    Canvas c(b);
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(c.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(CreateBitmap(0, 2, 1, 1, nullptr), nullptr);
}

TEST_F(GdiTest, PlanesAreNotLookedAt) {
    HDC screen = GetDC(nullptr);
    for (WORD planes : {0, 2, 64}) {
        SCOPED_TRACE(planes);
        Info info = DibInfo(32, 2, 2);
        info.header.biPlanes = planes;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(section, nullptr);
        DeleteObject(section);
        const DWORD pixels[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
        HBITMAP b = CreateCompatibleBitmap(screen, 2, 2);
        EXPECT_EQ(SetDIBits(screen, b, 0, 2, pixels, info.get(), DIB_RGB_COLORS), 2);
        DWORD back[4] = {};
        EXPECT_EQ(GetDIBits(screen, b, 0, 2, back, info.get(), DIB_RGB_COLORS), 2);
        EXPECT_EQ(back[3], pixels[3]);
        DeleteObject(b);
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, GetDIBitsOfNoLinesWithABufferSucceedsAndWritesNoPixels) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 4, 2);
    Info info = DibInfo(8, 4, 2, false);
    info.header.biClrUsed = 7;  // the caller's leftovers
    std::vector<BYTE> bits(8, 0xAA);
    EXPECT_NE(GetDIBits(screen, b, 0, 0, bits.data(), info.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(bits, std::vector<BYTE>(8, 0xAA));
    EXPECT_EQ(info.header.biSizeImage, 8u);
    EXPECT_EQ(info.header.biClrUsed, 0u);
    EXPECT_EQ(info.colours[255].rgbRed, 255);  // the table is written
    ReleaseDC(nullptr, screen);
    DeleteObject(b);
}

// How many colours a section holds and reports: those biClrUsed asked for, the whole 2^bits for
// 0, none above 8 bits whatever the header said.
TEST_F(GdiTest, ASectionReportsTheColoursItHolds) {
    const struct {
        int bpp;
        DWORD asked;
        DWORD held;
    } cases[] = {
        {1, 0, 2},     {4, 0, 16}, {8, 0, 256}, {8, 16, 16},
        {8, 300, 256}, {16, 0, 0}, {24, 5, 0},  {32, 7, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.bpp << " bits, biClrUsed " << t.asked);
        Info info = DibInfo(t.bpp, 2, 2);
        info.header.biClrUsed = t.asked;
        void* bits;
        Canvas c(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(c.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biClrUsed, t.held);
        RGBQUAD table[256];
        EXPECT_EQ(GetDIBColorTable(c.dc, 0, 256, table), t.held);
    }
}

// Zero masks asked for at 16 and 32 bits are filled in, and the lines come in them.
TEST_F(GdiTest, GetDIBitsFillsZeroBitfieldsMasks) {
    HDC screen = GetDC(nullptr);
    Canvas image(CreateCompatibleBitmap(screen, 2, 1));
    SetPixel(image.dc, 0, 0, RGB(0x12, 0x34, 0x56));
    SetPixel(image.dc, 1, 0, RGB(0xFF, 0xFF, 0xFF));
    SelectObject(image.dc, image.previous);
    const struct {
        int bpp;
        DWORD masks[3];
        DWORD first, second;  // the two pixels
    } cases[] = {
        {16, {0xF800, 0x07E0, 0x001F}, 0x11AA, 0xFFFF},
        {32, {0xFF0000, 0xFF00, 0xFF}, 0x123456, 0xFFFFFF},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.bpp);
        Info info = DibInfo(t.bpp, 2, 1);
        info.header.biCompression = BI_BITFIELDS;
        DWORD pixels[2] = {0, 0};
        EXPECT_EQ(GetDIBits(screen, image.bitmap, 0, 1, pixels, info.get(), DIB_RGB_COLORS), 1);
        DWORD masks[3];
        std::memcpy(masks, info.colours, sizeof masks);
        EXPECT_EQ(masks[0], t.masks[0]);
        EXPECT_EQ(masks[1], t.masks[1]);
        EXPECT_EQ(masks[2], t.masks[2]);
        if (t.bpp == 16) {
            EXPECT_EQ(pixels[0], t.first | (t.second << 16));
        } else {
            EXPECT_EQ(pixels[0], t.first);
            EXPECT_EQ(pixels[1], t.second);
        }
    }
    SelectObject(image.dc, image.bitmap);
    ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace gdi_test

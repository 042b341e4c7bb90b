// Device contexts: selection, the screen, display depths, palettes.
#include <tests/platform/gdi/gdi_fixture.h>

#include <platform/gdi/objects/screen.h>

namespace gdi_test {
namespace {

TEST_F(GdiTest, SelectObjectHandsBackThePreviousObject) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = GetCurrentObject(a, OBJ_BITMAP);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(stock, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetCurrentObject(b, OBJ_BITMAP), stock);  // one stock bitmap for all

    HBITMAP one = CreateCompatibleBitmap(nullptr, 4, 4),
            two = CreateCompatibleBitmap(nullptr, 4, 4);
    EXPECT_EQ(SelectObject(a, one), stock);
    EXPECT_EQ(SelectObject(b, one), nullptr);  // already selected into a
    EXPECT_FALSE(DeleteObject(one));           // selected: not deleted
    EXPECT_EQ(SelectObject(a, two), one);
    EXPECT_TRUE(DeleteObject(one));
    EXPECT_EQ(GetObjectType(one), 0u);
    EXPECT_EQ(SelectObject(a, one), nullptr);  // stale handle

    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(a, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(a, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(a, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_TRUE(DeleteDC(a));  // releases two and the brush
    EXPECT_TRUE(DeleteObject(two));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock: a harmless no-op
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_MEMDC));
    DeleteDC(b);
    EXPECT_FALSE(DeleteDC(b));
}

TEST_F(GdiTest, ScreenContextsDrawIntoTheScreenSurface) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(SelectObject(screen, CreateCompatibleBitmap(screen, 1, 1)), nullptr);
    SetPixel(screen, 5, 6, RGB(9, 8, 7));
    EXPECT_EQ(platform::GetScreenPixel(5, 6), RGB(9, 8, 7));
    EXPECT_FALSE(platform::SetDisplayDepthForTesting(16));  // refused while a context is open
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    HDC desktop = GetDC(GetDesktopWindow());
    EXPECT_EQ(GetPixel(desktop, 5, 6), RGB(9, 8, 7));
    ReleaseDC(GetDesktopWindow(), desktop);
    EXPECT_EQ(CreateDCW(L"PRINTER", nullptr, nullptr, nullptr), nullptr);
}

struct DepthCase {
    int bpp;
    COLORREF drawn, read;  // a colour and what the display keeps of it
};

TEST_F(GdiTest, DisplayDepthsShapeCompatibleBitmaps) {
    const DepthCase cases[] = {
        {1, RGB(200, 200, 200), RGB(255, 255, 255)},
        {4, RGB(250, 10, 10), RGB(255, 0, 0)},
        {8, RGB(51, 102, 153), RGB(51, 102, 153)},  // on the colour cube
        {16, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x34, 0x52)},
        {24, RGB(1, 2, 3), RGB(1, 2, 3)},
        {32, RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const DepthCase& t : cases) {
        SCOPED_TRACE(t.bpp);
        ASSERT_TRUE(platform::SetDisplayDepthForTesting(t.bpp));
        HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
        EXPECT_EQ(GetDeviceCaps(display, BITSPIXEL) * GetDeviceCaps(display, PLANES), t.bpp);
        EXPECT_EQ((GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE) != 0, t.bpp <= 8);
        HBITMAP b = CreateCompatibleBitmap(display, 2, 2);
        BITMAP bm{};
        GetObjectW(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, t.bpp);
        {
            Canvas c(b);
            SetPixel(c.dc, 1, 1, t.drawn);
            EXPECT_EQ(c.At(1, 1), t.read);
            c.bitmap = CreateCompatibleBitmap(c.dc, 1, 1);  // format of c's own bitmap
            BITMAP same{};
            GetObjectW(c.bitmap, sizeof same, &same);
            EXPECT_EQ(same.bmBitsPixel, t.bpp);
        }
        DeleteObject(b);
        DeleteDC(display);
        EXPECT_EQ(platform::GetScreenSurface().bitsPerPixel, t.bpp);
    }
    EXPECT_FALSE(platform::SetDisplayDepthForTesting(2));
}

TEST_F(GdiTest, PalettesSelectAndMatch) {
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp{{0x300, 3, {{255, 0, 0, 0}}}, {{0, 255, 0, 0}, {0, 0, 250, 0}}};
    HPALETTE pal = CreatePalette(&lp.head);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 255)), 2u);
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
    PALETTEENTRY e[3]{};
    EXPECT_EQ(GetPaletteEntries(pal, 1, 5, e), 2u);
    EXPECT_EQ(e[0].peGreen, 255);
    void* bits;
    Canvas c(MakeDib(32, 1, 1, &bits));
    const HPALETTE def = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectPalette(c.dc, pal, FALSE), def);
    EXPECT_EQ(RealizePalette(c.dc), 0u);
    SetPixel(c.dc, 0, 0, PALETTEINDEX(1));
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    EXPECT_FALSE(DeleteObject(pal));  // selected
    EXPECT_EQ(SelectPalette(c.dc, def, TRUE), pal);
    EXPECT_TRUE(DeleteObject(pal));
    WORD count = 0;
    GetObjectW(def, sizeof count, &count);
    EXPECT_EQ(count, 20);
    LOGPALETTE empty{0x300, 0, {}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
}

TEST_F(GdiTest, SystemPaletteOfADisplayWithoutOne) {
    PALETTEENTRY statics[20];
    ASSERT_EQ(
        GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, statics),
        20u);
    auto same = [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
        return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue &&
               a.peFlags == b.peFlags;
    };
    for (int depth : {32, 24, 16}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(platform::SetDisplayDepthForTesting(depth));
        HDC screen = GetDC(nullptr);
        PALETTEENTRY entries[256];
        std::memset(entries, 0x55, sizeof entries);
        EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 0u);
        const PALETTEENTRY black{0, 0, 0, 0};
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY& want = i < 10 ? statics[i] : i >= 246 ? statics[i - 236] : black;
            EXPECT_TRUE(same(entries[i], want)) << "entry " << i;
        }
        // A range from the upper statics on, clipped to the 256 entries.
        std::memset(entries, 0x55, sizeof entries);
        EXPECT_EQ(GetSystemPaletteEntries(screen, 250, 20, entries), 0u);
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(same(entries[i], statics[14 + i])) << i;
        EXPECT_EQ(entries[6].peRed, 0x55);
        EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 0, nullptr), 0u);
        ReleaseDC(nullptr, screen);
    }
    ASSERT_TRUE(platform::SetDisplayDepthForTesting(8));
    HDC screen = GetDC(nullptr);
    PALETTEENTRY entries[256];
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 256u);
    EXPECT_TRUE(same(entries[255], statics[19]));
    ReleaseDC(nullptr, screen);
}

// DIBINDEX(n) is entry n of a section's table, even where an earlier entry has its colour; a
// bitmap without a table takes it as the pixel value 0.
TEST_F(GdiTest, DibIndexColoursSelectTableEntries) {
    const COLORREF twice = RGB(10, 20, 30);
    for (int bpp : {8, 4, 16, 32}) {
        Info info = DibInfo(bpp, 4, 1);
        if (bpp <= 8) {
            info.colours[3] = info.colours[9] = RGBQUAD{30, 20, 10, 0};
        }
        const DWORD want = bpp <= 8 ? 9 : 0;
        for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
            platform::SetBlitPathForTesting(path);
            SCOPED_TRACE(::testing::Message()
                         << bpp << " bits, "
                         << (path == platform::BlitPath::kFast ? "fast" : "reference"));
            void* bits;
            Canvas c(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
            PatBlt(c.dc, 0, 0, 4, 1, WHITENESS);
            const COLORREF shown = bpp <= 8 ? twice : RGB(0, 0, 0);
            EXPECT_EQ(SetPixel(c.dc, 0, 0, DIBINDEX(9)), shown);
            HBRUSH brush = CreateSolidBrush(DIBINDEX(9));
            const RECT r{1, 0, 3, 1};
            EXPECT_TRUE(FillRect(c.dc, &r, brush));
            HGDIOBJ old = SelectObject(c.dc, brush);
            PatBlt(c.dc, 3, 0, 1, 1, PATCOPY);
            SelectObject(c.dc, old);
            DeleteObject(brush);
            EXPECT_EQ(GetNearestColor(c.dc, DIBINDEX(9)), shown);
            const BYTE* row = static_cast<const BYTE*>(bits);
            for (int x = 0; x < 4; ++x) {
                DWORD raw = 0;
                if (bpp == 4) {
                    raw = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                } else {
                    std::memcpy(&raw, row + x * bpp / 8, bpp / 8);
                }
                EXPECT_EQ(raw, want) << "x " << x;
            }
        }
    }
}

}  // namespace
}  // namespace gdi_test

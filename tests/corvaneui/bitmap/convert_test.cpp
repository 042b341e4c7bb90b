// Conversions between the device-dependent image and a DIB section.
#include <tests/corvaneui/bitmap/bitmap_fixture.h>

namespace {

using namespace bitmap_test;

class Convert : public BitmapTest {};

// The pixels after a trip through a DIB section of the display's depth, as ConvertToDIB makes
// it: unchanged, except at 16 bits, where a BI_RGB section holds 5 bits of green and the display
// 6.
std::vector<COLORREF> ThroughDib(std::vector<COLORREF> pixels) {
    if (DisplayDepth() != 16) return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, dib);
    ShownColours shown;
    for (COLORREF& c : pixels) {
        ::SetPixel(dc, 0, 0, c);
        c = shown(::GetPixel(dc, 0, 0));
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(dib);
    return pixels;
}

TEST_F(Convert, ResultsOfSequences) {
    enum Op { kDIB, kDFB };
    const struct {
        const char* what;
        std::vector<Op> ops;
        std::vector<bool> results;
        bool endsAsDib;
    } cases[] = {
        {"DFB of a loaded image", {kDFB}, {false}, false},
        {"DIB twice", {kDIB, kDIB}, {true, false}, true},
        {"DIB then DFB", {kDIB, kDFB}, {true, true}, false},
        {"there and back twice",
         {kDIB, kDFB, kDFB, kDIB, kDFB},
         {true, true, false, true, true},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmap b;
        ASSERT_TRUE(b.LoadBitmapW(6001u));
        b.SetFrameSize(10, 20);
        const std::vector<COLORREF> before = DrawnPixels(b);
        std::vector<bool> results;
        for (Op op : c.ops) results.push_back(op == kDIB ? b.ConvertToDIB() : b.ConvertToDFB());
        EXPECT_EQ(results, c.results);
        const bool wasDib = c.ops[0] == kDIB;  // the first conversion to a DIB always succeeds
        EXPECT_EQ(b.IsDibSection(), c.endsAsDib);
        EXPECT_EQ(b.GetWidth(), 236);
        EXPECT_EQ(b.GetHeight(), 150);
        EXPECT_EQ(b.FrameWidth(), 10);
        EXPECT_EQ(b.FrameHeight(), 20);
        EXPECT_EQ(DrawnPixels(b), wasDib ? ThroughDib(before) : before);
    }
    TestBitmap none;
    EXPECT_FALSE(none.ConvertToDIB());
    EXPECT_FALSE(none.ConvertToDFB());
}

// The DIB section keeps the image's depth; on indexed displays its colour table holds all the
// display's colours, so no pixel changes on the way there and back.
TEST_F(Convert, EveryDepthKeepsThePixels) {
    const ProgramBitmaps resources({{L"CUBE", PackedBitmap(6, 6, [](int x, int y) {
                                         return RGB(51 * x, 51 * y, 51 * ((x + y) % 6));
                                     })}});
    for (int depth : {32, 24, 8, 4, 1}) {
        SCOPED_TRACE(depth);
        UseDepth(depth);
        TestBitmap b;
        ASSERT_TRUE(b.LoadBitmapW(L"CUBE"));
        const std::vector<COLORREF> before = DrawnPixels(b);
        ASSERT_TRUE(b.ConvertToDIB());
        const BITMAP dib = b.Describe();
        EXPECT_NE(dib.bmBits, nullptr);
        EXPECT_EQ(dib.bmBitsPixel, depth);
        EXPECT_EQ(DrawnPixels(b), before);
        ASSERT_TRUE(b.ConvertToDFB());
        EXPECT_EQ(DrawnPixels(b), before);
    }
}

TEST_F(Convert, SharedImageStaysWithTheCopy) {
    TestBitmap b;
    ASSERT_TRUE(b.LoadBitmapW(L"BTNU"));
    const TestBitmap copy(b);
    const HBITMAP shared = b.Image();
    ASSERT_TRUE(b.ConvertToDIB());
    EXPECT_NE(b.Image(), shared);
    EXPECT_EQ(copy.Image(), shared);
    EXPECT_EQ(::GetObjectType(shared), static_cast<DWORD>(OBJ_BITMAP));
}

}  // namespace

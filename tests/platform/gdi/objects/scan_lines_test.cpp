// Scan lines of GetDIBits, SetDIBits and StretchDIBits: numbered from the bottom of the image in
// both row orders, bands past either end, mirrored sources.
#include <tests/platform/gdi/gdi_fixture.h>

#include <climits>
#include <vector>

namespace gdi_test {
namespace {

// The rows of a 2x4 bitmap from the top, in colours that 32, 16 (5-5-5) and 8 bits hold exactly.
// Scan line s, counted from the bottom, is kRows[3 - s].
const COLORREF kRows[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
constexpr int kWidth = 2, kHeight = 4;

// A DIB layout of kWidth at a depth, with the colours above as its table at 8 bits.
Info Layout(int bpp, int height) {
    Info info = DibInfo(bpp, kWidth, height, false);
    for (int i = 0; i < 4; ++i) {
        info.colours[i] = RGBQUAD{GetBValue(kRows[i]), GetGValue(kRows[i]), GetRValue(kRows[i]), 0};
    }
    return info;
}

size_t Stride(int bpp) {
    return (static_cast<size_t>(kWidth) * bpp + 31) / 32 * 4;
}

// Pixel x of memory row `row` of a buffer in that layout.
COLORREF ReadPixel(const Info& info, const std::vector<BYTE>& bits, int row, int x) {
    const int bpp = info.header.biBitCount;
    const BYTE* p = bits.data() + Stride(bpp) * row + static_cast<size_t>(x) * bpp / 8;
    if (bpp == 8) {
        const RGBQUAD q = info.colours[p[0]];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (bpp == 16) {
        const unsigned v = p[0] | (p[1] << 8);
        auto level = [](unsigned five) { return static_cast<BYTE>((five << 3) | (five >> 2)); };
        return RGB(level((v >> 10) & 31), level((v >> 5) & 31), level(v & 31));
    }
    return RGB(p[2], p[1], p[0]);
}

// Pixel x of memory row `row` set to table entry `entry`'s colour.
void WritePixel(const Info& info, std::vector<BYTE>& bits, int row, int x, int entry) {
    const int bpp = info.header.biBitCount;
    BYTE* p = bits.data() + Stride(bpp) * row + static_cast<size_t>(x) * bpp / 8;
    const COLORREF c = kRows[entry];
    if (bpp == 8) {
        p[0] = static_cast<BYTE>(entry);
    } else if (bpp == 16) {
        const unsigned v =
            ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
    } else {
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 0;
    }
}

// A band of scan lines and what the call answers: the scan lines the buffer holds, lowest first.
struct BandCase {
    UINT start, count;
    int answer;
    std::vector<int> scans;
};
const BandCase kBands[] = {
    {0, 4, 4, {0, 1, 2, 3}}, {0, 1, 1, {0}},     // the bottom line, in either row order
    {3, 1, 1, {3}},                              // the top line
    {1, 2, 2, {1, 2}},       {2, 9, 2, {2, 3}},  // past the top: the lines there are
    {4, 1, 0, {}},                               // starting above the top
    {UINT_MAX, 2, 0, {}},                        // far above, without wrapping round
};

// The scan line in memory row `row` of a band buffer: a bottom-up layout starts with the lowest
// line, a top-down one with the highest.
int ScanInRow(const BandCase& band, bool topDown, int row) {
    const int n = static_cast<int>(band.scans.size());
    return band.scans[topDown ? n - 1 - row : row];
}

TEST_F(GdiTest, GetDIBitsCountsScanLinesFromTheBottomInBothRowOrders) {
    HDC screen = GetDC(nullptr);
    Canvas image(CreateCompatibleBitmap(screen, kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) SetPixel(image.dc, x, y, kRows[y]);
    SelectObject(image.dc, image.previous);  // GetDIBits reads a bitmap no context holds
    for (int bpp : {32, 16, 8})
        for (bool topDown : {false, true})
            for (const BandCase& band : kBands) {
                SCOPED_TRACE(::testing::Message()
                             << bpp << " bits, " << (topDown ? "top-down" : "bottom-up")
                             << ", lines " << band.start << " + " << band.count);
                Info info = Layout(bpp, topDown ? -kHeight : kHeight);
                std::vector<BYTE> bits(Stride(bpp) * 10, 0xAA);
                EXPECT_EQ(GetDIBits(screen, image.bitmap, band.start, band.count, bits.data(),
                                    info.get(), DIB_RGB_COLORS),
                          band.answer);
                const int rows = static_cast<int>(band.scans.size());
                for (int row = 0; row < rows; ++row) {
                    const COLORREF want = kRows[kHeight - 1 - ScanInRow(band, topDown, row)];
                    EXPECT_EQ(ReadPixel(info, bits, row, 0), want) << "row " << row;
                    EXPECT_EQ(ReadPixel(info, bits, row, 1), want) << "row " << row;
                }
                for (size_t i = Stride(bpp) * rows; i < bits.size(); ++i) {
                    ASSERT_EQ(bits[i], 0xAA) << "byte " << i << " past the band";
                }
            }
    SelectObject(image.dc, image.bitmap);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, SetDIBitsCountsScanLinesFromTheBottomInBothRowOrders) {
    HDC screen = GetDC(nullptr);
    for (int bpp : {32, 16, 8})
        for (bool topDown : {false, true})
            for (const BandCase& band : kBands) {
                SCOPED_TRACE(::testing::Message()
                             << bpp << " bits, " << (topDown ? "top-down" : "bottom-up")
                             << ", lines " << band.start << " + " << band.count);
                Info info = Layout(bpp, topDown ? -kHeight : kHeight);
                // Memory row r of the buffer carries colour r, so each bitmap row names the
                // buffer row it came from. Only the lines in the bitmap are read, at most 4.
                std::vector<BYTE> bits(Stride(bpp) * 4, 0);
                for (int row = 0; row < 4; ++row)
                    for (int x = 0; x < kWidth; ++x) WritePixel(info, bits, row, x, row);
                HBITMAP b = CreateCompatibleBitmap(screen, kWidth, kHeight);
                EXPECT_EQ(SetDIBits(screen, b, band.start, band.count, bits.data(), info.get(),
                                    DIB_RGB_COLORS),
                          band.answer);
                Canvas image(b);
                std::vector<COLORREF> want(kHeight, RGB(0, 0, 0));
                const int rows = static_cast<int>(band.scans.size());
                for (int row = 0; row < rows; ++row) {
                    want[kHeight - 1 - ScanInRow(band, topDown, row)] = kRows[row];
                }
                for (int y = 0; y < kHeight; ++y) {
                    EXPECT_EQ(image.At(0, y), want[y]) << "bitmap row " << y;
                    EXPECT_EQ(image.At(1, y), want[y]) << "bitmap row " << y;
                }
            }
    ReleaseDC(nullptr, screen);
}

// A 2x2 image, A B over C D, stretched by StretchDIBits from either row order onto 2x2 pixels of
// 32, 16 and 8 bits with both engines.
TEST_F(GdiTest, StretchDIBitsTakesSourceRowsFromTheBottom) {
    const COLORREF A = kRows[0], B = kRows[1], C = kRows[2], D = kRows[3], F = RGB(0, 0, 0);
    const struct {
        const char* what;
        int sx, sy, sw, sh;
        int answerBottomUp, answerTopDown;  // the top-down source draws nothing mirrored
        COLORREF bottomUp[4];               // the 2x2 destination, row by row
    } cases[] = {
        {"the bottom-left pixel", 0, 0, 1, 1, 1, 1, {C, F, F, F}},
        {"the top-left pixel", 0, 1, 1, 1, 1, 1, {A, F, F, F}},
        {"the bottom-right pixel", 1, 0, 1, 1, 1, 1, {D, F, F, F}},
        {"the whole image", 0, 0, 2, 2, 2, 2, {A, B, C, D}},
        {"mirrored top to bottom", 0, 1, 2, -2, 2, 0, {C, D, A, B}},
        {"mirrored left to right", 1, 0, -2, 2, 2, 0, {B, A, D, C}},
    };
    for (bool topDown : {false, true}) {
        Info src = DibInfo(32, 2, topDown ? -2 : 2);
        // Memory rows: a bottom-up image stores C D first.
        const COLORREF first[2] = {topDown ? A : C, topDown ? B : D};
        const COLORREF second[2] = {topDown ? C : A, topDown ? D : B};
        DWORD pixels[4];
        for (int x = 0; x < 2; ++x) {
            pixels[x] =
                (GetRValue(first[x]) << 16) | (GetGValue(first[x]) << 8) | GetBValue(first[x]);
            pixels[2 + x] =
                (GetRValue(second[x]) << 16) | (GetGValue(second[x]) << 8) | GetBValue(second[x]);
        }
        for (int bpp : {32, 16, 8})
            for (auto path : {platform::BlitPath::kFast, platform::BlitPath::kReference}) {
                platform::SetBlitPathForTesting(path);
                for (const auto& t : cases) {
                    SCOPED_TRACE(::testing::Message()
                                 << t.what << ", " << (topDown ? "top-down" : "bottom-up") << ", "
                                 << bpp << " bits, "
                                 << (path == platform::BlitPath::kFast ? "fast" : "reference"));
                    Info di = Layout(bpp, 2);
                    di.colours[4] = RGBQUAD{0, 0, 0, 0};  // F
                    void* bits;
                    Canvas dst(
                        CreateDIBSection(nullptr, di.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
                    const RECT all{0, 0, 2, 2};
                    FillRect(dst.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    const int w = t.sw < 0 ? -t.sw : t.sw, h = t.sh < 0 ? -t.sh : t.sh;
                    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, w, h, t.sx, t.sy, t.sw, t.sh, pixels,
                                            src.get(), DIB_RGB_COLORS, SRCCOPY),
                              topDown ? t.answerTopDown : t.answerBottomUp);
                    const bool drawn = !topDown || t.answerTopDown != 0;
                    for (int i = 0; i < 4; ++i) {
                        EXPECT_EQ(dst.At(i % 2, i / 2), drawn ? t.bottomUp[i] : F) << "pixel " << i;
                    }
                }
            }
    }
}

}  // namespace
}  // namespace gdi_test

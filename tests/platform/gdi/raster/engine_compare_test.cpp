// The fast raster engine against the reference one on random pixels: every depth pair, the
// raster operations, the stretch modes, keyed copies, odd bit positions and clips.
#include <tests/platform/gdi/gdi_fixture.h>

#include <random>

namespace gdi_test {
namespace {

struct Pair {
    HBITMAP dst;
    std::vector<BYTE> before;
};

// Draws the same operation with both engines from identical starting pixels; the results must
// match byte for byte.
template <class Draw>
void ExpectSameOnBothPaths(int dstBpp, int srcBpp, std::mt19937& rng, Draw draw) {
    void* dbits;
    void* sbits;
    Info di = DibInfo(dstBpp, 37, 13), si = DibInfo(srcBpp, 29, 11);
    HBITMAP src = CreateDIBSection(nullptr, si.get(), DIB_RGB_COLORS, &sbits, nullptr, 0);
    HBITMAP dst = CreateDIBSection(nullptr, di.get(), DIB_RGB_COLORS, &dbits, nullptr, 0);
    BITMAP sb{}, db{};
    GetObjectW(src, sizeof sb, &sb);
    GetObjectW(dst, sizeof db, &db);
    std::uniform_int_distribution<int> byte(0, 255);
    // Few distinct values make keyed and background matches common.
    for (size_t i = 0; i < static_cast<size_t>(sb.bmWidthBytes) * sb.bmHeight; ++i)
        static_cast<BYTE*>(sbits)[i] = static_cast<BYTE>(byte(rng) & 0xF3);
    for (size_t i = 0; i < static_cast<size_t>(db.bmWidthBytes) * db.bmHeight; ++i)
        static_cast<BYTE*>(dbits)[i] = static_cast<BYTE>(byte(rng));
    const std::vector<BYTE> start(static_cast<BYTE*>(dbits),
                                  static_cast<BYTE*>(dbits) + db.bmWidthBytes * db.bmHeight);
    Canvas s(src), d(dst);
    std::vector<BYTE> results[2];
    int i = 0;
    for (auto path : {platform::BlitPath::kReference, platform::BlitPath::kFast}) {
        std::memcpy(dbits, start.data(), start.size());
        platform::SetBlitPathForTesting(path);
        draw(d.dc, s.dc);
        results[i++].assign(static_cast<BYTE*>(dbits), static_cast<BYTE*>(dbits) + start.size());
    }
    if (results[0] != results[1]) {
        size_t at = 0;
        while (results[0][at] == results[1][at]) ++at;
        ADD_FAILURE() << "dst " << dstBpp << " src " << srcBpp << ": first difference at byte "
                      << at << " of " << results[0].size() << " (reference " << int(results[0][at])
                      << ", fast " << int(results[1][at]) << ")";
    }
}

const int kDepths[] = {1, 4, 8, 16, 24, 32};

TEST_F(GdiTest, FastAndReferenceAgreeOnBitBlt) {
    std::mt19937 rng(7);
    const DWORD rops[] = {SRCCOPY,   SRCINVERT, SRCAND,  SRCPAINT,  NOTSRCCOPY, DSTINVERT,
                          BLACKNESS, WHITENESS, PATCOPY, PATINVERT, MERGEPAINT, 0x00B8074Au};
    std::uniform_int_distribution<int> coord(-6, 30);
    for (int db : kDepths)
        for (int sb : kDepths)
            for (DWORD rop : rops) {
                SCOPED_TRACE(::testing::Message() << "rop " << std::hex << rop);
                const int x = coord(rng), y = coord(rng) / 2, sx = coord(rng), sy = coord(rng) / 3;
                const int w = coord(rng) + 8, h = coord(rng) / 2 + 4;
                const COLORREF brushColour = RGB(rng() & 255, rng() & 255, rng() & 255);
                ExpectSameOnBothPaths(db, sb, rng, [&](HDC d, HDC s) {
                    HBRUSH brush = CreateSolidBrush(brushColour);
                    HGDIOBJ old = SelectObject(d, brush);
                    SetBkColor(s, RGB(0, 0, 0));
                    SetTextColor(d, RGB(0x40, 0x80, 0xC0));
                    IntersectClipRect(d, 1, 1, 33, 12);
                    BitBlt(d, x, y, w, h, s, sx, sy, rop);
                    SelectClipRgn(d, nullptr);
                    SelectObject(d, old);
                    DeleteObject(brush);
                });
            }
}

// A monochrome device-dependent source expands through the text and background colours; the
// fast engine has its own loops for it, tried at odd bit positions and widths.
TEST_F(GdiTest, FastAndReferenceAgreeOnMonochromeSources) {
    std::mt19937 rng(11);
    std::vector<BYTE> maskBits(4 * 11);  // 29 pixels: rows of 4 bytes, the last one partly used
    for (BYTE& b : maskBits) b = static_cast<BYTE>(rng());
    HBITMAP mask = CreateBitmap(29, 11, 1, 1, maskBits.data());
    Canvas m(mask);
    for (int dstBpp : {32, 24, 16, 8})
        for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT})
            for (int sx : {0, 1, 3, 7}) {
                SCOPED_TRACE(::testing::Message() << "dst " << dstBpp << " rop " << std::hex << rop
                                                  << std::dec << " sx " << sx);
                void* dbits;
                Info di = DibInfo(dstBpp, 37, 13);
                HBITMAP dst =
                    CreateDIBSection(nullptr, di.get(), DIB_RGB_COLORS, &dbits, nullptr, 0);
                BITMAP db{};
                GetObjectW(dst, sizeof db, &db);
                const std::size_t size = static_cast<std::size_t>(db.bmWidthBytes) * db.bmHeight;
                for (std::size_t k = 0; k < size; ++k)
                    static_cast<BYTE*>(dbits)[k] = static_cast<BYTE>(rng());
                const std::vector<BYTE> start(static_cast<BYTE*>(dbits),
                                              static_cast<BYTE*>(dbits) + size);
                Canvas d(dst);
                SetTextColor(d.dc, RGB(0x12, 0x80, 0xC0));
                SetBkColor(d.dc, RGB(0xF0, 0x20, 0x08));
                std::vector<BYTE> results[2];
                int n = 0;
                for (auto path : {platform::BlitPath::kReference, platform::BlitPath::kFast}) {
                    std::memcpy(dbits, start.data(), size);
                    platform::SetBlitPathForTesting(path);
                    BitBlt(d.dc, 2, 1, 29 - sx - 2, 9, m.dc, sx, 1, rop);
                    results[n++].assign(static_cast<BYTE*>(dbits),
                                        static_cast<BYTE*>(dbits) + size);
                }
                EXPECT_TRUE(results[0] == results[1]);
            }
}

TEST_F(GdiTest, FastAndReferenceAgreeOnStretchAndKeyedCopies) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-5, 25), size(-40, 40);
    for (int db : kDepths)
        for (int sb : kDepths)
            for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR}) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode);
                const int x = coord(rng), y = coord(rng), w = size(rng), h = size(rng);
                const int sx = coord(rng), sy = coord(rng), sw = size(rng), sh = size(rng);
                ExpectSameOnBothPaths(db, sb, rng, [&](HDC d, HDC s) {
                    SetStretchBltMode(d, mode);
                    StretchBlt(d, x, y, w, h, s, sx, sy, sw, sh,
                               mode == WHITEONBLACK ? SRCINVERT : SRCCOPY);
                });
                SCOPED_TRACE("keyed");
                ExpectSameOnBothPaths(db, sb, rng, [&](HDC d, HDC s) {
                    // A key that is common in the random data (bytes masked with 0xF3).
                    const COLORREF key = GetPixel(s, 3, 3);
                    TransparentBlt(d, x, y, std::abs(w) + 1, std::abs(h) + 1, s, sx, sy,
                                   std::abs(sw) + 1, std::abs(sh) + 1, key);
                    TransparentBlt(d, x, y, 20, 9, s, 1, 1, 20, 9, key);
                });
            }
}

}  // namespace
}  // namespace gdi_test

// The fast raster engine against the reference one on random pixels, with each kernel set the
// CPU runs: every depth pair, the raster operations, the stretch modes, keyed copies, odd bit
// positions, clips, copies within one bitmap, and both ways into the engine (straight from the
// call, and through a job).
#include <tests/platform/gdi/gdi_fixture.h>

#include <random>
#include <sstream>
#include <string>

namespace gdi_test {
namespace {

// The fast engine with one kernel set; the sets this CPU cannot run are left out.
struct FastEngine {
    const char* name;
    platform::PixelKernelSet kernels;
};
std::vector<FastEngine> FastEngines() {
    std::vector<FastEngine> out;
    const platform::PixelKernelSet chosen = platform::GetPixelKernelsForTesting();
    for (FastEngine e : {FastEngine{"baseline kernels", platform::PixelKernelSet::kBaseline},
                         FastEngine{"AVX2 kernels", platform::PixelKernelSet::kAvx2},
                         FastEngine{"AVX-512 kernels", platform::PixelKernelSet::kAvx512}}) {
        if (platform::SetPixelKernelsForTesting(e.kernels)) out.push_back(e);
    }
    platform::SetPixelKernelsForTesting(chosen);
    return out;
}

// Draws with the reference engine and then with the fast one and each kernel set, from the
// same starting pixels each time; every result must match the reference byte for byte.
template <class Reset, class Draw, class Read>
void ExpectEnginesAgree(const std::string& what, Reset reset, Draw draw, Read read) {
    reset();
    platform::SetBlitPathForTesting(platform::BlitPath::kReference);
    draw();
    const std::vector<BYTE> reference = read();
    const platform::PixelKernelSet chosen = platform::GetPixelKernelsForTesting();
    platform::SetBlitPathForTesting(platform::BlitPath::kFast);
    for (const FastEngine& engine : FastEngines()) {
        platform::SetPixelKernelsForTesting(engine.kernels);
        reset();
        draw();
        const std::vector<BYTE> fast = read();
        if (fast != reference) {
            std::size_t at = 0;
            while (fast[at] == reference[at]) ++at;
            ADD_FAILURE() << what << ", " << engine.name << ": first difference at byte " << at
                          << " of " << reference.size() << " (reference " << int(reference[at])
                          << ", fast " << int(fast[at]) << ")";
        }
    }
    platform::SetPixelKernelsForTesting(chosen);
}

void Randomise(HBITMAP bitmap, std::mt19937& rng, BYTE valueMask) {
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    auto* bits = static_cast<BYTE*>(bm.bmBits);
    for (size_t i = 0; i < static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight; ++i) {
        bits[i] = static_cast<BYTE>(rng() & valueMask);
    }
}

// A destination and a source DIB section of random pixels (the source's masked: few distinct
// values make keyed and background matches common), and the destination's first pixels, from
// which each engine starts drawing.
struct RandomPair {
    Info di, si;
    void* dbits = nullptr;
    void* sbits = nullptr;
    Canvas s, d;
    std::vector<BYTE> start;

    RandomPair(int dstBpp, int dw, int dh, int srcBpp, int sw, int sh, std::mt19937& rng,
               BYTE sourceMask)
        : di(DibInfo(dstBpp, dw, dh)),
          si(DibInfo(srcBpp, sw, sh)),
          s(CreateDIBSection(nullptr, si.get(), DIB_RGB_COLORS, &sbits, nullptr, 0)),
          d(CreateDIBSection(nullptr, di.get(), DIB_RGB_COLORS, &dbits, nullptr, 0)) {
        Randomise(s.bitmap, rng, sourceMask);
        Randomise(d.bitmap, rng, 0xFF);
        start = PixelsOf(d.bitmap);
    }
    void Reset() { std::memcpy(dbits, start.data(), start.size()); }
    std::vector<BYTE> Pixels() const { return PixelsOf(d.bitmap); }
};

// The same operation drawn from a source of one depth into a destination of another.
template <class Draw>
void ExpectSameOnBothPaths(int dstBpp, int srcBpp, std::mt19937& rng, Draw draw) {
    RandomPair p(dstBpp, 37, 13, srcBpp, 29, 11, rng, 0xF3);
    ExpectEnginesAgree(
        "dst " + std::to_string(dstBpp) + " src " + std::to_string(srcBpp), [&] { p.Reset(); },
        [&] { draw(p.d.dc, p.s.dc); }, [&] { return p.Pixels(); });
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
                    BitBlt(d, x + w, y, -w, -h, s, sx + w, sy + 2, rop);  // backwards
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
    Canvas m(CreateBitmap(29, 11, 1, 1, maskBits.data()));
    for (int dstBpp : {32, 24, 16, 8})
        for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, MERGECOPY})
            for (int sx : {0, 1, 3, 7}) {
                void* dbits;
                Info di = DibInfo(dstBpp, 37, 13);
                Canvas d(CreateDIBSection(nullptr, di.get(), DIB_RGB_COLORS, &dbits, nullptr, 0));
                Randomise(d.bitmap, rng, 0xFF);
                const std::vector<BYTE> start = PixelsOf(d.bitmap);
                SetTextColor(d.dc, RGB(0x12, 0x80, 0xC0));
                SetBkColor(d.dc, RGB(0xF0, 0x20, 0x08));
                HBRUSH brush = CreateSolidBrush(RGB(0x35, 0x9A, 0x61));
                HGDIOBJ old = SelectObject(d.dc, brush);
                std::ostringstream what;
                what << "dst " << dstBpp << " rop " << std::hex << rop << std::dec << " sx " << sx;
                ExpectEnginesAgree(
                    what.str(), [&] { std::memcpy(dbits, start.data(), start.size()); },
                    [&] { BitBlt(d.dc, 2, 1, 29 - sx - 2, 9, m.dc, sx, 1, rop); },
                    [&] { return PixelsOf(d.bitmap); });
                SelectObject(d.dc, old);
                DeleteObject(brush);
            }
}

// Copies within one bitmap, overlapping in every direction and by whole and partial bytes.
TEST_F(GdiTest, FastAndReferenceAgreeWithinOneBitmap) {
    std::mt19937 rng(5);
    const POINT moves[] = {{8, 0}, {-8, 0}, {2, 0}, {-3, 0}, {0, 2}, {0, -2}, {5, 3}, {-7, -1}};
    const struct {
        DWORD rop;
        bool keyed;
    } ops[] = {{SRCCOPY, false}, {SRCINVERT, false}, {SRCCOPY, true}};
    for (int bpp : kDepths)
        for (auto [rop, keyed] : ops)
            for (POINT move : moves) {
                void* bits;
                Info info = DibInfo(bpp, 40, 9);
                Canvas c(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
                Randomise(c.bitmap, rng, 0xF3);
                const std::vector<BYTE> start = PixelsOf(c.bitmap);
                const COLORREF key = GetPixel(c.dc, 4, 4);
                std::ostringstream what;
                what << bpp << " bits, rop " << std::hex << rop << std::dec << ", by " << move.x
                     << "," << move.y << (keyed ? ", keyed" : "");
                ExpectEnginesAgree(
                    what.str(), [&] { std::memcpy(bits, start.data(), start.size()); },
                    [&] {
                        if (keyed) {
                            TransparentBlt(c.dc, 3 + move.x, 1 + move.y, 30, 6, c.dc, 3, 1, 30, 6,
                                           key);
                        } else {
                            BitBlt(c.dc, 3 + move.x, 1 + move.y, 30, 6, c.dc, 3, 1, rop);
                        }
                    },
                    [&] { return PixelsOf(c.bitmap); });
            }
}

// Images from memory reach the fast engine through a job, not straight from the call as BitBlt
// does: the same row plans, unscaled and with only the rows scaled (taller, shorter, turned
// over), with a brush in the operation too. The image is the source bitmap's own bits.
TEST_F(GdiTest, FastAndReferenceAgreeOnImagesFromMemory) {
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> coord(-6, 30);
    const DWORD rops[] = {SRCCOPY, SRCINVERT, SRCAND, 0x00B8074Au};
    for (int db : kDepths)
        for (int sb : kDepths)
            for (DWORD rop : rops)
                for (int rowsDrawn : {9, 14, 5, -9}) {
                    SCOPED_TRACE(::testing::Message() << "rop " << std::hex << rop << std::dec
                                                      << ", " << rowsDrawn << " rows");
                    const int x = coord(rng), y = coord(rng) / 3, sx = coord(rng) / 2;
                    const int w = coord(rng) + 8;
                    const COLORREF brushColour = RGB(rng() & 255, rng() & 255, rng() & 255);
                    ExpectSameOnBothPaths(db, sb, rng, [&](HDC d, HDC s) {
                        BITMAP image{};
                        GetObjectW(GetCurrentObject(s, OBJ_BITMAP), sizeof image, &image);
                        Info info = DibInfo(sb, image.bmWidth, image.bmHeight);
                        SetStretchBltMode(d, COLORONCOLOR);
                        HBRUSH brush = CreateSolidBrush(brushColour);
                        HGDIOBJ old = SelectObject(d, brush);
                        IntersectClipRect(d, 1, 1, 33, 12);
                        StretchDIBits(d, x, y, w, rowsDrawn, sx, 1, w, 9, image.bmBits, info.get(),
                                      DIB_RGB_COLORS, rop);
                        SelectClipRgn(d, nullptr);
                        SelectObject(d, old);
                        DeleteObject(brush);
                    });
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
                    const DWORD rop = mode == WHITEONBLACK ? SRCINVERT : SRCCOPY;
                    StretchBlt(d, x, y, w, h, s, sx, sy, sw, sh, rop);
                    StretchBlt(d, x, y, std::abs(w) + 1, 7, s, sx, sy, std::abs(w) + 1, 7, rop);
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

// 32-bit images stretched wider, or shrunk to no less than half, go a vector at a time, their
// repeated rows stored together: every width against the vectors' lanes, sources narrower than
// one vector and than two, the last columns of the source row, clipped edges that start in the
// middle of a repeated pixel, rows repeated once, twice and more, shrinks on both sides of half,
// and mirrored images (which map their columns the same way but gather one at a time).
TEST_F(GdiTest, FastAndReferenceAgreeOnGatheredStretches) {
    struct Case {
        int srcWidth, sx, sw, x, w, sh, h;
    };
    const Case cases[] = {
        {50, 0, 32, 0, 64, 8, 16},   {50, 0, 43, 0, 64, 8, 12},    {50, 0, 50, 3, 100, 8, 20},
        {50, 5, 7, 0, 21, 3, 13},    {50, 0, 3, 0, 8, 2, 5},       {50, 0, 1, 0, 17, 1, 4},
        {50, 2, 9, 0, 9, 8, 8},      {50, 40, 10, 0, 33, 8, 17},   {50, 0, 50, -7, 110, 8, 20},
        {50, 1, 49, 101, 40, 8, 16}, {50, 0, 8, 0, 16, 8, 9},      {50, 0, 48, 0, 49, 8, 16},
        {50, 0, 50, 0, 30, 8, 5},    {50, 0, 50, 0, 25, 8, 4},     {50, 0, 50, 0, 24, 8, 3},
        {50, 7, 43, -3, 40, 8, 7},   {24, 0, 24, 0, 17, 8, 6},     {24, 0, 24, 0, 12, 8, 8},
        {24, 0, 20, 5, 48, 8, 16},   {50, 0, 50, 100, -90, 8, 16}, {50, 40, -30, 0, 45, 8, 10},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(5);
        RandomPair p(32, 120, 20, 32, c.srcWidth, 8, rng, 0xFF);
        for (DWORD rop : {SRCCOPY, SRCINVERT}) {
            std::ostringstream what;
            what << c.sw << "x" << c.sh << " from " << c.sx << " of " << c.srcWidth << " to " << c.w
                 << "x" << c.h << " at " << c.x << ", rop " << std::hex << rop;
            ExpectEnginesAgree(
                what.str(), [&] { p.Reset(); },
                [&] {
                    SetStretchBltMode(p.d.dc, COLORONCOLOR);
                    StretchBlt(p.d.dc, c.x, 1, c.w, c.h, p.s.dc, c.sx, 0, c.sw, c.sh, rop);
                },
                [&] { return p.Pixels(); });
        }
    }
}

// A stretch's row and column maps are kept for the next stretch made the same way: stretches
// that differ from the one before in one thing only (where the source starts, how far the
// destination is clipped, the direction, how many rows, how many of them are drawn) each take
// maps of their own.
TEST_F(GdiTest, FastAndReferenceAgreeOnStretchesThatDifferInOneThing) {
    std::mt19937 rng(3);
    RandomPair p(32, 90, 64, 32, 30, 12, rng, 0xFF);
    HDC d = p.d.dc, s = p.s.dc;
    ExpectEnginesAgree(
        "stretches one after another", [&] { p.Reset(); },
        [&] {
            SetStretchBltMode(d, COLORONCOLOR);
            StretchBlt(d, 0, 0, 50, 10, s, 0, 0, 20, 5, SRCCOPY);
            StretchBlt(d, 0, 10, 50, 10, s, 4, 0, 20, 5, SRCCOPY);    // source x
            StretchBlt(d, 0, 20, 50, 10, s, 4, 3, 20, 5, SRCCOPY);    // source y
            StretchBlt(d, -6, 30, 50, 10, s, 4, 3, 20, 5, SRCCOPY);   // clipped left
            StretchBlt(d, 49, 40, -50, 10, s, 4, 3, 20, 5, SRCCOPY);  // mirrored
            StretchBlt(d, 0, 50, 50, 14, s, 4, 3, 20, 7, SRCCOPY);    // more rows
            StretchBlt(d, 60, 0, 25, 10, s, 0, 0, 10, 5, SRCCOPY);    // same ratio
            // Fewer rows and pixels for a clip, then all of them.
            IntersectClipRect(d, 60, 20, 70, 23);
            StretchBlt(d, 60, 20, 25, 10, s, 7, 2, 10, 5, SRCCOPY);
            SelectClipRgn(d, nullptr);
            StretchBlt(d, 60, 20, 25, 10, s, 7, 2, 10, 5, SRCCOPY);
        },
        [&] { return p.Pixels(); });
}

// Into rows exactly 4 KiB apart (a 1024-pixel 32-bit frame) the kernels store in halves and
// short copies take a loop of their own: sprites of every width around the vectors' and the
// copy's limits, from another bitmap, copied, XORed and keyed.
TEST_F(GdiTest, FastAndReferenceAgreeIntoRows4KiBApart) {
    std::mt19937 rng(9);
    RandomPair p(32, 1024, 40, 32, 300, 24, rng, 0xF3);
    HDC d = p.d.dc, s = p.s.dc;
    const COLORREF key = GetPixel(s, 3, 3);
    for (int w : {1, 3, 8, 9, 31, 64, 255, 256, 257, 300}) {
        for (int h : {7, 8, 24}) {
            for (DWORD rop : {SRCCOPY, SRCINVERT, 0u}) {
                std::ostringstream what;
                what << w << "x" << h << (rop ? ", rop " : ", keyed") << std::hex << rop;
                ExpectEnginesAgree(
                    what.str(), [&] { p.Reset(); },
                    [&] {
                        if (rop) {
                            BitBlt(d, 700, 5, w, h, s, 0, 0, rop);
                        } else {
                            TransparentBlt(d, 700, 5, w, h, s, 0, 0, w, h, key);
                        }
                    },
                    [&] { return p.Pixels(); });
            }
        }
    }
}

}  // namespace
}  // namespace gdi_test

// Drawing: frame positions and clipping, both transparent paths, the scratch context, and the
// calls that must draw nothing.
#include <climits>

#include <tests/corvaneui/bitmap/bitmap_fixture.h>

namespace {

using namespace bitmap_test;
using platform::VersionFamily;

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr int kImageWidth = 400, kImageHeight = 100;

// Every pixel tells where it came from; a scattering of pixels holds the key colour.
COLORREF FramesPixel(int x, int y) {
    if ((x + 3 * y) % 11 == 0) return kKey;
    return RGB(x & 0xFF, y, 1 + (x >> 8) * 100);
}

// What a canvas should hold after w x h pixels from the image at (sx, sy) were drawn at
// (dx, dy): the image where the source lies inside it (and is not keyed), the canvas elsewhere,
// as the display shows them. Keyed, a pixel is left out where the display holds the key's
// colour: at 8 bits colours near the key become it when the image is loaded.
std::vector<COLORREF> Expected(ShownColours& shown, const Canvas& canvas, int dx, int dy,
                               long long sx, long long sy, int w, int h, bool keyed) {
    std::vector<COLORREF> out;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const long long ix = sx + (x - dx), iy = sy + (y - dy);
            const bool inFrame = x >= dx && x < dx + w && y >= dy && y < dy + h;
            const bool inImage = ix >= 0 && ix < kImageWidth && iy >= 0 && iy < kImageHeight;
            COLORREF c = shown(Canvas::Background(x, y));
            if (inFrame && inImage) {
                const COLORREF p = shown(FramesPixel(static_cast<int>(ix), static_cast<int>(iy)));
                if (!keyed || p != shown(kKey)) c = p;
            }
            out.push_back(c);
        }
    }
    return out;
}

// A 7 x 2 image for keyed drawing: the key, colours one level off it in each channel, others.
std::string KeyedImage(COLORREF key) {
    return PackedBitmap(7, 2, [key](int x, int y) {
        const COLORREF row[2][7] = {
            {key, key ^ 0x000001, key ^ 0x000100, key ^ 0x010000, key, RGB(0, 0, 0),
             RGB(255, 255, 255)},
            {RGB(0, 255, 255), key, RGB(12, 34, 56), key, RGB(0, 255, 255), RGB(255, 0, 0), key},
        };
        return row[y][x];
    });
}
constexpr COLORREF kOffPaletteKey = RGB(0, 200, 0);  // no entry of the 16- or 256-colour tables

class Draw : public BitmapTest {
protected:
    void SetUp() override { ASSERT_TRUE(frames.LoadBitmapW(L"FRAMES")); }

    ProgramBitmaps resources{{{L"FRAMES", PackedBitmap(kImageWidth, kImageHeight, FramesPixel)},
                              {L"KEYED", KeyedImage(kKey)},
                              {L"GREENKEYED", KeyedImage(kOffPaletteKey)}}};
    TestBitmap frames;
};

TEST_F(Draw, FramePositionsAndClipping) {
    const struct {
        int frameWidth, frameHeight, frame;
        bool transparent;
        long long sx, sy;  // where the frame is taken from; parts outside the image stay undrawn
        const char* what;
    } cases[] = {
        {100, 50, 5, false, 100, 50, "second row"},
        {100, 50, 5, true, 100, 50, "second row"},
        {100, 50, 2, true, 200, 0, "first row"},
        {100, 50, 8, true, 0, 50, "below the image: the last row instead"},
        {100, 50, 8, false, 0, 100, "below the image: nothing"},
        {130, 50, 3, false, 390, 0, "10 columns inside"},
        {130, 50, 4, true, 120, 50, "continues into the next row by offset"},
        {100, 75, 4, false, 0, 75, "25 rows inside"},
        {100, 75, 8, true, 0, 25, "moved up to the last row of frames"},
        {100, 50, -1, false, -100, 0, "before the image"},
        // The offset is 32 bits wide: 128 x 2^25 is 2^32, frame 0's place again.
        {128, 50, 1 << 25, false, 0, 0, "offset wraps to 0"},
        {128, 50, (1 << 25) + 3, true, 384, 0, "offset wraps to the first row"},
        {128, 50, 1 << 24, true, INT_MIN, 0, "offset wraps to INT_MIN: before the image"},
        {128, 50, -(1 << 25) + 1, false, 128, 0, "a negative frame wraps forwards"},
        {100, 50, INT_MAX, false, -100, 0, "offset wraps to -100"},
    };
    ShownColours shown;
    for (VersionFamily family : {VersionFamily::NT, VersionFamily::Win9x}) {
        UseFamily(family);
        // One object per family, so that the mask built for the first frame serves the others.
        TestBitmap bitmap(frames);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << ", frame " << c.frame << " of " << c.frameWidth << "x"
                         << c.frameHeight << (c.transparent ? ", transparent" : "")
                         << (family == VersionFamily::NT ? ", NT" : ", 9x"));
            Canvas canvas(150, 90);
            bitmap.SetFrameSize(c.frameWidth, c.frameHeight);
            if (c.transparent) {
                bitmap.DrawFrameTransparent(canvas.dc(), 10, 5, c.frame, kKey);
            } else {
                bitmap.DrawFrame(canvas.dc(), 10, 5, c.frame);
            }
            EXPECT_EQ(canvas.Pixels(), Expected(shown, canvas, 10, 5, c.sx, c.sy, c.frameWidth,
                                                c.frameHeight, c.transparent));
        }
    }
}

TEST_F(Draw, WholeImagePlainStretchedAndTransparent) {
    ShownColours shown;
    for (VersionFamily family : {VersionFamily::NT, VersionFamily::Win9x}) {
        UseFamily(family);
        Canvas plain(420, 110), stretched(420, 110), keyed(420, 110);
        frames.Draw(plain.dc(), 7, 3);
        frames.Strench(stretched.dc(), 7, 3, kImageWidth, kImageHeight);
        frames.DrawTransparent(keyed.dc(), 7, 3, kKey);
        const std::vector<COLORREF> image =
            Expected(shown, plain, 7, 3, 0, 0, kImageWidth, kImageHeight, false);
        EXPECT_EQ(plain.Pixels(), image);
        EXPECT_EQ(stretched.Pixels(), image);
        EXPECT_EQ(keyed.Pixels(),
                  Expected(shown, keyed, 7, 3, 0, 0, kImageWidth, kImageHeight, true));
    }
}

// Both paths leave exactly the key's pixels out, also where the display's palette has no entry
// of the key colour; a pixel one level off the key is drawn, as far as the display can tell the
// two apart.
TEST_F(Draw, TransparentPathsAgreeAtEveryDepth) {
    const struct {
        const wchar_t* image;
        COLORREF key;
    } keys[] = {{L"KEYED", kKey}, {L"GREENKEYED", kOffPaletteKey}};
    for (int depth : {32, 24, 16, 8, 4}) {
        UseDepth(depth);
        for (const auto& k : keys) {
            SCOPED_TRACE(::testing::Message() << depth << " bits, key " << std::hex << k.key);
            std::vector<COLORREF> results[2];
            for (VersionFamily family : {VersionFamily::NT, VersionFamily::Win9x}) {
                UseFamily(family);
                CBitmapEx keyed;
                ASSERT_TRUE(keyed.LoadBitmapW(k.image));
                Canvas canvas(9, 4);
                keyed.DrawTransparent(canvas.dc(), 1, 1, k.key);
                results[family == VersionFamily::Win9x] = canvas.Pixels();
            }
            EXPECT_EQ(results[0], results[1]);
            const std::vector<COLORREF> untouched = Canvas(9, 4).Pixels();
            const std::pair<int, int> keyPixels[] = {{0, 0}, {4, 0}, {1, 1}, {3, 1}, {6, 1}};
            for (auto [x, y] : keyPixels) {
                const std::size_t at = static_cast<std::size_t>((y + 1) * 9 + x + 1);
                EXPECT_EQ(results[0][at], untouched[at]) << "key pixel " << x << "," << y;
            }
            if (depth >= 24) {
                EXPECT_EQ(results[0][1 * 9 + 2], k.key ^ 0x000001);  // one level off
                EXPECT_EQ(results[0][1 * 9 + 4], k.key ^ 0x010000);
                EXPECT_EQ(results[0][2 * 9 + 3], RGB(12, 34, 56));  // drawn
            }
        }
    }
}

TEST_F(Draw, MaskFollowsANewKey) {
    UseFamily(VersionFamily::Win9x);
    CBitmapEx keyed;
    ASSERT_TRUE(keyed.LoadBitmapW(L"KEYED"));
    for (COLORREF key : {kKey, RGB(0, 255, 255), kKey}) {
        Canvas masked(9, 4), reference(9, 4);
        keyed.DrawTransparent(masked.dc(), 1, 1, key);
        UseFamily(VersionFamily::NT);
        keyed.DrawTransparent(reference.dc(), 1, 1, key);
        UseFamily(VersionFamily::Win9x);
        EXPECT_EQ(masked.Pixels(), reference.Pixels()) << std::hex << key;
    }
}

TEST_F(Draw, GivenMemoryContextGetsItsBitmapBack) {
    const struct {
        const char* what;
        void (*draw)(CBitmapEx&, CDC*, CDC*);
    } ops[] = {
        {"Draw", [](CBitmapEx& b, CDC* dc, CDC* mem) { b.Draw(dc, 0, 0, mem); }},
        {"Strench", [](CBitmapEx& b, CDC* dc, CDC* mem) { b.Strench(dc, 0, 0, 50, 20, mem); }},
        {"DrawFrame", [](CBitmapEx& b, CDC* dc, CDC* mem) { b.DrawFrame(dc, 0, 0, 1, mem); }},
        {"DrawTransparent",
         [](CBitmapEx& b, CDC* dc, CDC* mem) { b.DrawTransparent(dc, 0, 0, kKey, mem); }},
        {"DrawFrameTransparent",
         [](CBitmapEx& b, CDC* dc, CDC* mem) { b.DrawFrameTransparent(dc, 0, 0, 1, kKey, mem); }},
    };
    frames.SetFrameSize(100, 50);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap sentinel;
    ASSERT_TRUE(sentinel.CreateBitmap(2, 2, 1, 1, nullptr));
    const HGDIOBJ original = ::SelectObject(mem.m_hDC, sentinel.m_hObject);
    for (VersionFamily family : {VersionFamily::NT, VersionFamily::Win9x}) {
        UseFamily(family);
        for (const auto& op : ops) {
            SCOPED_TRACE(::testing::Message()
                         << op.what << (family == VersionFamily::NT ? " NT" : " 9x"));
            Canvas canvas(60, 30);
            canvas.dc()->SetBkColor(RGB(1, 2, 3));
            canvas.dc()->SetTextColor(RGB(4, 5, 6));
            const std::vector<COLORREF> before = canvas.Pixels();
            op.draw(frames, canvas.dc(), &mem);
            EXPECT_EQ(::GetCurrentObject(mem.m_hDC, OBJ_BITMAP), sentinel.m_hObject);
            EXPECT_NE(canvas.Pixels(), before);
            EXPECT_EQ(canvas.dc()->GetBkColor(), RGB(1, 2, 3));
            EXPECT_EQ(canvas.dc()->GetTextColor(), RGB(4, 5, 6));
        }
    }
    ::SelectObject(mem.m_hDC, original);
}

TEST_F(Draw, CallsThatDrawNothing) {
    TestBitmap none;
    TestBitmap noFrames(frames);
    noFrames.SetFrameSize(0, 50);
    CDC noHandle;
    const struct {
        const char* what;
        void (*draw)(CBitmapEx& loaded, CBitmapEx& none, CBitmapEx& noFrames, CDC* dc, CDC* bad);
    } cases[] = {
        {"null context",
         [](CBitmapEx& b, CBitmapEx&, CBitmapEx&, CDC*, CDC*) {
             b.Draw(nullptr, 0, 0);
             b.Strench(nullptr, 0, 0, 5, 5);
             b.DrawFrame(nullptr, 0, 0, 0);
             b.DrawTransparent(nullptr, 0, 0, kKey);
             b.DrawFrameTransparent(nullptr, 0, 0, 0, kKey);
         }},
        {"context without a handle",
         [](CBitmapEx& b, CBitmapEx&, CBitmapEx&, CDC*, CDC* bad) {
             b.Draw(bad, 0, 0);
             b.Strench(bad, 0, 0, 5, 5);
             b.DrawFrame(bad, 0, 0, 0);
             b.DrawTransparent(bad, 0, 0, kKey);
             b.DrawFrameTransparent(bad, 0, 0, 0, kKey);
         }},
        {"no image",
         [](CBitmapEx&, CBitmapEx& n, CBitmapEx&, CDC* dc, CDC*) {
             n.Draw(dc, 0, 0);
             n.Strench(dc, 0, 0, 5, 5);
             n.DrawFrame(dc, 0, 0, 0);
             n.DrawTransparent(dc, 0, 0, kKey);
             n.DrawFrameTransparent(dc, 0, 0, 0, kKey);
         }},
        {"frame width 0",
         [](CBitmapEx&, CBitmapEx&, CBitmapEx& f, CDC* dc, CDC*) {
             f.DrawFrame(dc, 0, 0, 3);
             f.DrawFrameTransparent(dc, 0, 0, 3, kKey);
         }},
        {"stretched to nothing",
         [](CBitmapEx& b, CBitmapEx&, CBitmapEx&, CDC* dc, CDC*) { b.Strench(dc, 0, 0, 0, 10); }},
        {"outside the clip",
         [](CBitmapEx& b, CBitmapEx&, CBitmapEx&, CDC* dc, CDC*) {
             dc->IntersectClipRect(0, 0, 20, 10);
             b.DrawTransparent(dc, 20, 0, kKey);
             b.DrawFrameTransparent(dc, 0, 10, 0, kKey);
             ::SelectClipRgn(dc->GetSafeHdc(), nullptr);  // to read every pixel back
         }},
    };
    frames.SetFrameSize(100, 50);
    for (VersionFamily family : {VersionFamily::NT, VersionFamily::Win9x}) {
        UseFamily(family);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Canvas canvas(40, 20);
            const std::vector<COLORREF> before = canvas.Pixels();
            c.draw(frames, none, noFrames, canvas.dc(), &noHandle);
            EXPECT_EQ(canvas.Pixels(), before);
        }
    }
}

}  // namespace

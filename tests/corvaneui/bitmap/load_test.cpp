// Loading bitmap resources into the screen's format.
#include <tests/corvaneui/bitmap/bitmap_fixture.h>

#include <platform/user/resources/image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace bitmap_test;

class Load : public BitmapTest {};

// The display starts at the depth CORVANE_DISPLAY_DEPTH names, which the runs of the UI tests at
// 8 and 16 bits rely on; a value that is no depth leaves it at 32.
TEST(DisplayDepth, StartsAtTheDepthTheEnvironmentNames) {
    const char* wanted = std::getenv("CORVANE_DISPLAY_DEPTH");
    int expected = 32;
    for (const char* depth : {"1", "4", "8", "16", "24", "32"}) {
        if (wanted && std::strcmp(wanted, depth) == 0) expected = std::atoi(depth);
    }
    EXPECT_EQ(DisplayDepth(), expected) << (wanted ? wanted : "(not set)");
}

TEST_F(Load, LibraryBitmapsByNameAndId) {
    const struct {
        const char* what;
        std::function<bool(CBitmapEx&)> load;
        int width, height;
    } cases[] = {
        {"BTNU", [](CBitmapEx& b) { return b.LoadBitmapW(L"BTNU"); }, 72, 22},
        {"btnd, any case", [](CBitmapEx& b) { return b.LoadBitmapW(L"btnd"); }, 72, 22},
        {"6001", [](CBitmapEx& b) { return b.LoadBitmapW(6001u); }, 236, 150},
        {"0x10000 + 6001", [](CBitmapEx& b) { return b.LoadBitmapW(0x10000u + 6001u); }, 236, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmap b;
        ASSERT_TRUE(c.load(b));
        EXPECT_EQ(b.GetWidth(), c.width);
        EXPECT_EQ(b.GetHeight(), c.height);
        EXPECT_FALSE(b.IsDibSection());  // the screen's own format
        EXPECT_EQ(b.Describe().bmBitsPixel, DisplayDepth());
    }
    // Only the low 16 bits of an id count: the very same pixels.
    CBitmapEx plain, high;
    ASSERT_TRUE(plain.LoadBitmapW(6001u));
    ASSERT_TRUE(high.LoadBitmapW(0x10000u + 6001u));
    EXPECT_EQ(DrawnPixels(plain), DrawnPixels(high));
}

TEST_F(Load, ImageTakesTheDisplayFormatWhateverTheResourceDepth) {
    const ProgramBitmaps resources({{L"TWOCOLOURS", PackedBitmap(4, 2, [](int x, int) {
                                         return x < 2 ? RGB(255, 0, 0) : RGB(255, 255, 255);
                                     })}});
    for (int depth : {32, 24, 16, 8, 4}) {
        SCOPED_TRACE(depth);
        UseDepth(depth);
        TestBitmap b;
        ASSERT_TRUE(b.LoadBitmapW(L"TWOCOLOURS"));
        EXPECT_FALSE(b.IsDibSection());
        EXPECT_EQ(b.Describe().bmBitsPixel, depth);
        Canvas canvas(4, 2);
        b.Draw(canvas.dc(), 0, 0);
        EXPECT_EQ(canvas.At(0, 1), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(3, 0), RGB(255, 255, 255));
    }
}

TEST_F(Load, MissingNameFailsAndKeepsWhatWasThere) {
    TestBitmap fresh;
    EXPECT_FALSE(fresh.LoadBitmapW(L"NO_SUCH_BITMAP"));
    EXPECT_FALSE(fresh.LoadBitmapW(5999u));
    EXPECT_EQ(fresh.Image(), nullptr);
    EXPECT_EQ(fresh.GetWidth(), 0);
    EXPECT_EQ(fresh.GetHeight(), 0);

    TestBitmap loaded;
    ASSERT_TRUE(loaded.LoadBitmapW(L"BTNU"));
    const HBITMAP image = loaded.Image();
    const std::vector<COLORREF> before = DrawnPixels(loaded);
    EXPECT_FALSE(loaded.LoadBitmapW(L"NO_SUCH_BITMAP"));
    EXPECT_EQ(loaded.Image(), image);
    EXPECT_EQ(loaded.GetWidth(), 72);
    EXPECT_EQ(loaded.GetHeight(), 22);
    EXPECT_EQ(DrawnPixels(loaded), before);
}

TEST_F(Load, LoadingAgainReleasesTheEarlierImage) {
    TestBitmap b;
    ASSERT_TRUE(b.LoadBitmapW(L"BTNU"));
    const HBITMAP first = b.Image();
    ASSERT_TRUE(b.LoadBitmapW(6001u));
    EXPECT_EQ(::GetObjectType(first), 0u) << "the first image was not deleted";
    EXPECT_EQ(b.GetWidth(), 236);
    EXPECT_EQ(b.GetHeight(), 150);
}

// The screen-format copy cannot be made (it would pass GDI's size limit) although the resource
// itself loads: the object keeps its image and the size that goes with it.
TEST_F(Load, FailedScreenCopyKeepsImageAndSize) {
    // Just past 256 MiB at the display's depth; as a 1-bit resource 8 MiB at 32 bits, 33 at 8.
    const int side = static_cast<int>(std::sqrt(256.0 * 1024 * 1024 * 8 / DisplayDepth())) + 8;
    std::string packed;
    testing_res::PutU32(packed, 40);
    testing_res::PutU32(packed, side);
    testing_res::PutU32(packed, side);
    testing_res::PutU16(packed, 1);
    testing_res::PutU16(packed, 1);
    for (int i = 0; i < 6; ++i) testing_res::PutU32(packed, 0);
    packed += std::string("\0\0\0\0\xff\xff\xff\0", 8);  // black, white
    packed.resize(packed.size() + std::size_t((side + 31) / 32 * 4) * side, '\0');
    const ProgramBitmaps resources({{L"HUGE", packed}});
    // The resource itself loads: only the copy into the screen's format fails.
    const HANDLE dib =
        ::LoadImageW(platform::ProgramModule(), L"HUGE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(dib, nullptr);
    ::DeleteObject(dib);

    TestBitmap b;
    ASSERT_TRUE(b.LoadBitmapW(L"BTNU"));
    const HBITMAP image = b.Image();
    EXPECT_FALSE(b.LoadBitmapW(L"HUGE"));
    EXPECT_EQ(b.Image(), image);
    EXPECT_EQ(b.GetWidth(), 72);
    EXPECT_EQ(b.GetHeight(), 22);
}

}  // namespace

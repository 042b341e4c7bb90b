// The headless display: composition in Z order, the screen as an image, backend selection.
#include <tests/platform/user/window_test_support.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <platform/gdi/gdi.h>
#include <platform/user/display/headless_backend.h>

namespace windowing_test {
namespace {

class DisplayTest : public WindowTest {
protected:
    static void Fill(HWND hwnd, COLORREF colour) {
        HDC dc = GetDC(hwnd);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }
    void SetUp() override {
        WindowTest::SetUp();
        PaintNothing();  // the colours filled in stay
    }
};

TEST_F(DisplayTest, WindowsAreComposedInZOrderWithChildrenClipped) {
    HWND lower = CreateTop(10, 10, 50, 50);
    HWND upper = CreateTop(40, 40, 50, 50);
    HWND child = CreateChild(lower, 1, 40, 0, 30, 20);  // sticks out of its parent on the right
    HWND hidden = CreateTop(0, 0, 5, 5, false);
    Pump();
    Fill(lower, RGB(255, 0, 0));
    Fill(upper, RGB(0, 255, 0));
    Fill(child, RGB(0, 0, 255));
    Fill(hidden, RGB(255, 255, 255));
    platform::display::ComposeScreen();
    struct Probe {
        const char* name;
        int x, y;
        COLORREF expected;
    };
    for (const Probe& p :
         {Probe{"lower alone", 15, 15, RGB(255, 0, 0)},
          Probe{"upper over lower", 45, 45, RGB(0, 255, 0)},
          Probe{"child in its parent", 52, 15, RGB(0, 0, 255)},
          Probe{"child clipped by its parent", 62, 15, RGB(0, 0, 0)},
          Probe{"hidden window", 2, 2, RGB(0, 0, 0)}, Probe{"desktop", 500, 500, RGB(0, 0, 0)}}) {
        EXPECT_EQ(platform::GetScreenPixel(p.x, p.y), p.expected) << p.name;
    }
    // Raising the lower window brings it (and its child) over the other.
    SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    platform::display::ComposeScreen();
    EXPECT_EQ(platform::GetScreenPixel(45, 45), RGB(255, 0, 0));
    // Moving needs no repaint: the surface moves with the window.
    MoveWindow(lower, 200, 200, 50, 50, TRUE);
    platform::display::ComposeScreen();
    EXPECT_EQ(platform::GetScreenPixel(205, 205), RGB(255, 0, 0));
    EXPECT_EQ(platform::GetScreenPixel(15, 15), RGB(0, 0, 0));
}

TEST_F(DisplayTest, ScreenAsBmpAndPng) {
    ASSERT_TRUE(platform::display::SetScreenSize(8, 4));  // small files, quick to check
    HWND hwnd = CreateTop(0, 0, 4, 2);
    Pump();
    Fill(hwnd, RGB(10, 20, 30));
    const std::vector<BYTE> bmp = platform::display::ScreenAsBmp();
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    auto u32 = [&](std::size_t at) {
        return static_cast<DWORD>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
                                  bmp[at + 3] << 24);
    };
    EXPECT_EQ(u32(18), 8u);
    EXPECT_EQ(u32(22), 4u);
    EXPECT_EQ(bmp.size(), 54u + 24u * 4);
    // The top-left pixel is in the last row of the bottom-up file, as blue, green, red.
    const std::size_t topLeft = 54 + 24 * 3;
    EXPECT_EQ((std::vector<int>{bmp[topLeft], bmp[topLeft + 1], bmp[topLeft + 2]}),
              (std::vector<int>{30, 20, 10}));

    const std::vector<BYTE> png = platform::display::ScreenAsPng();
    const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(png.size(), 33u);
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(png[19], 8);  // width, big-endian
    EXPECT_EQ(png[23], 4);  // height
    // The first scan line: filter 0, then the top-left pixel's red, green, blue. The stored
    // block's 5-byte header follows the 2-byte zlib header after the IHDR chunk and IDAT's tag.
    const std::size_t idat = 8 + 25 + 8;
    EXPECT_EQ(std::string(png.begin() + idat - 4, png.begin() + idat), "IDAT");
    EXPECT_EQ((std::vector<int>{png[idat + 7], png[idat + 8], png[idat + 9], png[idat + 10]}),
              (std::vector<int>{0, 10, 20, 30}));

    const std::string path = ::testing::TempDir() + "corvane_screen.png";
    ASSERT_TRUE(platform::display::SaveScreenPng(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(file.size(), png.size());
    std::remove(path.c_str());
    EXPECT_FALSE(platform::display::SaveScreenBmp("/nonexistent-dir/screen.bmp"));
    EXPECT_FALSE(platform::display::SetScreenSize(0, 10));
    ASSERT_TRUE(platform::display::SetScreenSize(1024, 768));
}

TEST_F(DisplayTest, BackendsAreChosenByNameWithHeadlessAsTheFallback) {
    EXPECT_STREQ(platform::display::CurrentBackend().Name(), "headless");
    EXPECT_FALSE(platform::display::SelectBackend("no-such-backend"));
    EXPECT_STREQ(platform::display::CurrentBackend().Name(), "headless");
    static bool made = false;
    platform::display::RegisterBackend("refusing",
                                       []() -> std::unique_ptr<platform::display::Backend> {
                                           made = true;
                                           return nullptr;  // e.g. no display there
                                       });
    EXPECT_FALSE(platform::display::SelectBackend("refusing"));
    EXPECT_TRUE(made);
    ASSERT_TRUE(platform::display::SelectBackend("headless"));
    auto& headless =
        dynamic_cast<platform::display::HeadlessBackend&>(platform::display::CurrentBackend());
    platform::display::Present();
    EXPECT_EQ(headless.FramesPresented(), 1);
}

}  // namespace
}  // namespace windowing_test

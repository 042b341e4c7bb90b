// Composition and presenting work on what changed: drawing through contexts still held reaches
// the screen and the display, a frame in which nothing changed hands nothing over, and what the
// headless display was shown, changed area by changed area, is always the whole screen.
#include <tests/platform/user/window_test_support.h>

#include <cstring>
#include <functional>
#include <string>

#include <platform/gdi/gdi.h>
#include <platform/user/display/headless_backend.h>
#include <platform/user/display/screen_image.h>

namespace windowing_test {
namespace {

using platform::display::HeadlessBackend;

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The screen's pixels, row by row, as red, green, blue.
std::vector<BYTE> Rgb(const platform::ScreenSurface& s) {
    std::vector<BYTE> out(static_cast<std::size_t>(s.width) * s.height * 3);
    for (int y = 0; y < s.height; ++y) {
        platform::ScreenRowToRgb(s, 0, y, s.width, out.data() + std::size_t{3} * s.width * y);
    }
    return out;
}

bool Covers(const std::vector<RECT>& rects, const RECT& r) {
    // Each pixel of r lies in one of the rectangles (they are few and the rectangle small).
    for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) {
            bool in = false;
            for (const RECT& c : rects)
                in |= x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            if (!in) return false;
        }
    }
    return true;
}

LONG AreaOf(const std::vector<RECT>& rects) {
    LONG area = 0;
    for (const RECT& r : rects) area += (r.right - r.left) * (r.bottom - r.top);
    return area;
}

class PresentingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        PaintNothing();
        ASSERT_TRUE(platform::display::SelectBackend("headless"));
        ASSERT_TRUE(platform::display::SetScreenSize(320, 240));
    }
    void TearDown() override {
        WindowTest::TearDown();
        platform::display::SetScreenSize(1024, 768);
    }
    static HeadlessBackend& Display() {
        return dynamic_cast<HeadlessBackend&>(platform::display::CurrentBackend());
    }
    // The screen as a composition from nothing gives it: a screen remade is composed whole.
    static std::vector<BYTE> ComposedAfresh() {
        const platform::ScreenSurface s = platform::GetScreenSurface();
        EXPECT_TRUE(platform::display::SetScreenSize(s.width, s.height));
        platform::display::ComposeScreen();
        return Rgb(platform::GetScreenSurface());
    }
};

TEST_F(PresentingTest, DrawingThroughAHeldContextIsOnTheNextFrame) {
    HWND hwnd = CreateTop(10, 20, 100, 80);
    Pump();
    // As a game keeps its CClientDC for the whole loop: the context is never given back.
    HDC held = GetDC(hwnd);
    for (const COLORREF colour : {RGB(200, 30, 40), RGB(20, 110, 50)}) {
        Fill(held, RECT{0, 0, 100, 80}, colour);
        platform::display::IdleStep(0);
        EXPECT_EQ(platform::GetScreenPixel(60, 60), colour);
        const platform::ScreenSurface shown = Display().Shown();
        BYTE rgb[3];
        platform::ScreenRowToRgb(shown, 60, 60, 1, rgb);
        EXPECT_EQ(RGB(rgb[0], rgb[1], rgb[2]), colour) << "what the display was shown";
    }
    // A second context of the window at the same time (a paint inside the loop) draws too,
    // and a screenshot taken inside the loop has all of it.
    HDC nested = GetDC(hwnd);
    Fill(nested, RECT{0, 0, 10, 10}, RGB(0, 0, 255));
    ReleaseDC(hwnd, nested);
    const std::vector<BYTE> bmp = platform::display::ScreenAsBmp();
    ASSERT_EQ(bmp.size(), 54u + 320u * 3 * 240);
    const std::size_t at = 54 + (240 - 1 - 25) * 320 * 3 + 15 * 3;  // (15, 25), bottom-up
    EXPECT_EQ((std::vector<int>{bmp[at + 2], bmp[at + 1], bmp[at]}), (std::vector<int>{0, 0, 255}));
    ReleaseDC(hwnd, held);
}

TEST_F(PresentingTest, EachFrameHandsOverWhatChangedAndNoMore) {
    HWND below = CreateTop(10, 10, 160, 110);  // under a corner of `above`
    HWND above = CreateTop(150, 100, 60, 60);
    HWND child = CreateChild(below, 1, 5, 5, 20, 20);
    HWND hidden = CreateTop(200, 10, 40, 40, false);
    Pump();
    HDC dc = GetDC(below);
    Fill(dc, RECT{0, 0, 160, 110}, RGB(200, 0, 0));
    HDC childDc = GetDC(child);
    Fill(childDc, RECT{0, 0, 20, 20}, RGB(0, 0, 200));
    HDC aboveDc = GetDC(above);
    Fill(aboveDc, RECT{0, 0, 60, 60}, RGB(0, 200, 0));
    platform::display::Present();

    struct Step {
        const char* name;
        std::function<void()> change;
        bool frame;                   // whether the display is handed a frame
        std::vector<RECT> mustCover;  // screen coordinates: the pixels that changed
        LONG mostArea;                // what the changed rectangles may add up to at most
        bool composesAfresh = true;   // false: drawing on the screen is no window's
    };
    const Step steps[] = {
        {"nothing", [] {}, false, {}, 0},
        {"a chip drawn through the held context",
         [&] {
             Fill(dc, RECT{40, 30, 64, 54}, RGB(255, 255, 0));
         },
         true,
         {{50, 40, 74, 64}},
         24 * 24},
        {"the chip moved",
         [&] {
             Fill(dc, RECT{40, 30, 64, 54}, RGB(200, 0, 0));
             Fill(dc, RECT{44, 30, 68, 54}, RGB(255, 255, 0));
         },
         true,
         {{50, 40, 78, 64}},
         28 * 24},
        {"the child moved",
         [&] { MoveWindow(child, 60, 5, 20, 20, TRUE); },
         true,
         {{15, 15, 35, 35}, {70, 15, 90, 35}},
         2 * 20 * 20},
        {"a window moved",
         [&] { MoveWindow(above, 160, 110, 60, 60, TRUE); },
         true,
         {{150, 100, 210, 160}, {160, 110, 220, 170}},
         70 * 70},
        {"a window raised over another",
         [&] { SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
         true,
         {{160, 110, 170, 120}},
         320 * 240},
        {"a window shown",
         [&] { ShowWindow(hidden, SW_SHOW); },
         true,
         {{200, 10, 240, 50}},
         40 * 40},
        {"a window hidden",
         [&] { ShowWindow(hidden, SW_HIDE); },
         true,
         {{200, 10, 240, 50}},
         40 * 40},
        {"a window wider",
         [&] { MoveWindow(above, 160, 110, 90, 60, TRUE); },
         true,
         {{160, 110, 250, 170}},
         90 * 60},
        {"a title, no pixel", [&] { SetWindowTextW(above, L"renamed"); }, true, {}, 0},
        {"a window destroyed",
         [&] { DestroyWindow(above); },
         true,
         {{160, 110, 250, 170}},
         90 * 60},
        {"the screen drawn on",
         [] {
             HDC screen = GetDC(nullptr);
             PatBlt(screen, 300, 200, 10, 10, WHITENESS);
             ReleaseDC(nullptr, screen);
         },
         true,
         {{300, 200, 310, 210}},
         100,
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int framesBefore = Display().FramesPresented();
        step.change();
        platform::display::Present();
        ASSERT_EQ(Display().FramesPresented(), framesBefore + (step.frame ? 1 : 0));
        if (!step.frame) continue;
        const std::vector<RECT>& changed = Display().LastChanged();
        for (const RECT& r : step.mustCover) EXPECT_TRUE(Covers(changed, r));
        EXPECT_LE(AreaOf(changed), step.mostArea);
        // The display, fed changed areas only, holds what the screen holds, and so does a
        // composition from nothing.
        const std::vector<BYTE> screen = Rgb(platform::GetScreenSurface());
        EXPECT_TRUE(Rgb(Display().Shown()) == screen) << "the display lost a change";
        if (step.composesAfresh) {
            EXPECT_TRUE(ComposedAfresh() == screen) << "the composition missed a change";
            platform::display::Present();  // hands over the screen composed afresh
        }
    }
    ReleaseDC(below, dc);
    ReleaseDC(child, childDc);
}

TEST_F(PresentingTest, DriversEncodeTheSurfaceTheyAreHanded) {
    HWND hwnd = CreateTop(0, 0, 4, 2);
    Pump();
    HDC dc = GetDC(hwnd);
    Fill(dc, RECT{0, 0, 4, 2}, RGB(10, 20, 30));
    ReleaseDC(hwnd, dc);
    platform::display::Present();
    // The frame the display keeps encodes as the screen does, and a part of it alone.
    EXPECT_EQ(platform::display::EncodePng(Display().Shown()), platform::display::ScreenAsPng());
    const RECT corner{0, 0, 4, 2};
    const std::vector<BYTE> png = platform::display::EncodePng(Display().Shown(), &corner);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[19], 4);  // width, big-endian
    EXPECT_EQ(png[23], 2);  // height
    const std::size_t idat = 8 + 25 + 8;
    EXPECT_EQ((std::vector<int>{png[idat + 7], png[idat + 8], png[idat + 9], png[idat + 10]}),
              (std::vector<int>{0, 10, 20, 30}));
    const RECT outside{400, 0, 500, 10};
    EXPECT_TRUE(platform::display::EncodeBmp(Display().Shown(), &outside).empty());
}

}  // namespace
}  // namespace windowing_test

// One contract for every display driver built: the screen's size, presenting what is drawn
// (through a context the game keeps for its whole loop, as its quick start does), real input,
// wake-ups of a waiting loop and screenshots, each checked against what the display shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include <platform/gdi/gdi.h>
#include <tests/platform/user/window_test_support.h>

#include "driver_harness.h"

namespace display_contract {
namespace {

using Clock = std::chrono::steady_clock;
using windowing_test::Count;
using windowing_test::CreateTop;
using windowing_test::CurrentHandler;
using windowing_test::Log;

constexpr COLORREF kFelt = RGB(20, 110, 50);
constexpr COLORREF kChip = RGB(200, 30, 40);

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The colour of pixel (x, y) of a 24-bit bottom-up BMP file.
COLORREF BmpPixel(const std::vector<BYTE>& bmp, int x, int y) {
    const auto u32 = [&](std::size_t at) {
        return static_cast<int>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24);
    };
    const int width = u32(18), height = u32(22);
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t at = 54 + row * (height - 1 - y) + static_cast<std::size_t>(x) * 3;
    return RGB(bmp[at + 2], bmp[at + 1], bmp[at]);
}

struct Suite {
    std::unique_ptr<DriverHarness> harness;
    std::string skip;  // why the driver cannot be tested here
};

// One harness per driver for the whole program: a real display is started once.
Suite& SuiteOf(const std::string& driver) {
    static std::map<std::string, Suite> suites;
    auto found = suites.find(driver);
    if (found != suites.end()) return found->second;
    Suite& suite = suites[driver];
    for (const auto& [name, make] : Harnesses()) {
        if (name == driver) suite.harness = make();
    }
    if (!suite.harness->Start(suite.skip) && suite.skip.empty()) suite.skip = "cannot start";
    return suite;
}

std::vector<std::string> DriverNames() {
    std::vector<std::string> names;
    for (const auto& [name, make] : Harnesses()) names.push_back(name);
    return names;
}

class DriverContract : public windowing_test::WindowTest,
                       public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::UseRealClock();  // a real display's events come in real time
        Suite& suite = SuiteOf(GetParam());
        if (!suite.skip.empty()) GTEST_SKIP() << suite.skip;
        m_harness = suite.harness.get();
        windowing_test::PaintNothing();
        ASSERT_TRUE(platform::display::SetScreenSize(640, 480));
        ASSERT_TRUE(platform::display::SelectBackend(GetParam().c_str()))
            << platform::display::BackendProblem();
    }
    void TearDown() override {
        WindowTest::TearDown();
        platform::display::SelectBackend("headless");
        platform::display::SetScreenSize(1024, 768);
    }

    // Runs idle steps until the display shows `colour` at the point, for at most 5 s.
    bool Shows(POINT at, COLORREF colour) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        do {
            platform::display::IdleStep(20);
            if (m_harness->ShownAt(at.x, at.y) == colour) return true;
        } while (Clock::now() < deadline);
        return false;
    }
    // Runs idle steps until the window has had `message` `times` times, for at most 5 s.
    static bool Received(HWND hwnd, UINT message, int times = 1) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Count(hwnd, message) < times && Clock::now() < deadline) {
            platform::display::IdleStep(20);
            windowing_test::Pump();
        }
        return Count(hwnd, message) >= times;
    }

    // A window at (x, y) of w x h, felt all over through its context, which is handed back held
    // (as a game keeps its CClientDC).
    static HDC FeltWindow(int x, int y, int w, int h, HWND& hwnd) {
        hwnd = CreateTop(x, y, w, h);
        windowing_test::Pump();
        HDC held = GetDC(hwnd);
        Fill(held, RECT{0, 0, w, h}, kFelt);
        return held;
    }
    // Whether the log has the message for the window with wParam (any: -1) and lParam (any: -1).
    static bool Logged(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        for (const auto& e : Log()) {
            if (e.hwnd == hwnd && e.message == message &&
                (wParam == static_cast<WPARAM>(-1) || e.wParam == wParam) &&
                (lParam == -1 || e.lParam == lParam)) {
                return true;
            }
        }
        return false;
    }

    DriverHarness* m_harness = nullptr;
};

TEST_P(DriverContract, TheScreenTakesTheDesktopsSize) {
    const SIZE desktop = m_harness->Desktop();
    const SIZE screen = platform::display::ScreenSize();
    EXPECT_EQ(screen.cx, desktop.cx ? desktop.cx : 640);
    EXPECT_EQ(screen.cy, desktop.cy ? desktop.cy : 480);
}

TEST_P(DriverContract, DrawingThroughAHeldContextShowsWhileTheLoopRuns) {
    HWND hwnd;
    HDC held = FeltWindow(40, 30, 200, 120, hwnd);
    EXPECT_TRUE(Shows(POINT{140, 90}, kFelt)) << "the felt never showed";
    // A chip slides across; the display shows it where it is and the felt where it was.
    for (int x = 0; x <= 100; x += 50) {
        if (x > 0) Fill(held, RECT{x - 50, 40, x - 26, 64}, kFelt);
        Fill(held, RECT{x, 40, x + 24, 64}, kChip);
        EXPECT_TRUE(Shows(POINT{40 + x + 12, 30 + 52}, kChip)) << "the chip at " << x;
        if (x > 0) {
            EXPECT_TRUE(Shows(POINT{40 + x - 38, 30 + 52}, kFelt)) << "behind it";
        }
    }
    // The window moves and hides as the window system has it.
    MoveWindow(hwnd, 300, 200, 200, 120, TRUE);
    EXPECT_TRUE(Shows(POINT{400, 210}, kFelt)) << "not at the new place";
    EXPECT_TRUE(Shows(POINT{412, 252}, kChip)) << "moved without its chip";
    ShowWindow(hwnd, SW_HIDE);
    platform::display::IdleStep(50);
    EXPECT_NE(m_harness->ShownAt(400, 210), kFelt) << "still shown, hidden";
    ReleaseDC(hwnd, held);
}

TEST_P(DriverContract, ScreenshotsInsideTheLoopHoldWhatTheDisplayShows) {
    HWND hwnd;
    HDC held = FeltWindow(10, 10, 120, 80, hwnd);
    Fill(held, RECT{30, 30, 54, 54}, kChip);
    ASSERT_TRUE(Shows(POINT{52, 52}, kChip));
    const std::vector<BYTE> bmp = platform::display::ScreenAsBmp();
    ASSERT_GT(bmp.size(), 54u);
    for (const POINT p : {POINT{52, 52}, POINT{20, 20}, POINT{125, 85}}) {
        EXPECT_EQ(BmpPixel(bmp, p.x, p.y), m_harness->ShownAt(p.x, p.y)) << p.x << ", " << p.y;
    }
    EXPECT_EQ(BmpPixel(bmp, 20, 20), kFelt);
    ReleaseDC(hwnd, held);
}

TEST_P(DriverContract, RealInputReachesTheWindowUnderIt) {
    HWND hwnd;
    ReleaseDC(hwnd, FeltWindow(100, 100, 160, 100, hwnd));
    ASSERT_TRUE(Shows(POINT{180, 150}, kFelt));
    Log().clear();
    m_harness->Click(POINT{130, 125});
    ASSERT_TRUE(Received(hwnd, WM_LBUTTONUP));
    EXPECT_EQ(Count(hwnd, WM_LBUTTONDOWN), 1);
    EXPECT_TRUE(Logged(hwnd, WM_LBUTTONDOWN, static_cast<WPARAM>(-1), MAKELPARAM(30, 25)))
        << "not at the click's client coordinates";
    SetFocus(hwnd);
    m_harness->Key('A', POINT{180, 150});
    ASSERT_TRUE(Received(hwnd, WM_KEYUP));
    EXPECT_TRUE(Logged(hwnd, WM_KEYDOWN, 'A', -1));
}

TEST_P(DriverContract, APostFromAnotherThreadEndsTheWait) {
    HWND hwnd = CreateTop(0, 0, 50, 50);
    windowing_test::Pump();
    platform::display::IdleStep(0);
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into the wait
        PostMessageW(hwnd, WM_USER + 7, 0, 0);
        posted = true;
    });
    // The wait's limit is far beyond the post: returning before it means the post ended it.
    // Other events (the display's own) may end a wait early; the loop then waits again.
    constexpr auto kLimit = std::chrono::seconds(30);
    const auto start = Clock::now();
    bool received = false;
    while (!received && Clock::now() - start < kLimit) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(kLimit - (Clock::now() - start));
        platform::display::IdleStep(static_cast<DWORD>(std::max<long long>(left.count(), 0)));
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_USER + 7) {
                received = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    const auto waited = Clock::now() - start;
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(received);
    EXPECT_LT(waited, kLimit);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverContract, ::testing::ValuesIn(DriverNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace display_contract

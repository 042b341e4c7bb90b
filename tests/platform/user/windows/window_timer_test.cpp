// Timers on the test clock.
#include <tests/platform/user/window_test_support.h>

namespace windowing_test {
namespace {

class WindowTimerTest : public WindowTest {};

std::vector<WPARAM> TimerIds(HWND hwnd) {
    std::vector<WPARAM> ids;
    for (const Event& e : Log()) {
        if (e.hwnd == hwnd && e.message == WM_TIMER) ids.push_back(e.wParam);
    }
    return ids;
}

TEST_F(WindowTimerTest, FiresOncePerPeriodAndStopsWhenKilled) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    EXPECT_NE(SetTimer(hwnd, 5, 100, nullptr), 0u);
    Pump();
    platform::AdvanceClockForTesting(99);
    Pump();
    EXPECT_TRUE(TimerIds(hwnd).empty());
    platform::AdvanceClockForTesting(1);
    Pump();
    EXPECT_EQ(TimerIds(hwnd), (std::vector<WPARAM>{5}));
    // Periods that pass unseen are not made up.
    platform::AdvanceClockForTesting(350);
    Pump();
    EXPECT_EQ(TimerIds(hwnd).size(), 2u);
    EXPECT_TRUE(KillTimer(hwnd, 5));
    EXPECT_FALSE(KillTimer(hwnd, 5));
    platform::AdvanceClockForTesting(1000);
    Pump();
    EXPECT_EQ(TimerIds(hwnd).size(), 2u);
}

TEST_F(WindowTimerTest, SettingAgainRestartsThePeriod) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    SetTimer(hwnd, 1, 100, nullptr);
    platform::AdvanceClockForTesting(80);
    SetTimer(hwnd, 1, 100, nullptr);
    platform::AdvanceClockForTesting(80);
    Pump();
    EXPECT_TRUE(TimerIds(hwnd).empty());
    platform::AdvanceClockForTesting(20);
    Pump();
    EXPECT_EQ(TimerIds(hwnd).size(), 1u);
}

TEST_F(WindowTimerTest, MessageTimeAndPositionComeWithTheTimer) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    SetCursorPos(-3, 40);
    SetTimer(hwnd, 1, 10, nullptr);
    platform::AdvanceClockForTesting(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), platform::UiClockNow());
    const DWORD pos = GetMessagePos();
    EXPECT_EQ(static_cast<SHORT>(LOWORD(pos)), -3);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(pos)), 40);
}

int gCallbacks = 0;
void OnTick(HWND, UINT, UINT_PTR, DWORD) {
    ++gCallbacks;
}

TEST_F(WindowTimerTest, ThreadTimerWithCallbackAndDestroyedWindow) {
    gCallbacks = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 20, OnTick);
    EXPECT_NE(id, 0u);
    platform::AdvanceClockForTesting(20);
    Pump();
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_TRUE(KillTimer(nullptr, id));

    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    SetTimer(hwnd, 1, 10, nullptr);
    DestroyWindow(hwnd);
    platform::AdvanceClockForTesting(10);
    Pump();
    EXPECT_TRUE(TimerIds(hwnd).empty());
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
}

}  // namespace
}  // namespace windowing_test

// The order in which the queue hands out what is waiting in it: posted messages, then input, then
// paint, then timers, whatever the order they came in.
#include <tests/platform/user/window_test_support.h>

namespace windowing_test {
namespace {

using platform::display::InjectMouseDown;
using platform::display::InjectMouseUp;

using MessageOrderTest = WindowTest;

constexpr UINT kFirstPost = WM_USER;
constexpr UINT kSecondPost = WM_USER + 1;

TEST_F(MessageOrderTest, PostedThenInputThenPaintThenTimers) {
    HWND hwnd = CreateTop(0, 0, 50, 50);
    Pump();
    Log().clear();
    SetTimer(hwnd, 1, 10, nullptr);
    platform::AdvanceClockForTesting(10);
    InvalidateRect(hwnd, nullptr, FALSE);
    InjectMouseDown(10, 10);
    PostMessageW(hwnd, kFirstPost, 0, 0);
    InjectMouseUp(10, 10);
    PostMessageW(hwnd, kSecondPost, 0, 0);
    Pump();
    EXPECT_EQ(Filtered({kFirstPost, kSecondPost, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT, WM_TIMER}),
              (std::vector<std::pair<HWND, UINT>>{{hwnd, kFirstPost},
                                                  {hwnd, kSecondPost},
                                                  {hwnd, WM_LBUTTONDOWN},
                                                  {hwnd, WM_LBUTTONUP},
                                                  {hwnd, WM_PAINT},
                                                  {hwnd, WM_TIMER}}));
}

// A window that presses itself again on a double click, as a picture button does: the press it
// posts must come before the release still waiting, however the clicks arrived.
TEST_F(MessageOrderTest, APostMadeWhileHandlingInputComesBeforeTheInputBehindIt) {
    struct Case {
        const char* name;
        bool pumpAfterEach;  // false: all four in one batch, then one pump
    };
    for (const Case& c : {Case{"at a person's pace", true}, Case{"in one batch", false}}) {
        HWND hwnd = CreateTop(0, 0, 50, 50, true, true);
        CurrentHandler() = [](HWND h, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (msg == WM_LBUTTONDBLCLK) PostMessageW(h, WM_LBUTTONDOWN, 0, lParam);
            return std::nullopt;
        };
        Pump();
        Log().clear();
        for (auto input : {&InjectMouseDown, &InjectMouseUp, &InjectMouseDown, &InjectMouseUp}) {
            input(10, 10, 0);
            if (c.pumpAfterEach) Pump();
        }
        Pump();
        EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
                  (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_LBUTTONDOWN},
                                                      {hwnd, WM_LBUTTONUP},
                                                      {hwnd, WM_LBUTTONDBLCLK},
                                                      {hwnd, WM_LBUTTONDOWN},
                                                      {hwnd, WM_LBUTTONUP}}))
            << c.name;
        DestroyWindow(hwnd);
        CurrentHandler() = nullptr;
        platform::AdvanceClockForTesting(1000);  // no click pairs across cases
    }
}

}  // namespace
}  // namespace windowing_test

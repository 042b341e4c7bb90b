// Mouse and key input: hit testing, moving by the caption band, capture, focus, double clicks.
#include <tests/platform/user/window_test_support.h>

namespace windowing_test {
namespace {

using platform::display::InjectKey;
using platform::display::InjectMouseDown;
using platform::display::InjectMouseMove;
using platform::display::InjectMouseUp;

class WindowInputTest : public WindowTest {
protected:
    // A window whose top 10 rows answer HTCAPTION.
    HWND CreateWithBand(int x, int y) {
        CurrentHandler() = [](HWND h, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (msg != WM_NCHITTEST) return std::nullopt;
            RECT r;
            GetWindowRect(h, &r);
            const LRESULT hit = DefWindowProcW(h, msg, 0, lParam);
            if (hit == HTCLIENT && GET_Y_LPARAM(lParam) - r.top < 10) return HTCAPTION;
            return hit;
        };
        return CreateTop(x, y, 100, 60);
    }
    POINT Origin(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return POINT{r.left, r.top};
    }
};

TEST_F(WindowInputTest, DraggingTheCaptionBandMovesTheWindow) {
    struct Case {
        const char* name;
        int pressY;  // relative to the window's top
        POINT expected;
    };
    for (const Case& c :
         {Case{"in the band", 9, {130, 245}}, Case{"below the band", 10, {100, 200}}}) {
        HWND hwnd = CreateWithBand(100, 200);
        Pump();
        InjectMouseDown(150, 200 + c.pressY);
        InjectMouseMove(170, 230 + c.pressY);
        InjectMouseMove(180, 245 + c.pressY);
        InjectMouseUp(180, 245 + c.pressY);
        Pump();
        const POINT at = Origin(hwnd);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        // After the release, moving the mouse moves nothing.
        InjectMouseMove(300, 300);
        Pump();
        EXPECT_EQ(Origin(hwnd).x, c.expected.x) << c.name;
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowInputTest, ClientClicksArriveInClientCoordinatesAndNonClientOnesDoNot) {
    CreateWithBand(50, 50);
    Pump();
    Log().clear();
    InjectMouseDown(60, 70);
    InjectMouseUp(60, 70);
    InjectMouseDown(60, 52);  // in the band
    Pump();
    const auto seen = Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].second, static_cast<UINT>(WM_NCLBUTTONDOWN));
    for (const Event& e : Log()) {
        if (e.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(GET_X_LPARAM(e.lParam), 10);
            EXPECT_EQ(GET_Y_LPARAM(e.lParam), 20);
            EXPECT_TRUE(e.wParam & MK_LBUTTON);
        }
        if (e.message == WM_NCLBUTTONDOWN) {
            EXPECT_EQ(e.wParam, static_cast<WPARAM>(HTCAPTION));
            EXPECT_EQ(GET_X_LPARAM(e.lParam), 60);  // screen coordinates
        }
    }
    InjectMouseUp(60, 52);
    Pump();
}

TEST_F(WindowInputTest, CaptureTakesTheMouseWhereverItIs) {
    HWND a = CreateTop(0, 0, 50, 50);
    HWND b = CreateTop(100, 0, 50, 50);
    Pump();
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    Log().clear();
    InjectMouseMove(120, 10);  // over b
    Pump();
    ASSERT_EQ(Filtered({WM_MOUSEMOVE}).size(), 1u);
    EXPECT_EQ(Log().back().hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(Log().back().lParam), 120);
    Log().clear();
    SetCapture(b);  // a hears that it lost the capture
    ASSERT_EQ(Filtered({WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ(Log().back().hwnd, a);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    Log().clear();
    InjectMouseMove(10, 10);
    Pump();
    EXPECT_EQ(Count(a, WM_MOUSEMOVE), 1);
}

TEST_F(WindowInputTest, TopmostChildGetsTheClickAndDisabledWindowsNone) {
    HWND top = CreateTop(0, 0, 100, 100);
    HWND lower = CreateChild(top, 1, 10, 10, 50, 50);
    HWND upper = CreateChild(top, 2, 10, 10, 20, 20);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    EXPECT_EQ(WindowFromPoint(POINT{15, 15}), upper);
    EXPECT_EQ(WindowFromPoint(POINT{45, 45}), lower);
    EXPECT_EQ(WindowFromPoint(POINT{500, 500}), nullptr);
    EnableWindow(top, FALSE);
    Log().clear();
    InjectMouseDown(15, 15);
    InjectMouseUp(15, 15);
    Pump();
    EXPECT_TRUE(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

TEST_F(WindowInputTest, FocusChangesSendKillThenSet) {
    HWND top = CreateTop(0, 0, 100, 100);
    HWND a = CreateChild(top, 1, 0, 0, 10, 10);
    HWND b = CreateChild(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(Filtered({WM_KILLFOCUS, WM_SETFOCUS}),
              (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(Log()[1].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(GetFocus(), b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowInputTest, KeysGoToTheFocusAndMakeCharacters) {
    HWND top = CreateTop(0, 0, 100, 100);
    HWND edit = CreateChild(top, 1, 0, 0, 10, 10);
    SetFocus(edit);
    Log().clear();
    InjectKey('A');
    InjectKey(VK_RETURN);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Event& e : Log()) {
        if (e.hwnd == edit &&
            (e.message == WM_KEYDOWN || e.message == WM_CHAR || e.message == WM_KEYUP)) {
            seen.emplace_back(e.message, e.wParam);
        }
    }
    // TranslateMessage posts the character, which comes before the key input queued behind.
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                          {WM_CHAR, 'a'},
                                                          {WM_KEYUP, 'A'},
                                                          {WM_KEYDOWN, VK_RETURN},
                                                          {WM_CHAR, '\r'},
                                                          {WM_KEYUP, VK_RETURN}}));
}

TEST_F(WindowInputTest, DoubleClicksNeedTheClassStyleTimeAndPlace) {
    struct Case {
        const char* name;
        bool classDbl;
        DWORD gap;
        int dx;
        bool expectDbl;
    };
    for (const Case& c :
         {Case{"quick, same place", true, 100, 0, true},
          Case{"class without CS_DBLCLKS", false, 100, 0, false},
          Case{"too slow", true, 501, 0, false}, Case{"too far", true, 100, 3, false},
          Case{"at the limits", true, 500, 2, true}}) {
        HWND hwnd = CreateTop(0, 0, 50, 50, true, c.classDbl);
        Pump();
        Log().clear();
        InjectMouseDown(10, 10);
        InjectMouseUp(10, 10);
        platform::AdvanceClockForTesting(c.gap);
        InjectMouseDown(10 + c.dx, 10);
        InjectMouseUp(10 + c.dx, 10);
        Pump();
        EXPECT_EQ(Count(hwnd, WM_LBUTTONDBLCLK), c.expectDbl ? 1 : 0) << c.name;
        EXPECT_EQ(Count(hwnd, WM_LBUTTONDOWN), c.expectDbl ? 1 : 2) << c.name;
        DestroyWindow(hwnd);
        platform::AdvanceClockForTesting(1000);  // no click pairs across cases
    }
}

TEST_F(WindowInputTest, ThirdClickStartsANewPair) {
    HWND hwnd = CreateTop(0, 0, 50, 50, true, true);
    Pump();
    Log().clear();
    for (int i = 0; i < 3; ++i) {
        InjectMouseDown(10, 10);
        InjectMouseUp(10, 10);
    }
    Pump();
    EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<std::pair<HWND, UINT>>{
                  {hwnd, WM_LBUTTONDOWN}, {hwnd, WM_LBUTTONDBLCLK}, {hwnd, WM_LBUTTONDOWN}}));
}

}  // namespace
}  // namespace windowing_test

// The standard button: clicks, the pressed state under capture, owner drawing, double clicks.
#include <tests/platform/user/window_test_support.h>

namespace windowing_test {
namespace {

using platform::display::InjectMouseDown;
using platform::display::InjectMouseMove;
using platform::display::InjectMouseUp;

class WindowButtonTest : public WindowTest {
protected:
    // A parent at (0, 0) with a button at (10, 10), 40 x 20.
    HWND MakeButton(DWORD type) {
        parent_ = CreateTop(0, 0, 200, 100);
        HWND button = CreateChild(parent_, 5, 10, 10, 40, 20, WC_BUTTONW, WS_VISIBLE | type);
        Pump();
        Log().clear();
        return button;
    }
    int Clicks(WORD code = BN_CLICKED) {
        int n = 0;
        for (const Event& e : Log()) {
            n += (e.hwnd == parent_ && e.message == WM_COMMAND && LOWORD(e.wParam) == 5 &&
                  HIWORD(e.wParam) == code)
                     ? 1
                     : 0;
        }
        return n;
    }
    std::vector<UINT> DrawStates() {
        std::vector<UINT> states;
        for (const Event& e : Log()) {
            if (e.hwnd == parent_ && e.message == WM_DRAWITEM) {
                // The struct lives only during the call; the recording handler copies it.
                states.push_back(static_cast<UINT>(e.lParam));
            }
        }
        return states;
    }
    HWND parent_ = nullptr;
};

TEST_F(WindowButtonTest, ReleaseInsideClicksOnceAndOutsideNotAtAll) {
    struct Case {
        const char* name;
        std::vector<POINT> path;  // after the press at (20, 20)
        int clicks;
    };
    for (const Case& c :
         {Case{"release inside", {{25, 25}}, 1}, Case{"release outside", {{100, 80}}, 0},
          Case{"out and back in", {{100, 80}, {30, 15}}, 1}}) {
        HWND button = MakeButton(BS_PUSHBUTTON);
        InjectMouseDown(20, 20);
        Pump();
        EXPECT_EQ(GetCapture(), button) << c.name;
        EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << c.name;
        for (POINT p : c.path) InjectMouseMove(p.x, p.y);
        Pump();
        const POINT last = c.path.back();
        EXPECT_EQ((SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, c.clicks == 1)
            << c.name;
        InjectMouseUp(last.x, last.y);
        Pump();
        EXPECT_EQ(Clicks(), c.clicks) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << c.name;
        EXPECT_EQ(GetFocus(), button) << c.name;
        DestroyWindow(parent_);
    }
}

TEST_F(WindowButtonTest, OwnerDrawnButtonIsDrawnSelectedWhilePressed) {
    HWND button = MakeButton(BS_OWNERDRAW);
    CurrentHandler() = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (h == parent_ && msg == WM_DRAWITEM) {
            const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_BUTTON));
            EXPECT_EQ(dis->CtlID, 5u);
            EXPECT_EQ(dis->hwndItem, button);
            EXPECT_NE(dis->hDC, nullptr);
            EXPECT_EQ(dis->rcItem.right, 40);
            EXPECT_EQ(dis->rcItem.bottom, 20);
            Log().back().lParam = static_cast<LPARAM>(dis->itemState);
            return TRUE;
        }
        return std::nullopt;
    };
    InjectMouseDown(20, 20);
    Pump();
    ASSERT_FALSE(DrawStates().empty());
    EXPECT_TRUE(DrawStates().back() & ODS_SELECTED);
    EXPECT_TRUE(DrawStates().back() & ODS_FOCUS);
    Log().clear();
    InjectMouseUp(20, 20);
    Pump();
    ASSERT_FALSE(DrawStates().empty());
    EXPECT_FALSE(DrawStates().back() & ODS_SELECTED);
    EXPECT_EQ(Clicks(), 1);
    Log().clear();
    InvalidateRect(button, nullptr, TRUE);
    Pump();
    EXPECT_EQ(DrawStates().size(), 1u);  // WM_PAINT draws it too
}

TEST_F(WindowButtonTest, DoubleClickPressesAPushButtonAgainButNotAnOwnerDrawnOne) {
    struct Case {
        const char* name;
        DWORD type;
        int clicks;
        int doubleClicks;
    };
    for (const Case& c :
         {Case{"push", BS_PUSHBUTTON, 2, 0}, Case{"owner-drawn", BS_OWNERDRAW, 1, 1}}) {
        MakeButton(c.type);
        for (int i = 0; i < 2; ++i) {
            InjectMouseDown(20, 20);
            InjectMouseUp(20, 20);
        }
        Pump();
        EXPECT_EQ(Clicks(), c.clicks) << c.name;
        EXPECT_EQ(Clicks(BN_DOUBLECLICKED), c.doubleClicks) << c.name;
        DestroyWindow(parent_);
        platform::AdvanceClockForTesting(1000);
    }
}

TEST_F(WindowButtonTest, StateAndStyleMessages) {
    HWND button = MakeButton(BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_TRUE(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE);  // other bits stay
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_PUSHED);
    SendMessageW(button, BM_SETSTATE, FALSE, 0);
    SetFocus(button);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_FOCUS);
    Log().clear();
    SendMessageW(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(WindowButtonTest, PushButtonDrawsItsFaceAndCaption) {
    // Counts pixels of the caption colour inside the button's edges.
    auto captionPixels = [](HWND button) {
        HDC dc = GetDC(button);
        int n = 0;
        for (int y = 3; y < 17; ++y) {
            for (int x = 3; x < 37; ++x) n += GetPixel(dc, x, y) == GetSysColor(COLOR_BTNTEXT);
        }
        const COLORREF face = GetPixel(dc, 2, 2);
        ReleaseDC(button, dc);
        EXPECT_EQ(face, GetSysColor(COLOR_BTNFACE));
        return n;
    };
    HWND button = MakeButton(BS_PUSHBUTTON);
    SetWindowTextW(button, L"");
    Pump();
    EXPECT_EQ(captionPixels(button), 0);
    SetWindowTextW(button, L"OK");
    Pump();
    EXPECT_GT(captionPixels(button), 10);
}

TEST_F(WindowButtonTest, LosingTheCaptureCancelsThePress) {
    HWND button = MakeButton(BS_PUSHBUTTON);
    InjectMouseDown(20, 20);
    Pump();
    ReleaseCapture();
    EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    InjectMouseUp(20, 20);
    Pump();
    EXPECT_EQ(Clicks(), 0);
}

}  // namespace
}  // namespace windowing_test

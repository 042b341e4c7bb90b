// CTxPicBotton on a plain parent window: loading faces, the face shown for each state, hover
// tracking by mouse moves and the timer, double clicks and owner drawing.
#include "controls_fixture.h"

#include <corvaneui/controls/CTxPicBotton.h>
#include <platform/afx/afx_wnd.h>
#include <platform/gdi/objects/brush.h>

namespace controls_test {
namespace {

using platform::display::InjectMouseDown;
using platform::display::InjectMouseMove;
using platform::display::InjectMouseUp;

constexpr UINT kButtonId = 100;
const CRect kButtonPlace(20, 30, 120, 60);  // 100 x 30 until faces size it

const wchar_t* ParentClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
        wc.lpszClassName = L"ControlsTestParent";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return L"ControlsTestParent";
}

// Counts the clicks its button reports.
class CParent : public CWnd {
public:
    int clicks = 0;
    int doubleClicks = 0;

protected:
    void OnClicked() { ++clicks; }
    void OnDoubleClicked() { ++doubleClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_BN_CLICKED(kButtonId, OnClicked)
ON_BN_DOUBLECLICKED(kButtonId, OnDoubleClicked)
END_MESSAGE_MAP()

class PictureButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, ParentClass(), L"parent", WS_POPUP | WS_VISIBLE, 100, 100,
                                    300, 200, nullptr, nullptr));
    }

    // A button child of the parent, with its faces loaded from `base` unless it is null.
    void Make(CButton& button, const wchar_t* base = L"btn", const wchar_t* caption = L"",
              DWORD type = BS_PUSHBUTTON) {
        ASSERT_TRUE(button.Create(caption, WS_VISIBLE | WS_TABSTOP | type, kButtonPlace, &parent,
                                  kButtonId));
        if (auto* picture = dynamic_cast<CTxPicBotton*>(&button); picture && base) {
            picture->LoadPicResStr(base);
        }
        Pump();
    }

    CPoint Inside(const CWnd& button) const {
        const RECT r = WindowRectOf(button.m_hWnd);
        return CPoint(r.left + 10, r.top + 10);
    }
    CPoint Outside(const CWnd& button) const {
        const RECT r = WindowRectOf(button.m_hWnd);
        return CPoint(r.right + 30, r.bottom + 30);  // on the parent
    }

    CParent parent;
};

TEST_F(PictureButtonTest, LoadingFacesByBaseName) {
    const Image pressed = ResourceImage(L"BTND");
    ASSERT_GT(pressed.width, 0);
    struct Case {
        const wchar_t* base;
        bool loaded;
        bool down, up, hover;  // which faces are held afterwards
        SIZE size;
    };
    const SIZE unchanged{kButtonPlace.Width(), kButtonPlace.Height()};
    const SIZE faceSize{pressed.width, pressed.height};
    for (const Case& c : {
             Case{L"btn", true, true, true, true, faceSize},
             Case{L"BTN", true, true, true, true, faceSize},  // names in any case
             Case{L"bTn", true, true, true, true, faceSize},
             Case{L"nope", false, false, false, false, unchanged},  // no "d": nothing at all
             Case{L"part", false, true, true, false, unchanged},    // no "f"
         }) {
        CTxPicBotton button;
        Make(button, nullptr);
        EXPECT_EQ(button.LoadPicResStr(c.base), c.loaded) << c.base;
        EXPECT_EQ(button.m_bLoaded, c.loaded) << c.base;
        EXPECT_EQ(button.m_dcDown.m_hDC != nullptr, c.down) << c.base;
        EXPECT_EQ(button.m_dcUp.m_hDC != nullptr, c.up) << c.base;
        EXPECT_EQ(button.m_dcHover.m_hDC != nullptr, c.hover) << c.base;
        const RECT r = WindowRectOf(button.m_hWnd);
        EXPECT_EQ(r.right - r.left, c.size.cx) << c.base;
        EXPECT_EQ(r.bottom - r.top, c.size.cy) << c.base;
        EXPECT_EQ(RelativeTo(parent.m_hWnd, r).left, kButtonPlace.left) << c.base << ": moved";
        button.DestroyWindow();
    }
}

TEST_F(PictureButtonTest, ALaterLoadReplacesAndReleasesTheFaces) {
    CTxPicBotton button;
    Make(button, L"btn");
    const HGDIOBJ oldUp = GetCurrentObject(button.m_dcUp.m_hDC, OBJ_BITMAP);
    const HGDIOBJ oldDown = GetCurrentObject(button.m_dcDown.m_hDC, OBJ_BITMAP);
    ASSERT_EQ(GetObjectType(oldUp), static_cast<DWORD>(OBJ_BITMAP));

    ASSERT_TRUE(button.LoadPicResStr(L"alt"));
    EXPECT_EQ(GetObjectType(oldUp), 0u) << "the old normal face was not deleted";
    EXPECT_EQ(GetObjectType(oldDown), 0u) << "the old pressed face was not deleted";
    button.Invalidate();
    Pump();
    EXPECT_EQ(Difference(WindowImage(button.m_hWnd), ResourceImage(L"ALTU")), "");

    // A load that fails starts afresh too: nothing of the earlier faces is left to show.
    EXPECT_FALSE(button.LoadPicResStr(L"nope"));
    EXPECT_EQ(button.m_dcUp.m_hDC, nullptr);
    EXPECT_EQ(button.m_dcDown.m_hDC, nullptr);
}

TEST_F(PictureButtonTest, TheFaceFollowsTheState) {
    const Image up = ResourceImage(L"BTNU"), down = ResourceImage(L"BTND"),
                hover = ResourceImage(L"BTNF");
    ASSERT_NE(Difference(up, hover), "") << "the normal and hover faces must differ to tell";
    struct Case {
        const char* name;
        std::function<void(CTxPicBotton&)> act;
        const Image& face;
    };
    const Case cases[] = {
        {"untouched", [](CTxPicBotton&) {}, up},
        {"focused", [](CTxPicBotton& b) { b.SetFocus(); }, up},
        {"disabled", [](CTxPicBotton& b) { b.EnableWindow(FALSE); }, up},
        {"cursor over it", [this](CTxPicBotton& b) { InjectMouseMove(Inside(b).x, Inside(b).y); },
         hover},
        {"pressed while hovered",
         [this](CTxPicBotton& b) {
             InjectMouseMove(Inside(b).x, Inside(b).y);
             InjectMouseDown(Inside(b).x, Inside(b).y);
         },
         down},
    };
    for (const Case& c : cases) {
        CTxPicBotton button;
        Make(button);
        c.act(button);
        Pump();
        EXPECT_EQ(Difference(WindowImage(button.m_hWnd), c.face), "") << c.name;
        InjectMouseUp(0, 0);
        InjectMouseMove(0, 0);
        Pump();
        button.DestroyWindow();
    }
}

TEST_F(PictureButtonTest, HoverEndsWithinOneTimerPeriodAfterLeaving) {
    const Image up = ResourceImage(L"BTNU"), hover = ResourceImage(L"BTNF");
    CTxPicBotton button;
    Make(button);
    InjectMouseMove(Inside(button).x, Inside(button).y);
    Pump();
    ASSERT_TRUE(button.m_bHover);
    platform::AdvanceClockForTesting(40);
    Pump();
    // The button gets no mouse move for the cursor leaving; only the timer sees it.
    InjectMouseMove(Outside(button).x, Outside(button).y);
    Pump();
    EXPECT_EQ(Difference(WindowImage(button.m_hWnd), hover), "");
    platform::AdvanceClockForTesting(button.m_nElapse);
    Pump();
    EXPECT_FALSE(button.m_bHover);
    EXPECT_EQ(Difference(WindowImage(button.m_hWnd), up), "");
    EXPECT_FALSE(KillTimer(button.m_hWnd, button.m_nTimerID)) << "the timer still runs";
}

TEST_F(PictureButtonTest, DraggingOutWhilePressedAndBackIn) {
    const Image up = ResourceImage(L"BTNU"), down = ResourceImage(L"BTND");
    CTxPicBotton button;
    Make(button);
    const CPoint in = Inside(button), out = Outside(button);
    InjectMouseMove(in.x, in.y);
    InjectMouseDown(in.x, in.y);
    InjectMouseMove(out.x, out.y);  // seen by the button, which holds the capture
    Pump();
    EXPECT_FALSE(button.m_bHover);
    EXPECT_EQ(Difference(WindowImage(button.m_hWnd), up), "");
    platform::AdvanceClockForTesting(3 * button.m_nElapse);
    Pump();
    EXPECT_EQ(Difference(WindowImage(button.m_hWnd), up), "") << "a tick changed it";
    InjectMouseMove(in.x, in.y);
    Pump();
    EXPECT_TRUE(button.m_bHover);
    EXPECT_EQ(Difference(WindowImage(button.m_hWnd), down), "");
    InjectMouseUp(in.x, in.y);
    Pump();
    EXPECT_EQ(parent.clicks, 1);
}

TEST_F(PictureButtonTest, HoverSeenByTheTimerStillEndsWhenTheCursorLeaves) {
    // The timer finds the cursor over the button without a mouse move having told it: the
    // button was pressed, dragged off and released outside, then the cursor came back over it
    // or the button came under the cursor.
    struct Case {
        const char* name;
        std::function<void(CTxPicBotton&, CPoint in, CPoint out)> comeBack;
    };
    const Case cases[] = {
        {"the cursor is put back",
         [](CTxPicBotton&, CPoint in, CPoint) { SetCursorPos(in.x, in.y); }},
        {"the button comes under it",
         [](CTxPicBotton& button, CPoint in, CPoint out) {
             CRect r;
             button.GetWindowRect(&r);
             button.GetParent()->ScreenToClient(&r);
             button.SetWindowPos(nullptr, r.left + out.x - in.x, r.top + out.y - in.y, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTxPicBotton button;
        Make(button);
        const CPoint in = Inside(button), out = Outside(button);
        InjectMouseMove(in.x, in.y);
        InjectMouseDown(in.x, in.y);
        InjectMouseMove(out.x, out.y);
        InjectMouseUp(out.x, out.y);
        Pump();
        ASSERT_FALSE(button.m_bHover);
        c.comeBack(button, in, out);
        platform::AdvanceClockForTesting(button.m_nElapse);
        Pump();
        ASSERT_TRUE(button.m_bHover) << "the timer did not see the cursor over the button";
        // Leaving sends the button nothing; the timer must still be there to see it.
        const CPoint away = Outside(button);
        SetCursorPos(away.x, away.y);
        platform::AdvanceClockForTesting(button.m_nElapse);
        Pump();
        EXPECT_FALSE(button.m_bHover) << "the hover face stays after the cursor left";
        EXPECT_FALSE(KillTimer(button.m_hWnd, button.m_nTimerID)) << "the timer still runs";
        button.DestroyWindow();
    }
}

TEST_F(PictureButtonTest, ADoubleClickIsTwoClicks) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CButton>()> make;
        int clicks;
    };
    // A plain owner-drawn button reports the second click as a double click instead.
    class COwnerDrawn : public CButton {
        void PreSubclassWindow() override { ModifyStyle(0, BS_OWNERDRAW); }
    };
    for (const Case& c :
         {Case{"picture button", [] { return std::make_unique<CTxPicBotton>(); }, 2},
          Case{"owner-drawn button", [] { return std::make_unique<COwnerDrawn>(); }, 1}}) {
        // Each step handled before the next arrives, as when a person clicks; or all four in
        // one batch, as a busy game loop or a display handing over piled-up events gives them.
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (batch ? ", in one batch" : ", one by one"));
            parent.clicks = 0;
            auto button = c.make();
            Make(*button);
            const CPoint in = Inside(*button);
            InjectMouseMove(in.x, in.y);
            Pump();
            for (auto input :
                 {&InjectMouseDown, &InjectMouseUp, &InjectMouseDown, &InjectMouseUp}) {
                input(in.x, in.y, 0);
                if (!batch) Pump();
            }
            Pump();
            EXPECT_EQ(parent.clicks, c.clicks);
            EXPECT_EQ(GetCapture(), nullptr) << "the button still holds the mouse";
            EXPECT_EQ(button->GetState() & BST_PUSHED, 0u) << "the button stays pushed";
            button->DestroyWindow();
            platform::AdvanceClockForTesting(1000);  // no click pairs across cases
        }
    }
}

TEST_F(PictureButtonTest, BindingMakesItOwnerDrawnAndKeepsTheOtherStyleBits) {
    for (DWORD type : {BS_PUSHBUTTON, BS_DEFPUSHBUTTON}) {
        CTxPicBotton button;
        Make(button, L"btn", L"", type);
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW)) << type;
        EXPECT_TRUE(button.GetStyle() & WS_TABSTOP) << type;
        button.DestroyWindow();
    }
}

TEST_F(PictureButtonTest, RunTimeClass) {
    CTxPicBotton button;
    EXPECT_STREQ(button.GetRuntimeClass()->m_lpszClassName, "CTxPicBotton");
    EXPECT_EQ(RUNTIME_CLASS(CTxPicBotton)->m_pBaseClass, RUNTIME_CLASS(CButton));
    EXPECT_EQ(RUNTIME_CLASS(CTxPicBotton)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CTxPicBotton"), RUNTIME_CLASS(CTxPicBotton));
}

}  // namespace
}  // namespace controls_test

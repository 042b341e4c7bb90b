// CWnd: message maps, default processing, reflection of WM_DRAWITEM, subclassing, run-time
// classes and the window helpers.
#include <tests/platform/user/window_test_support.h>

#include <platform/afx/afx_button.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_dialog.h>
#include <platform/afx/afx_wnd.h>
#include <platform/gdi/gdi.h>

namespace windowing_test {
namespace {

using platform::display::InjectMouseDown;
using platform::display::InjectMouseMove;
using platform::display::InjectMouseUp;

const wchar_t* PlainClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"TestPlainWnd";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return L"TestPlainWnd";
}

// A skinned popup: dragged by its top 20 rows, painted red, counting what it hears.
class CSkinWnd : public CWnd {
public:
    std::vector<std::string> heard;
    int drawn = 0;
    UINT_PTR lastTimer = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        heard.push_back("create");
        return CWnd::OnCreate(cs);
    }
    afx_msg BOOL OnEraseBkgnd(CDC*) {
        heard.push_back("erase");
        return TRUE;
    }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
        ++drawn;
    }
    afx_msg UINT OnNcHitTest(CPoint point) {
        CRect r;
        GetWindowRect(&r);
        if (r.PtInRect(point) && point.y - r.top < 20) return HTCAPTION;
        return CWnd::OnNcHitTest(point);
    }
    afx_msg void OnMouseMove(UINT, CPoint point) {
        heard.push_back("move " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    afx_msg void OnTimer(UINT_PTR id) { lastTimer = id; }
    afx_msg void OnGo() { heard.push_back("go"); }
    afx_msg void OnLButtonDblClk(UINT, CPoint) { heard.push_back("double"); }
    afx_msg void OnClose() {
        heard.push_back("close");
        CWnd::OnClose();  // the default destroys the window
    }
    afx_msg void OnDestroy() { heard.push_back("destroy"); }
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSkinWnd, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_BN_CLICKED(9, OnGo)
ON_WM_LBUTTONDBLCLK()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_APP, OnPing)
END_MESSAGE_MAP()

// An owner-drawn button that draws itself, as picture buttons do.
class COwnButton : public CButton {
public:
    std::vector<UINT> states;
    int presubclassed = 0;

protected:
    void PreSubclassWindow() override {
        ++presubclassed;
        ModifyStyle(0, BS_OWNERDRAW);
        CButton::PreSubclassWindow();
    }

public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override { states.push_back(dis->itemState); }
};

class WndMessageMapTest : public WindowTest {};

TEST_F(WndMessageMapTest, MapHandlersRunAndTheRestGetsDefaultProcessing) {
    CSkinWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, PlainClass(), L"skin", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                             nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    Pump();
    EXPECT_EQ(wnd.heard.front(), "create");
    EXPECT_EQ(wnd.drawn, 1);
    HDC dc = GetDC(wnd.m_hWnd);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    ReleaseDC(wnd.m_hWnd, dc);

    wnd.heard.clear();
    InjectMouseMove(110, 150);
    Pump();
    EXPECT_EQ(wnd.heard, (std::vector<std::string>{"move 10,50"}));

    // The band drags the window through CWnd's default processing.
    InjectMouseDown(150, 110);
    InjectMouseMove(160, 130);
    InjectMouseUp(160, 130);
    Pump();
    CRect r;
    wnd.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(110, 120));

    wnd.SetTimer(3, 50);
    platform::AdvanceClockForTesting(50);
    Pump();
    EXPECT_EQ(wnd.lastTimer, 3u);

    wnd.heard.clear();
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), 0);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(9, BN_DOUBLECLICKED), 0);  // another code: unhandled
    EXPECT_EQ(wnd.heard, (std::vector<std::string>{"go"}));

    EXPECT_EQ(wnd.SendMessage(WM_APP, 41), 42);
    wnd.heard.clear();
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 2));
    HWND hwnd = wnd.m_hWnd;
    wnd.SendMessage(WM_CLOSE);
    EXPECT_EQ(wnd.heard, (std::vector<std::string>{"double", "close", "destroy"}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(WndMessageMapTest, ParentReflectsDrawItemToTheButtonsDrawItem) {
    CSkinWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, PlainClass(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr));
    COwnButton button;
    ASSERT_TRUE(
        button.Create(L"OK", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 30, 60, 50), &parent, 9));
    EXPECT_EQ(button.presubclassed, 1);
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
    Pump();
    ASSERT_EQ(button.states.size(), 1u);  // the first paint
    button.states.clear();
    parent.heard.clear();
    InjectMouseDown(20, 40);
    Pump();
    ASSERT_FALSE(button.states.empty());
    EXPECT_TRUE(button.states.back() & ODS_SELECTED);
    EXPECT_TRUE(button.GetState() & BST_PUSHED);
    InjectMouseUp(20, 40);
    Pump();
    EXPECT_FALSE(button.states.back() & ODS_SELECTED);
    EXPECT_EQ(parent.heard, (std::vector<std::string>{"go"}));  // BN_CLICKED through the map
}

TEST_F(WndMessageMapTest, SubclassingAnExistingControl) {
    HWND top = CreateTop(0, 0, 100, 100);
    HWND child = CreateChild(top, 4, 0, 0, 20, 20, WC_BUTTONW, WS_VISIBLE | BS_DEFPUSHBUTTON);
    CWnd* parent = CWnd::FromHandle(top);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(top), nullptr);  // a temporary wrapper
    EXPECT_EQ(CWnd::FromHandle(top), parent);
    COwnButton button;
    ASSERT_TRUE(button.SubclassDlgItem(4, parent));
    EXPECT_EQ(button.presubclassed, 1);
    EXPECT_EQ(GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);  // 1 | 11
    EXPECT_EQ(parent->GetDlgItem(4), &button);
    EXPECT_FALSE(button.SubclassWindow(child));  // bound once
    CString text;
    button.GetWindowText(text);
    EXPECT_EQ(text, L"child");
    button.SetWindowText(L"新文字");
    EXPECT_EQ(button.GetWindowTextLength(), 3);
    EXPECT_EQ(button.UnsubclassWindow(), child);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&AfxWndProc),
              true);
}

TEST_F(WndMessageMapTest, ScopedContextsDrawOnTheWindowAndTheScreen) {
    CSkinWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, PlainClass(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr));
    Pump();
    {
        CClientDC dc(&wnd);
        ASSERT_NE(dc.m_hDC, nullptr);
        dc.SetPixel(15, 15, RGB(0, 200, 0));
    }
    {
        CWindowDC dc(&wnd);
        EXPECT_EQ(dc.GetPixel(15, 15), RGB(0, 200, 0));  // the same surface
    }
    CWindowDC screen(nullptr);
    EXPECT_EQ(screen.GetDeviceCaps(HORZRES), 1024);
}

TEST_F(WndMessageMapTest, RunTimeClasses) {
    struct Case {
        CRuntimeClass* cls;
        const char* name;
        CRuntimeClass* base;
    };
    for (const Case& c : {Case{RUNTIME_CLASS(CWnd), "CWnd", RUNTIME_CLASS(CCmdTarget)},
                          Case{RUNTIME_CLASS(CDialog), "CDialog", RUNTIME_CLASS(CWnd)},
                          Case{RUNTIME_CLASS(CButton), "CButton", RUNTIME_CLASS(CWnd)}}) {
        EXPECT_STREQ(c.cls->m_lpszClassName, c.name);
        EXPECT_EQ(c.cls->m_pBaseClass, c.base) << c.name;
    }
    CButton button;
    EXPECT_EQ(button.GetRuntimeClass(), RUNTIME_CLASS(CButton));
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(button.IsKindOf(RUNTIME_CLASS(CDialog)));
}

TEST_F(WndMessageMapTest, CenterWindowOverOwnerOrScreen) {
    CSkinWnd owner;
    owner.CreateEx(0, PlainClass(), L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                   nullptr);
    CSkinWnd popup;
    popup.CreateEx(0, PlainClass(), L"", WS_POPUP, 0, 0, 100, 50, owner.m_hWnd, nullptr);
    popup.CenterWindow();
    CRect r;
    popup.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(250, 225));
    owner.ShowWindow(SW_HIDE);  // an invisible owner: the screen instead
    popup.CenterWindow();
    popup.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(462, 359));
    popup.MoveWindow(0, 0, 2000, 50);  // wider than the screen: kept at its left edge
    popup.CenterWindow();
    popup.GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
}

}  // namespace
}  // namespace windowing_test

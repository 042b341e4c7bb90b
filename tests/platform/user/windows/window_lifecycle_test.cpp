// Creation and destruction messages, posting against sending, per-window values, geometry.
#include <tests/platform/user/window_test_support.h>

#include <thread>

namespace windowing_test {
namespace {

using Seq = std::vector<std::pair<HWND, UINT>>;

class WindowLifecycleTest : public WindowTest {};

TEST_F(WindowLifecycleTest, CreationAndDestructionSendTheirMessagesInOrder) {
    HWND top = CreateTop(10, 20, 100, 50);
    ASSERT_NE(top, nullptr);
    HWND child = CreateChild(top, 7, 5, 5, 20, 10);
    ASSERT_NE(child, nullptr);
    const std::vector<UINT> lifecycle = {WM_NCCREATE,   WM_CREATE,  WM_SIZE,     WM_MOVE,
                                         WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(Filtered(lifecycle), (Seq{{top, WM_NCCREATE},
                                        {top, WM_CREATE},
                                        {top, WM_SIZE},
                                        {top, WM_MOVE},
                                        {top, WM_SHOWWINDOW},
                                        {child, WM_NCCREATE},
                                        {child, WM_CREATE},
                                        {child, WM_SIZE},
                                        {child, WM_MOVE},
                                        {child, WM_SHOWWINDOW}}));
    Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes parent first, WM_NCDESTROY children first.
    EXPECT_EQ(
        Filtered(lifecycle),
        (Seq{{top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowLifecycleTest, CreateFailsCleanly) {
    struct Case {
        const char* name;
        UINT refuse;
        LRESULT answer;
        Seq expected;
    };
    for (const Case& c :
         {Case{"NCCREATE false", WM_NCCREATE, FALSE, {}}, Case{"CREATE -1", WM_CREATE, -1, {}}}) {
        Log().clear();
        CurrentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg == c.refuse) return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(CreateTop(0, 0, 10, 10), nullptr) << c.name;
        const Seq seen = Filtered({WM_DESTROY, WM_NCDESTROY});
        ASSERT_FALSE(seen.empty()) << c.name;
        EXPECT_EQ(seen.back().second, static_cast<UINT>(WM_NCDESTROY)) << c.name;
        EXPECT_FALSE(IsWindow(seen.back().first)) << c.name;
    }
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateChild(nullptr, 1, 0, 0, 1, 1), nullptr);  // a child needs a parent
}

TEST_F(WindowLifecycleTest, OwnedWindowsDieWithTheirOwner) {
    HWND owner = CreateTop(0, 0, 50, 50);
    HWND popup = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                                 nullptr, nullptr);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WindowLifecycleTest, SendCallsNowAndPostWaitsForTheLoop) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    Log().clear();
    CurrentHandler() = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER) return static_cast<LRESULT>(wParam * 2);
        return std::nullopt;
    };
    EXPECT_TRUE(PostMessageW(hwnd, WM_USER, 1, 0));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 21, 0), 42);
    EXPECT_EQ(Filtered({WM_USER}).size(), 1u);  // the post is still queued
    Pump();
    ASSERT_EQ(Filtered({WM_USER}).size(), 2u);
    EXPECT_EQ(Log().back().wParam, 1u);

    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x7), WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(0x7), WM_USER, 0, 0), 0);
}

TEST_F(WindowLifecycleTest, PostFromAnotherThreadWakesGetMessage) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    std::thread poster([hwnd] { PostMessageW(hwnd, WM_USER + 5, 7, 0); });
    MSG msg;
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));  // waits until the post arrives
    poster.join();
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(WindowLifecycleTest, QuitComesAfterPostedMessages) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    PostMessageW(hwnd, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WindowLifecycleTest, MessagesForADestroyedWindowAreDropped) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    PostMessageW(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_USER) return 99;
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

TEST_F(WindowLifecycleTest, SubclassingThroughTheWindowProcSlot) {
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    const LONG_PTR previous =
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(RecordingProc));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, previous);
    Log().clear();
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 99);
    EXPECT_TRUE(Log().empty());
    SendMessageW(hwnd, WM_USER + 1, 0, 0);  // passed on to the original procedure
    EXPECT_EQ(Count(hwnd, WM_USER + 1), 1);
}

TEST_F(WindowLifecycleTest, ValuesTextAndIds) {
    HWND top = CreateTop(0, 0, 100, 100, false);
    HWND child = CreateChild(top, 42, 0, 0, 10, 10);
    EXPECT_EQ(GetDlgItem(top, 42), child);
    EXPECT_EQ(GetDlgItem(top, 43), nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 42);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_TRUE(IsChild(top, child));

    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    SetWindowLongPtrW(child, GWL_STYLE, style | WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP);

    EXPECT_TRUE(SetWindowTextW(top, L"héllo wörld"));
    EXPECT_EQ(GetWindowTextLengthW(top), 11);
    wchar_t buffer[6];
    EXPECT_EQ(GetWindowTextW(top, buffer, 6), 5);  // truncated, terminated
    EXPECT_STREQ(buffer, L"héllo");
}

TEST_F(WindowLifecycleTest, GeometryOfTopLevelAndChildWindows) {
    HWND top = CreateTop(100, 50, 200, 100);
    HWND child = CreateChild(top, 1, 10, 20, 30, 40);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{110, 70, 140, 110}));
    GetClientRect(child, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 0, 30, 40}));
    POINT pt{115, 75};
    ScreenToClient(child, &pt);
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 5);
    ClientToScreen(child, &pt);
    EXPECT_EQ(pt.x, 115);

    struct Case {
        const char* name;
        UINT flags;
        RECT expected;
    };
    for (const Case& c :
         {Case{"move and size", 0, {1, 2, 4, 6}}, Case{"no move", SWP_NOMOVE, {10, 20, 13, 24}},
          Case{"no size", SWP_NOSIZE, {1, 2, 31, 42}}}) {
        MoveWindow(child, 10, 20, 30, 40, TRUE);
        SetWindowPos(child, nullptr, 1, 2, 3, 4, c.flags | SWP_NOZORDER);
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, top, reinterpret_cast<LPPOINT>(&r), 2);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right,
                                     c.expected.bottom}))
            << c.name;
    }
}

TEST_F(WindowLifecycleTest, VisibilityAndEnabling) {
    HWND top = CreateTop(0, 0, 50, 50, false);
    HWND child = CreateChild(top, 1, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(top));

    SetFocus(child);
    Log().clear();
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
    EXPECT_EQ(Filtered({WM_KILLFOCUS, WM_ENABLE}),
              (Seq{{child, WM_KILLFOCUS}, {child, WM_ENABLE}}));
    EXPECT_EQ(SetFocus(child), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(child, TRUE));
}

TEST_F(WindowLifecycleTest, ScreenMetricsAndDesktop) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    RECT r;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
    EXPECT_EQ(r.right, 1024);
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

}  // namespace
}  // namespace windowing_test

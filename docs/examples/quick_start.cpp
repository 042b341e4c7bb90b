// The README's quick start as a whole program: a game client with its server link (CCorvane)
// and a window in which a CGameScene runs, both driven by the window's timer. client.ini in the
// working folder names the server (written with the defaults when missing).
// [docs:includes]
#include <cstdio>
#include <string>

#include <corvane/connection/CCorvane.h>
#include <corvaneui/scene/CGameObject.h>
#include <corvaneui/scene/CGameScene.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/base/utf8.h>
#include <platform/base/wformat.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/module.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/styles.h>
#include <platform/user/windows/timer.h>
#include <platform/user/windows/window.h>
// [docs-end:includes]

// [docs:classes]
class Link : public CCorvane {
public:
    bool ready = false;  // the server accepted the hello

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override {
        va_list args;
        va_start(args, format);
        std::wstring text = platform::FormatWideV(format, args);  // %s is a wide string
        va_end(args);
        std::printf("status %d: %s\n", code, platform::ToUtf8(text).c_str());
    }
    void OnConnectionInit(BOOL accepted) override { ready = accepted; }
};

// A game object: moves a little each step, draws itself, ends at the window's edge.
class Chip : public CGameObject {
public:
    Chip() {
        CRect start(0, 100, 24, 124);
        SetRect(&start);
    }
    void OnUpdate(UINT) override {
        Move(3, 0);
        if (GetRect().left > 320) SetAlive(false);  // the scene deletes it
    }
    void OnDraw(CDC* pDC, CDC*) override { pDC->FillSolidRect(GetRect(), RGB(200, 30, 40)); }
    void OnDestroy() override {}
};

// The game: on every tick of its window's timer, the link's tick, one scene step and its
// repaint. A timer's ticks keep coming while a message box or dialog is up.
struct Game {
    Link& link;
    CGameScene& scene;
    CDC& dc;
    UINT step = 0;
    DWORD lastTick = 0;  // the message time of the previous tick

    void OnTimer() {
        const DWORD now = static_cast<DWORD>(GetMessageTime());
        link.CorvaneTick(step ? now - lastTick : 0);  // the milliseconds since the previous tick
        lastTick = now;
        scene.OnUpdate(++step);
        CRect dirty = scene.GetInvalidateRect();
        dc.FillSolidRect(dirty, RGB(20, 110, 50));  // the background under what moved
        dc.IntersectClipRect(&dirty);
        scene.OnDraw(&dc, nullptr);
        dc.SelectClipRgn(nullptr);
    }
};

LRESULT GameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* game = reinterpret_cast<Game*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_TIMER && game) {
        game->OnTimer();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
// [docs-end:classes]

int main() {
    // [docs:main]
    Link link;
    link.LoadClientIni(L"client.ini");
    link.ConnectToServer(nullptr, link.GetClientConfig()->szServerIP,
                         link.GetClientConfig()->nServerPort);

    // A window to draw in, whose timer runs the game (see "A first window" in
    // docs/guide-corvaneui.md).
    const HINSTANCE module = platform::ProgramModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = L"QuickStart";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, L"QuickStart", L"Quick start", WS_POPUP | WS_VISIBLE, 0, 0,
                                  320, 240, nullptr, nullptr, module, nullptr);
    CClientDC dc(CWnd::FromHandle(window));

    CGameScene scene;
    scene.AddObject(new Chip);
    Game game{link, scene, dc};
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&game));
    SetTimer(window, 1, 16, nullptr);  // a step every 16 ms
    while (game.step < 120) {          // the message loop: it only dispatches
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        platform::display::IdleStep();  // presents the frame, waits for input or the timer
    }
    KillTimer(window, 1);
    // [docs-end:main]
    std::printf("%s\n", link.ready ? "greeted by the server" : "not greeted");
    return link.ready ? 0 : 1;
}

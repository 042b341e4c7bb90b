// A first window: a top-level window of the program's own and its device context, a game loop
// that pumps the window's messages, steps a CGameScene and presents each frame, and a GameMsg
// that a headless run answers itself. On a desktop (DISPLAY set) the window is a real one; with
// CORVANE_DISPLAY=headless it is drawn on the in-memory screen, which the program saves as
// first_window.png.
#include <cstdio>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <corvaneui/scene/CGameObject.h>
#include <corvaneui/scene/CGameScene.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/module.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/styles.h>
#include <platform/user/windows/window.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr UINT kSteps = 240;  // four seconds; a game runs until the player quits

// [docs:scene-objects]
// The felt under everything: the first step repaints it whole, and after that it is drawn
// wherever the scene repaints, so it wipes the places the chips leave.
class Felt : public CGameObject {
public:
    Felt() {
        CRect all(0, 0, kWidth, kHeight);
        SetRect(&all);
    }
    void OnUpdate(UINT step) override { SetRedraw(step == 1); }
    void OnDraw(CDC* pDC, CDC*) override { pDC->FillSolidRect(GetRect(), RGB(20, 110, 50)); }
    void OnDestroy() override {}
};

// A chip that slides to the right and ends at the window's edge: the scene deletes it then.
class Chip : public CGameObject {
public:
    explicit Chip(int y) {
        CRect start(0, y, 24, y + 24);
        SetRect(&start);
    }
    void OnUpdate(UINT) override {
        Move(4, 0);
        if (GetRect().left >= kWidth) SetAlive(false);
    }
    void OnDraw(CDC* pDC, CDC*) override { pDC->FillSolidRect(GetRect(), RGB(200, 30, 40)); }
    void OnDestroy() override {}
};
// [docs-end:scene-objects]

// [docs:window-proc]
// Closing the window (on a desktop) ends the game loop.
LRESULT GameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
// [docs-end:window-proc]

// [docs:game-loop]
// Runs the game in the window until the player closes it (or kSteps have passed).
void PlayGame(HWND window) {
    CClientDC dc(CWnd::FromHandle(window));  // the window's context, given back when dc goes
    CGameScene scene;
    Felt felt;
    scene.AddObject(&felt);
    bool running = true;
    for (UINT step = 1; running && step <= kSteps; ++step) {
        // The event pump: input, paints and timers become messages for the window procedures.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) running = false;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (step % 30 == 1) scene.AddObject(new Chip(40 + static_cast<int>(step) % 400));
        scene.OnUpdate(step);  // moves everything, gathers the area to repaint
        CRect dirty = scene.GetInvalidateRect();
        dc.IntersectClipRect(&dirty);
        scene.OnDraw(&dc, nullptr);  // draws what lies in the clip, bottom up
        dc.SelectClipRgn(nullptr);
        // Presents the screen, then waits for input or 16 ms: about 60 steps a second.
        platform::display::IdleStep(16);
    }
    // The scene deletes only the objects that end in an update: end the chips still flying.
    scene.RemoveObject(&felt);
    for (auto it = scene.GetEnumerator(); it != scene.GetEnumeratorEnd(); ++it)
        (*it)->SetAlive(false);
    scene.OnUpdate(0);
}
// [docs-end:game-loop]

}  // namespace

int main() {
    // [docs:window]
    // A window class and a borderless top-level window at the screen's corner. The SDL display
    // shows every visible top-level window as a window of the desktop.
    const HINSTANCE module = platform::ProgramModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = L"FirstWindow";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, L"FirstWindow", L"First window", WS_POPUP | WS_VISIBLE, 0, 0,
                                  kWidth, kHeight, nullptr, nullptr, module, nullptr);
    if (window == nullptr) return 1;
    // [docs-end:window]

    PlayGame(window);
    std::printf("display %s, game over\n", platform::display::CurrentBackend().Name());
    if (!platform::display::CurrentBackend().HasOwnInput())
        platform::display::SaveScreenPng("first_window.png");

    // [docs:message-box]
    // On the in-memory screen nobody can click: answer as a player would, with Enter. A real
    // display leaves the answer to the player.
    if (!platform::ModalLoopsCanBeAnswered())
        platform::SetModalIdleHook([](HWND) { platform::display::InjectKey(VK_RETURN); });
    const int answer = GameMsg(L"再来一局吗？", nullptr);
    platform::SetModalIdleHook(nullptr);
    // [docs-end:message-box]
    std::printf("GameMsg answered %d\n", answer);

    if (IsWindow(window)) DestroyWindow(window);
    return answer == IDOK || answer == IDCANCEL ? 0 : 1;
}

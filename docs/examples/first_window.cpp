// A first window: a top-level window of the program's own and its device context, a game that
// steps a CGameScene on every tick of the window's timer, a message loop that presents each
// frame, and a GameMsg in the middle of the game, under which the game goes on (a headless run
// answers it itself). On a desktop (DISPLAY set) the window is a real one; with
// CORVANE_DISPLAY=headless it is drawn on the in-memory screen, a frame of which the program
// saves, half way through the game, as first_window.png.
#include <cstdio>
#include <functional>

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
#include <platform/user/windows/timer.h>
#include <platform/user/windows/window.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMs = 16;  // about 60 steps a second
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

// [docs:game-step]
// The game: one step of the scene and its repaint, run by the window's timer.
class Game {
public:
    explicit Game(HWND window) : dc_(CWnd::FromHandle(window)) { scene_.AddObject(&felt_); }
    ~Game() {
        // The scene deletes only the objects that end in an update: end the chips still flying.
        scene_.RemoveObject(&felt_);
        for (auto it = scene_.GetEnumerator(); it != scene_.GetEnumeratorEnd(); ++it)
            (*it)->SetAlive(false);
        scene_.OnUpdate(0);
    }
    UINT Steps() const { return step_; }

    void Step() {
        ++step_;
        if (step_ % 30 == 1) scene_.AddObject(new Chip(40 + static_cast<int>(step_) % 400));
        scene_.OnUpdate(step_);  // moves everything, gathers the area to repaint
        CRect dirty = scene_.GetInvalidateRect();
        dc_.IntersectClipRect(&dirty);
        scene_.OnDraw(&dc_, nullptr);  // draws what lies in the clip, bottom up
        dc_.SelectClipRgn(nullptr);
    }

private:
    CClientDC dc_;  // the window's context, given back when the game ends
    CGameScene scene_;
    Felt felt_;
    UINT step_ = 0;
};
// [docs-end:game-step]

// [docs:window-proc]
// The window's timer steps the game; closing the window (on a desktop) ends it.
LRESULT GameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* game = reinterpret_cast<Game*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_TIMER && wParam == kStepTimer && game) {
        game->Step();
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
// [docs-end:window-proc]

// [docs:message-loop]
// The message loop: input, paints and the timer's ticks become calls of the window procedures;
// in between, the screen is presented and the thread sleeps until input, the next tick or a
// post. Runs until `done`; false when the player closed the window.
bool RunMessages(const std::function<bool()>& done) {
    while (!done()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return false;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        platform::display::IdleStep();
    }
    return true;
}
// [docs-end:message-loop]

// Plays kSteps steps with a question half way; answers the exit status.
int PlayGame(HWND window) {
    // [docs:game-start]
    Game game(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&game));
    SetTimer(window, kStepTimer, kStepMs, nullptr);
    // [docs-end:game-start]
    bool open = RunMessages([&] { return game.Steps() >= kSteps / 2; });
    // What the game draws is on the screen at once, its context still held: a headless run
    // keeps a frame of it.
    if (!platform::display::CurrentBackend().HasOwnInput())
        platform::display::SaveScreenPng("first_window.png");

    // [docs:message-box]
    // GameMsg runs a message loop of its own until it is answered, and that loop dispatches the
    // window's timer as well: the chips fly on under the box. On the in-memory screen nobody
    // can click: answer as a player would, with Enter, half a second later. A real display
    // leaves the answer to the player.
    const UINT asked = game.Steps();
    if (!platform::ModalLoopsCanBeAnswered()) {
        platform::SetModalIdleHook([&game, asked](HWND) {
            if (game.Steps() >= asked + 30)
                platform::display::InjectKey(VK_RETURN);
            else
                platform::display::IdleStep(kStepMs);  // waits for the next tick
        });
    }
    const int answer = GameMsg(L"再来一局吗？", CWnd::FromHandle(window));
    platform::SetModalIdleHook(nullptr);
    // [docs-end:message-box]
    const UINT underTheBox = game.Steps() - asked;
    std::printf("GameMsg answered %d after %u steps of the game under it\n", answer, underTheBox);

    if (open) RunMessages([&] { return game.Steps() >= kSteps; });
    KillTimer(window, kStepTimer);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    const bool answered = answer == IDOK || answer == IDCANCEL;
    return answered && underTheBox > 0 ? 0 : 1;
}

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

    const int status = PlayGame(window);
    std::printf("display %s, game over\n", platform::display::CurrentBackend().Name());
    if (IsWindow(window)) DestroyWindow(window);
    return status;
}

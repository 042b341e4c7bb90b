// A picture button on a game window: its three faces from the program's own resources
// (art/buttons.rc: PLAYU, PLAYD, PLAYF, compiled in by corvane_add_resources), the window
// passing WM_DRAWITEM on to the button, and the button's clicks. On a desktop the player clicks
// it three times (or closes the window); with CORVANE_DISPLAY=headless the program moves and
// clicks the mouse itself, checks the face shown at each step and saves the screen as
// picture_button.png.
#include <chrono>
#include <cstdio>
#include <functional>

#include <corvaneui/controls/CTxPicBotton.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_module.h>
#include <platform/gdi/objects/brush.h>
#include <platform/gdi/text/font.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/image.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/window.h>

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr UINT kPlayId = 101;  // the button's control id, in its WM_COMMAND
constexpr COLORREF kFelt = RGB(20, 110, 50);
int gClicks = 0;

// [docs:window-proc]
// The game window's procedure. A button sends WM_DRAWITEM to its parent, and a window of a
// procedure of its own reflects nothing by itself: it hands the message back to the button's
// object, whose DrawItem paints the face. Without this the button never shows its faces.
LRESULT GameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            LRESULT result = TRUE;
            CWnd* control = CWnd::FromHandlePermanent(item->hwndItem);
            if (control && control->OnChildNotify(message, wParam, lParam, &result)) return result;
            break;
        }
        case WM_COMMAND:  // a click: the button control reports it, the picture button adds none
            if (LOWORD(wParam) == kPlayId && HIWORD(wParam) == BN_CLICKED) ++gClicks;
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
// [docs-end:window-proc]

// Dispatches messages (and presents the screen) until `done` or `ms` milliseconds have passed;
// false when the window was closed.
bool RunMessages(unsigned ms, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return false;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (done() || left.count() <= 0) return true;
        platform::display::IdleStep(static_cast<DWORD>(left.count()));
    }
}

// The colour of a face's pixel, as its bitmap resource has it.
COLORREF FacePixel(const wchar_t* face, int x, int y) {
    CBitmap bitmap;
    bitmap.Attach(LoadBitmapW(AfxFindResourceHandle(face, RT_BITMAP), face));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* before = dc.SelectObject(&bitmap);
    const COLORREF colour = dc.GetPixel(x, y);
    dc.SelectObject(before);
    return colour;
}

// The player of a headless run: moves and clicks at screen coordinates, as the display would.
// Answers whether every face came when it should.
bool PlayHeadless(CTxPicBotton& play) {
    CRect place;
    play.GetWindowRect(&place);
    const CPoint over(place.left + 8, place.top + 16), away(place.right + 40, place.top + 16);
    // Whether the button shows `face` within two seconds (a busy machine may be slow to tick),
    // judged left of the caption, inside the bar, where the faces differ.
    auto shows = [&play](const wchar_t* face) {
        const COLORREF expected = FacePixel(face, 8, 16);
        const bool shown =
            RunMessages(2000, [&] { return CClientDC(&play).GetPixel(8, 16) == expected; }) &&
            CClientDC(&play).GetPixel(8, 16) == expected;
        if (!shown) std::printf("the button does not show %ls\n", face);
        return shown;
    };
    using namespace platform::display;
    bool right = shows(L"PLAYU");
    InjectMouseMove(over.x, over.y);  // the cursor comes over it: the hover face
    right = shows(L"PLAYF") && right;
    InjectMouseMove(away.x, away.y);  // the button hears nothing of this; its timer sees it
    right = shows(L"PLAYU") && right;
    InjectMouseMove(over.x, over.y);
    InjectMouseDown(over.x, over.y);
    right = shows(L"PLAYD") && right;
    InjectMouseUp(over.x, over.y);  // the first click
    InjectMouseDown(over.x, over.y);
    InjectMouseUp(over.x, over.y);
    InjectMouseDown(over.x, over.y);  // a double click: two clicks more
    InjectMouseUp(over.x, over.y);
    RunMessages(2000, [] { return gClicks >= 3; });
    return right;
}

}  // namespace

int main() {
    const HINSTANCE module = platform::ProgramModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = module;
    windowClass.hbrBackground = CreateSolidBrush(kFelt);
    windowClass.lpszClassName = L"PictureButton";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, L"PictureButton", L"Picture button", WS_POPUP | WS_VISIBLE, 0,
                                  0, kWidth, kHeight, nullptr, nullptr, module, nullptr);
    if (window == nullptr) return 1;

    // [docs:button]
    // The caption's font: it must outlive the button's drawing with it.
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                    L"宋体");
    // A push button, child of the game window; it makes itself owner-drawn as it is created.
    CTxPicBotton play;
    play.Create(L"开始", WS_VISIBLE | BS_PUSHBUTTON, CRect(112, 84, 208, 116),
                CWnd::FromHandle(window), kPlayId);
    play.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), FALSE);
    // Faces PLAYD, PLAYU and PLAYF, the program's resources first (names in any case); the
    // button takes the size of the pressed face, 96 x 32.
    if (!play.LoadPicResStr(L"play")) {
        std::puts("the faces PLAYD, PLAYU, PLAYF are not in the program's resources");
        return 1;
    }
    // The button draws its caption over each face, in its font, with the top-left corner
    // where SetTxtPos puts it. Here: centred.
    CSize caption;
    {
        CClientDC measure(&play);  // only to measure the caption
        CFont* before = measure.SelectObject(&font);
        caption = measure.GetTextExtent(L"开始");
        measure.SelectObject(before);
    }
    play.SetTxtPos(CPoint((96 - caption.cx) / 2, (32 - caption.cy) / 2));
    play.Invalidate();
    // [docs-end:button]

    bool right = true;
    if (platform::display::CurrentBackend().HasOwnInput()) {
        std::puts("click the button three times");
        RunMessages(600000, [] { return gClicks >= 3; });
    } else {
        right = PlayHeadless(play);
        platform::display::SaveScreenPng("picture_button.png");
    }
    std::printf("%d clicks: %s\n", gClicks, right && gClicks == 3 ? "right" : "NOT right");
    if (IsWindow(window)) DestroyWindow(window);
    return right && gClicks == 3 ? 0 : 1;
}

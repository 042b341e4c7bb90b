// Writes pictures of GameMsg with a short and with a long message, as the headless display shows
// them, into the folder given (default: the current one): game-msg-short.png, game-msg-long.png.
// The README's pictures are copies of these.
#include <cstdio>
#include <string>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <platform/gdi/gdi.h>
#include <platform/gdi/text/font.h>
#include <platform/gdi/text/text.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/ui_clock.h>

namespace {

constexpr int kMargin = 8;

// The dialog's width for a message: the background's 236 pixels, widened past 180 of text.
int DialogWidth(const wchar_t* message) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, message, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    const int text = r.right - r.left;
    return text < 180 ? 236 : 236 + text - 180;
}

// Shows the message on a screen just larger than the dialog and saves the screen once painted.
bool Shoot(const wchar_t* message, const std::string& path) {
    if (!platform::display::SetScreenSize(DialogWidth(message) + 2 * kMargin, 150 + 2 * kMargin))
        return false;
    bool saved = false;
    platform::SetModalIdleHook([&](HWND dialog) {
        saved = platform::display::SaveScreenPng(path);
        EndDialog(dialog, IDOK);
    });
    const int result = GameMsg(message, nullptr);
    platform::SetModalIdleHook(nullptr);
    return result == IDOK && saved;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";
    platform::display::SelectBackend("headless");
    platform::UseTestClock();
    bool ok = Shoot(L"确定要退出游戏吗?", folder + "game-msg-short.png");
    ok = Shoot(L"您的网络连接已经断开，请检查网络设置后重新登录游戏服务器。",
               folder + "game-msg-long.png") &&
         ok;
    if (!ok) std::fprintf(stderr, "screenshots: a picture could not be taken\n");
    return ok ? 0 : 1;
}

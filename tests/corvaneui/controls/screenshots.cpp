// Writes pictures of GameMsg with a short and with a long message, as the headless display shows
// them, into the folder given (default: the current one): game-msg-short.png, game-msg-long.png.
// With a second folder, each picture must also be, byte for byte, the one of the same name
// there: the test run checks so that docs/images, which are copies of these pictures, show what
// the message box shows now (`corvaneui_msgbox_screenshots docs/images` refreshes them).
#include <cstdio>
#include <fstream>
#include <iterator>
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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when the picture is the reference's; else says which and how to refresh it.
bool SameAsReference(const std::string& picture, const std::string& reference) {
    const std::string bytes = ReadFile(picture);
    if (!bytes.empty() && bytes == ReadFile(reference)) return true;
    std::fprintf(stderr,
                 "screenshots: %s is not what the message box shows now (%s); refresh it with "
                 "`corvaneui_msgbox_screenshots <its folder>` and look at it\n",
                 reference.c_str(), picture.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";
    platform::display::SelectBackend("headless");
    platform::UseTestClock();
    const struct {
        const wchar_t* message;
        const char* name;
    } pictures[] = {
        {L"确定要退出游戏吗?", "game-msg-short.png"},
        {L"您的网络连接已经断开，请检查网络设置后重新登录游戏服务器。", "game-msg-long.png"},
    };
    bool ok = true;
    for (const auto& p : pictures) {
        if (!Shoot(p.message, folder + p.name)) {
            std::fprintf(stderr, "screenshots: %s could not be taken\n", p.name);
            ok = false;
        } else if (argc > 2) {
            ok = SameAsReference(folder + p.name, std::string(argv[2]) + "/" + p.name) && ok;
        }
    }
    return ok ? 0 : 1;
}

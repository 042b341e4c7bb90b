// The message box: GameMsg with a message of the demo's own. On a real display the player
// answers it. Headless, the demo answers as a player would: once the box is up it saves the
// screen, then moves the mouse onto OK, presses and releases it. Without a font for its text the
// box would show a blank message, so the step fails first.
#include <iterator>
#include <string>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <platform/gdi/gdi.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/styles.h>
#include <platform/user/windows/window.h>

#include "display_window.h"
#include "steps.h"

namespace demo {
namespace {

constexpr wchar_t kMessage[] = L"演示的各步骤已运行完毕，结果见终端里的汇总。开始游戏吗？";

const wchar_t* AnswerName(int result) {
    switch (result) {
        case IDOK:
            return L"OK (1)";
        case IDCANCEL:
            return L"Cancel (2)";
        default:
            return L"no dialog (-1)";
    }
}

// Whether the message can be measured in the box's message font, "宋体" 12: text calls fail
// when no font can be found.
bool MessageFontDraws() {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    const bool measured =
        GetTextExtentPoint32W(dc, kMessage, static_cast<int>(std::size(kMessage) - 1), &size) &&
        size.cx > 0;
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return measured;
}

// Clicks the centre of the dialog's OK button with injected mouse input.
void ClickOk(HWND dialog) {
    RECT button{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &button);
    const int x = (button.left + button.right) / 2;
    const int y = (button.top + button.bottom) / 2;
    platform::display::InjectMouseMove(x, y);
    platform::display::InjectMouseDown(x, y);
    platform::display::InjectMouseUp(x, y);
}

}  // namespace

bool RunMessageStep(DemoContext& context) {
    Console& console = context.console;
    console.Step("message box (GameMsg, CBaseMsgDlg, CTxPicBotton)");
    std::string backend, error;
    if (!ChooseDisplay(context.options.display, backend, error)) {
        console.Line("cannot show the message box: " + error);
        return false;
    }
    console.Line(L"message: " + std::wstring(kMessage));
    if (!MessageFontDraws()) {
        console.Line(
            "cannot show the message box: there is no font to draw its text with (the "
            "line on standard error says which fonts to install)");
        return false;
    }

    const bool real = DisplayIsReal();
    const std::string picture = context.workFolder + "/message.png";
    bool saved = false;
    bool answered = false;
    if (real) {
        console.Line("waiting for the player to answer the message box");
    } else {
        platform::SetModalIdleHook([&](HWND dialog) {
            if (answered) return;
            saved = platform::display::SaveScreenPng(picture);
            ClickOk(dialog);
            answered = true;
        });
    }
    const int result = GameMsg(CString(kMessage), nullptr);
    platform::SetModalIdleHook(nullptr);

    console.Line(std::wstring(L"answer: ") + AnswerName(result) +
                 (real ? L", given by the player" : L", given by the demo's own click on OK"));
    if (real) return result == IDOK || result == IDCANCEL;
    if (saved) console.Line("screen with the message box: " + picture);
    return saved && result == IDOK;
}

}  // namespace demo

// MessageBoxW as a window: once the UI half of the platform is loaded, every message box is a
// modal dialog on the window system (its text, its buttons, Enter and Escape, dragging by its
// title band) instead of the kernel's line on standard error.
#include <algorithm>
#include <string>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/gdi/objects/brush.h>
#include <platform/gdi/text/text.h>
#include <platform/kernel/message_box.h>
#include <platform/user/dialogs/button.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/paint.h>
#include <platform/user/windows/window.h>

namespace {

constexpr UINT kDefaultButtonMask = 0x00000F00u;  // MB_DEFBUTTON1 to MB_DEFBUTTON4
constexpr int kPadding = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kMinTextWidth = 160;
constexpr COLORREF kTitleBand = RGB(0, 84, 166);
constexpr COLORREF kTitleText = RGB(255, 255, 255);

struct BoxButton {
    int id;
    const wchar_t* label;
};

// The buttons of each type, left to right; the first is the default unless the type says.
std::vector<BoxButton> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, L"确定"}, {IDCANCEL, L"取消"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, L"中止"}, {IDRETRY, L"重试"}, {IDIGNORE, L"忽略"}};
        case MB_YESNOCANCEL:
            return {{IDYES, L"是"}, {IDNO, L"否"}, {IDCANCEL, L"取消"}};
        case MB_YESNO:
            return {{IDYES, L"是"}, {IDNO, L"否"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, L"重试"}, {IDCANCEL, L"取消"}};
        default:
            return {{IDOK, L"确定"}};
    }
}

// What the box shows, handed to its dialog procedure.
struct Box {
    std::wstring text;
    std::wstring caption;
    std::vector<BoxButton> buttons;
    std::size_t defaultButton = 0;
    // What Escape and closing answer: Cancel when there is one, OK for a box with OK alone,
    // otherwise nothing (a question must be answered).
    int escapeId = 0;
    int titleHeight = 0;
    RECT textRect{};
};

// An extended dialog template: a hidden popup in the 12-pixel "宋体" and one push button per
// answer. Sizes are placeholders; WM_INITDIALOG lays the box out in pixels.
std::vector<BYTE> BuildTemplate(const Box& box) {
    std::vector<BYTE> t;
    auto u16 = [&](WORD v) {
        t.push_back(static_cast<BYTE>(v));
        t.push_back(static_cast<BYTE>(v >> 8));
    };
    auto u32 = [&](DWORD v) {
        u16(static_cast<WORD>(v));
        u16(static_cast<WORD>(v >> 16));
    };
    auto text = [&](const std::wstring& s) {
        for (wchar_t c : s) u16(static_cast<WORD>(c));
        u16(0);
    };
    u16(1), u16(0xFFFF), u32(0), u32(0);
    u32(WS_POPUP | WS_SYSMENU | DS_SETFONT);
    u16(static_cast<WORD>(box.buttons.size()));
    u16(0), u16(0), u16(100), u16(50);
    u16(0), u16(0);  // no menu, the default class
    text(box.caption);
    u16(9), u16(400), t.push_back(0), t.push_back(1);  // 9 points: 12 pixels at 96 DPI
    text(L"宋体");
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        while (t.size() % 4) t.push_back(0);
        const DWORD kind = i == box.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        u32(0), u32(0), u32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind);
        u16(0), u16(0), u16(10), u16(10);
        u32(static_cast<DWORD>(box.buttons[i].id));
        u16(0xFFFF), u16(0x0080);  // Button
        text(box.buttons[i].label);
        u16(0);
    }
    return t;
}

SIZE Measure(HDC dc, const std::wstring& text, UINT format) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Sizes the box to its text and buttons and centres it over its owner (or the screen).
void Layout(HWND dialog, Box& box) {
    HDC dc = GetDC(dialog);
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const SIZE text = Measure(dc, box.text, DT_NOPREFIX);
    const SIZE caption = Measure(dc, box.caption, DT_SINGLELINE | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);

    const int count = static_cast<int>(box.buttons.size());
    const int row = count * kButtonWidth + (count - 1) * kButtonGap;
    const int inner =
        std::max({static_cast<int>(text.cx), static_cast<int>(caption.cx), row, kMinTextWidth});
    box.titleHeight = caption.cy + 8;
    const int width = inner + 2 * kPadding;
    const int textTop = box.titleHeight + kPadding;
    box.textRect = RECT{kPadding, textTop, kPadding + inner, textTop + text.cy};
    const int buttonTop = box.textRect.bottom + kPadding;
    const int height = buttonTop + kButtonHeight + kPadding;

    RECT area{};
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindowVisible(owner)) {
        GetWindowRect(owner, &area);
    } else {
        const SIZE screen = platform::display::ScreenSize();
        area = RECT{0, 0, screen.cx, screen.cy};
    }
    const int x = std::max<int>(0, (area.left + area.right - width) / 2);
    const int y = std::max<int>(0, (area.top + area.bottom - height) / 2);
    MoveWindow(dialog, x, y, width, height, FALSE);
    int left = (width - row) / 2;
    for (const BoxButton& b : box.buttons) {
        // Repainted whole: showing the box later repaints only the box itself.
        MoveWindow(GetDlgItem(dialog, b.id), left, buttonTop, kButtonWidth, kButtonHeight, TRUE);
        left += kButtonWidth + kButtonGap;
    }
}

void Paint(HWND dialog, const Box& box) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(dialog, &client);
    // The window system draws no frames: the box draws its own title band and border.
    HBRUSH band = CreateSolidBrush(kTitleBand);
    const RECT title{0, 0, client.right, box.titleHeight};
    FillRect(dc, &title, band);
    for (const RECT& edge :
         {RECT{0, 0, client.right, 1}, RECT{0, client.bottom - 1, client.right, client.bottom},
          RECT{0, 0, 1, client.bottom}, RECT{client.right - 1, 0, client.right, client.bottom}}) {
        FillRect(dc, &edge, band);
    }
    DeleteObject(band);

    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT captionRect{kPadding / 2, 4, client.right - kPadding / 2, box.titleHeight};
    SetTextColor(dc, kTitleText);
    DrawTextW(dc, box.caption.c_str(), static_cast<int>(box.caption.size()), &captionRect,
              DT_SINGLELINE | DT_NOPREFIX);
    RECT textRect = box.textRect;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &textRect, DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    if (old) SelectObject(dc, old);
    EndPaint(dialog, &ps);
}

INT_PTR BoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            box = reinterpret_cast<Box*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            Layout(dialog, *box);
            SetFocus(GetDlgItem(dialog, box->buttons[box->defaultButton].id));
            return FALSE;  // the focus is set
        case WM_PAINT:
            if (!box) return FALSE;
            Paint(dialog, *box);
            return TRUE;
        case WM_NCHITTEST: {
            if (!box) return FALSE;
            RECT r{};
            GetWindowRect(dialog, &r);
            const int y = GET_Y_LPARAM(lParam) - r.top;
            if (y < 0 || y >= box->titleHeight) return FALSE;
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, HTCAPTION);
            return TRUE;
        }
        case WM_COMMAND: {
            if (!box) return FALSE;
            int id = LOWORD(wParam);
            if (id == IDCANCEL) id = box->escapeId;  // also Escape and closing
            const bool known = std::any_of(box->buttons.begin(), box->buttons.end(),
                                           [id](const BoxButton& b) { return b.id == id; });
            if (known) EndDialog(dialog, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

platform::MessageBoxHandler& Previous();

int ShowBoxWindow(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // On the in-memory screen with nothing driving the modal loop nobody could ever answer the
    // box, and the program would wait forever: the text goes where a library without a user
    // interface shows it instead.
    if (!platform::ModalLoopsCanBeAnswered()) {
        return Previous() ? Previous()(owner, text, caption, type)
                          : platform::ShowMessageOnStandardError(text, caption, type);
    }
    Box box;
    box.text = text ? text : L"";
    box.caption = caption ? caption : L"错误";
    box.buttons = ButtonsOf(type);
    box.defaultButton =
        std::min<std::size_t>((type & kDefaultButtonMask) >> 8, box.buttons.size() - 1);
    for (const BoxButton& b : box.buttons) {
        if (b.id == IDCANCEL) box.escapeId = IDCANCEL;
    }
    if (!box.escapeId && box.buttons.size() == 1) box.escapeId = box.buttons.front().id;
    const std::vector<BYTE> bytes = BuildTemplate(box);
    const INT_PTR result = DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(),
                                              owner && IsWindow(owner) ? owner : nullptr, &BoxProc,
                                              reinterpret_cast<LPARAM>(&box));
    return result > 0 ? static_cast<int>(result) : 0;  // 0: the box could not be shown
}

using BoxFunction = int (*)(HWND, LPCWSTR, LPCWSTR, UINT);

// Never destroyed: the load and unload functions may run before or after static objects.
platform::MessageBoxHandler& Previous() {
    static auto* previous = new platform::MessageBoxHandler;
    return *previous;
}

__attribute__((constructor)) void InstallMessageBoxWindow() {
    Previous() = platform::SetMessageBoxHandler(&ShowBoxWindow);
}

// The handler lives in this library: before it goes, the one it replaced comes back, unless
// someone has put in a handler of their own since.
__attribute__((destructor)) void RemoveMessageBoxWindow() {
    platform::MessageBoxHandler current = platform::SetMessageBoxHandler(Previous());
    const BoxFunction* ours = current.target<BoxFunction>();
    if (!ours || *ours != &ShowBoxWindow) platform::SetMessageBoxHandler(std::move(current));
}

}  // namespace

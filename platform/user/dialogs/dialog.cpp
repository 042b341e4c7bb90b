// Dialog creation from templates, the default dialog procedure, modal loops and dialog keys.
#include <platform/user/dialogs/dialog.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <platform/gdi/gdi.h>
#include <platform/user/dialogs/button.h>
#include <platform/user/dialogs/internal/dialog_template.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/paint.h>

namespace platform::user {
namespace {

constexpr ATOM kDialogAtom = 0x8002;
constexpr std::size_t kTrustedTemplateBytes = std::size_t{1} << 20;

struct DialogInfo {
    SIZE base{8, 16};
    bool ended = false;
    INT_PTR result = 0;
    WORD defId = 0;  // 0: none in the template; then the first button that calls itself so
    HWND disabledOwner = nullptr;  // disabled by the modal loop, enabled again by EndDialog
    HFONT font = nullptr;          // the template's font, owned by the dialog
};

std::unordered_map<HWND, DialogInfo>& Dialogs() {
    static std::unordered_map<HWND, DialogInfo> dialogs;
    return dialogs;
}

DialogInfo* Info(HWND hwnd) {
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : &it->second;
}

// Shared, so that a loop holds the hook it calls while the hook replaces or removes itself.
thread_local std::shared_ptr<platform::ModalIdleHook> tIdleHook;

int Scale(int units, int base, int divisor) {
    return static_cast<int>((static_cast<std::int64_t>(units) * base + divisor / 2) / divisor);
}

bool IsTabCandidate(HWND hwnd) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A push button, by its dialog code: plain and default push buttons, and owner-drawn buttons,
// which are push buttons their owner draws (they click as push buttons do).
bool IsPushButton(HWND control, LRESULT code) {
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) return true;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    return (code & DLGC_BUTTON) && (style & BS_TYPEMASK) == BS_OWNERDRAW;
}

HWND FindDefaultButton(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
    }
    return nullptr;
}

void SetDefaultId(HWND dialog, DialogInfo& info, WORD id) {
    // The old default looks like a plain push button again, the new one like the default.
    if (HWND old =
            GetDlgItem(dialog, info.defId ? info.defId : GetDlgCtrlID(FindDefaultButton(dialog)))) {
        if (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
    }
    info.defId = id;
    if (HWND fresh = GetDlgItem(dialog, id)) {
        if (SendMessageW(fresh, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) {
            SendMessageW(fresh, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
    }
}

bool ReturnsValueDirectly(UINT msg) {
    return msg == WM_INITDIALOG || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG ||
           (msg >= 0x0132 && msg <= 0x0138);
}

HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    HFONT font = nullptr;
    if (t.hasFont) {
        // Points at 96 DPI, as a character height.
        font = CreateFontW(-Scale(t.pointSize, 96, 72), 0, 0, 0, t.weight ? t.weight : 400,
                           t.italic, FALSE, FALSE, t.charset, 0, 0, 0, 0, t.typeface.c_str());
    }
    const SIZE base = platform::DialogBaseUnitsOfFont(font);
    int x = Scale(t.x, base.cx, 4), y = Scale(t.y, base.cy, 8);
    const int cx = Scale(t.cx, base.cx, 4), cy = Scale(t.cy, base.cy, 8);
    const DWORD style = t.style;
    if (!(style & WS_CHILD) && parent && !(style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    if (style & DS_CENTER) {
        const SIZE screen = platform::display::ScreenSize();
        x = (screen.cx - cx) / 2;
        y = (screen.cy - cy) / 2;
    }
    std::wstring className;
    LPCWSTR cls = MAKEINTATOM(kDialogAtom);
    if (t.windowClass.isString) {
        className = t.windowClass.text;
        cls = className.c_str();
    } else if (t.windowClass.id != 0) {
        cls = MAKEINTATOM(t.windowClass.id);
    }
    HWND dialog = CreateWindowExW(t.exStyle, cls, t.title.c_str(), style & ~WS_VISIBLE, x, y, cx,
                                  cy, parent, nullptr, instance, nullptr);
    if (!dialog) {
        if (font) DeleteObject(font);
        return nullptr;
    }
    Dialogs()[dialog].base = base;
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font) {
        Dialogs()[dialog].font = font;
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    for (const DialogItemTemplate& item : t.items) {
        const std::wstring itemClass =
            item.windowClass.isString ? item.windowClass.text : item.ClassName();
        const std::wstring text = item.title.isString ? item.title.text : std::wstring();
        HWND control = nullptr;
        if (!itemClass.empty()) {
            control = CreateWindowExW(
                item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), text.c_str(),
                item.style | WS_CHILD, Scale(item.x, base.cx, 4), Scale(item.y, base.cy, 8),
                Scale(item.cx, base.cx, 4), Scale(item.cy, base.cy, 8), dialog,
                reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
                item.extra.empty() ? nullptr : const_cast<BYTE*>(item.extra.data()));
        }
        if (!IsWindow(dialog)) return nullptr;
        if (control && font)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (!control && !(style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            return nullptr;
        }
        // The default button is the template's; it stays so when the control is later made
        // owner-drawn and stops calling itself the default.
        DialogInfo* info = Info(dialog);
        if (control && info && !info->defId &&
            (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            info->defId = static_cast<WORD>(item.id);
        }
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focusFirst =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog)) return nullptr;
    if (focusFirst && first && IsWindow(first)) SetFocus(first);
    if ((style & WS_VISIBLE) && !(Info(dialog) && Info(dialog)->ended)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    return dialog;
}

INT_PTR RunModal(HWND dialog) {
    DialogInfo* info = Info(dialog);
    if (!info) return -1;
    HWND owner = GetWindow(dialog, GW_OWNER);
    HWND disabled = nullptr;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = info->disabledOwner = owner;
    }
    if (!info->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    bool quit = false;
    MSG msg{};
    while (IsWindow(dialog) && (info = Info(dialog)) && !info->ended) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (tIdleHook) {
                // The hook may end the dialog or queue input; ask again before waiting. The
                // stored function itself is called (a copy would lose a mutable lambda's state).
                const std::shared_ptr<platform::ModalIdleHook> hook = tIdleHook;
                (*hook)(dialog);
            } else {
                // Shows the dialog and sleeps until input, the next timer or a post.
                platform::display::IdleStep();
            }
            continue;
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = -1;
    if ((info = Info(dialog)) && !quit) result = info->result;
    // Also when the dialog was destroyed without EndDialog: the owner must not stay disabled.
    if (disabled && IsWindow(disabled) && !IsWindowEnabled(disabled)) EnableWindow(disabled, TRUE);
    DestroyWindow(dialog);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

}  // namespace

void RegisterDialogClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = L"#32770";
    RegisterClassRecord(wc, kDialogAtom);
}

}  // namespace platform::user

using namespace platform::user;

SIZE platform::DialogBaseUnitsOfFont(HFONT font) {
    if (!font) return SIZE{8, 16};
    const SIZE fallback{6, 13};
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return fallback;
    HGDIOBJ old = SelectObject(dc, font);
    // The average width of the 52 letters, rounded, as the original measures it.
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    TEXTMETRICW metrics{};
    const bool measured =
        old && GetTextExtentPoint32W(dc, kLetters, 52, &extent) && GetTextMetricsW(dc, &metrics);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    if (!measured || extent.cx <= 0 || metrics.tmHeight <= 0) return fallback;
    return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

void platform::SetModalIdleHook(ModalIdleHook hook) {
    tIdleHook = hook ? std::make_shared<ModalIdleHook>(std::move(hook)) : nullptr;
}

bool platform::HasModalIdleHook() {
    return tIdleHook != nullptr;
}

bool platform::ModalLoopsCanBeAnswered() {
    return HasModalIdleHook() || platform::display::CurrentBackend().HasOwnInput();
}

HWND CreateDialogFromBytes(HINSTANCE instance, const void* data, std::size_t size, HWND parent,
                           DLGPROC proc, LPARAM initParam) {
    platform::DialogTemplate t;
    if (!data || !platform::ReadDialogTemplate(data, size, t)) return nullptr;
    return CreateFromTemplate(instance, t, parent, proc, initParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    return CreateDialogFromBytes(instance, dialogTemplate, kTrustedTemplateBytes, parent, proc,
                                 initParam);
}

INT_PTR DialogBoxFromBytes(HINSTANCE instance, const void* data, std::size_t size, HWND parent,
                           DLGPROC proc, LPARAM initParam) {
    HWND owner = parent ? TopLevelOf(parent) : nullptr;
    HWND dialog = CreateDialogFromBytes(instance, data, size, owner, proc, initParam);
    return dialog ? RunModal(dialog) : -1;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    return DialogBoxFromBytes(instance, dialogTemplate, kTrustedTemplateBytes, parent, proc,
                              initParam);
}

namespace {
bool LoadTemplate(HINSTANCE instance, LPCWSTR name, const void*& data, std::size_t& size) {
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    HGLOBAL loaded = res ? LoadResource(instance, res) : nullptr;
    data = loaded ? LockResource(loaded) : nullptr;
    size = res ? SizeofResource(instance, res) : 0;
    return data != nullptr;
}
}  // namespace

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!LoadTemplate(instance, name, data, size)) return -1;
    return DialogBoxFromBytes(instance, data, size, parent, proc, initParam);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!LoadTemplate(instance, name, data, size)) return nullptr;
    return CreateDialogFromBytes(instance, data, size, parent, proc, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogInfo* info = Info(dialog);
    if (!info || !IsWindow(dialog)) return FALSE;
    info->ended = true;
    info->result = result;
    // The owner comes back before the dialog goes away, so it can take the focus again.
    if (info->disabledOwner) EnableWindow(info->disabledOwner, TRUE);
    if ((info = Info(dialog))) info->disabledOwner = nullptr;
    ShowWindow(dialog, SW_HIDE);
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes a loop waiting in GetMessageW
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(dialog)) return 0;
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc ? proc(dialog, msg, wParam, lParam) : 0;
    if (handled) {
        if (ReturnsValueDirectly(msg)) return handled;
        return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dialog)) return 0;
    DialogInfo* info = Info(dialog);
    switch (msg) {
        case DM_GETDEFID: {
            const WORD id = info && info->defId
                                ? info->defId
                                : static_cast<WORD>(GetDlgCtrlID(FindDefaultButton(dialog)));
            return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (info) SetDefaultId(dialog, *info, static_cast<WORD>(wParam));
            return TRUE;
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel)) {
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel));
            }
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(dialog, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_3DFACE));
            return 1;
        }
        case WM_SETFOCUS:
            if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocus(first);
            return 0;
        case WM_NEXTDLGCTL: {
            HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            if (target) SetFocus(target);
            return 0;
        }
        case WM_INITDIALOG:
        case WM_COMMAND:
            return 0;
        case WM_GETFONT:
            return info ? reinterpret_cast<LRESULT>(info->font) : 0;
        case WM_NCDESTROY:
            if (info && info->font) DeleteObject(info->font);
            Dialogs().erase(dialog);
            return DefWindowProcW(dialog, msg, wParam, lParam);
        default:
            return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsTabCandidate(c)) stops.push_back(c);
    }
    if (stops.empty()) return control;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const std::size_t i = static_cast<std::size_t>(it - stops.begin());
    const std::size_t n = stops.size();
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code =
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & DLGC_WANTMESSAGE)) {
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0,
                                 0);
                    return TRUE;
                case VK_RETURN: {
                    if (msg->hwnd != dialog && IsPushButton(msg->hwnd, code) &&
                        IsWindowEnabled(msg->hwnd)) {
                        // The focused push button takes Enter; the default is for the others.
                        SendMessageW(dialog, WM_COMMAND,
                                     MAKEWPARAM(GetDlgCtrlID(msg->hwnd), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(msg->hwnd));
                        return TRUE;
                    }
                    const auto def = static_cast<DWORD>(SendMessageW(dialog, DM_GETDEFID, 0, 0));
                    HWND button =
                        HIWORD(def) == DC_HASDEFID ? GetDlgItem(dialog, LOWORD(def)) : nullptr;
                    if (button && IsWindowEnabled(button)) {
                        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(button));
                    } else {
                        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                    }
                    return TRUE;
                }
                case VK_ESCAPE:
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                default:
                    break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogInfo* info = Info(dialog);
    if (!info || !rect) return FALSE;
    rect->left = Scale(rect->left, info->base.cx, 4);
    rect->right = Scale(rect->right, info->base.cx, 4);
    rect->top = Scale(rect->top, info->base.cy, 8);
    rect->bottom = Scale(rect->bottom, info->base.cy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    return MAKELONG(8, 16);
}

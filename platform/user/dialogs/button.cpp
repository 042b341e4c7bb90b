// The standard button control.
#include <platform/user/dialogs/button.h>

#include <string>

#include <platform/gdi/gdi.h>
#include <platform/gdi/text/text.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/paint.h>
#include <platform/user/windows/rect.h>
#include <platform/user/windows/window.h>

namespace {

// Kept in the window's first extra slot, next to the public BST_ bits: the left button (or
// Space) went down on the button and its release is awaited.
constexpr LONG_PTR kTracking = 0x40;
constexpr LONG_PTR kPublicState = BST_CHECKED | BST_PUSHED | BST_FOCUS;
constexpr int kFontSlot = sizeof(LONG_PTR);  // the second extra slot: the font of WM_SETFONT

LONG_PTR State(HWND hwnd) {
    return GetWindowLongPtrW(hwnd, 0);
}
void SetState(HWND hwnd, LONG_PTR state) {
    SetWindowLongPtrW(hwnd, 0, state);
}
DWORD Type(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

void Notify(HWND hwnd, WORD code) {
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

void Line(HDC dc, int left, int top, int right, int bottom, int colour) {
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, GetSysColorBrush(colour));
}

void PaintPushButton(HWND hwnd, HDC dc, const RECT& rc) {
    const LONG_PTR state = State(hwnd);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    if (Type(hwnd) == BS_DEFPUSHBUTTON) {
        // The default button carries an extra dark frame.
        Line(dc, edge.left, edge.top, edge.right, edge.top + 1, COLOR_3DDKSHADOW);
        Line(dc, edge.left, edge.bottom - 1, edge.right, edge.bottom, COLOR_3DDKSHADOW);
        Line(dc, edge.left, edge.top, edge.left + 1, edge.bottom, COLOR_3DDKSHADOW);
        Line(dc, edge.right - 1, edge.top, edge.right, edge.bottom, COLOR_3DDKSHADOW);
        edge = RECT{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
    }
    const bool pushed = (state & BST_PUSHED) != 0;
    const int lightSide = pushed ? COLOR_3DSHADOW : COLOR_3DHILIGHT;
    const int darkSide = pushed ? COLOR_3DSHADOW : COLOR_3DDKSHADOW;
    Line(dc, edge.left, edge.top, edge.right, edge.top + 1, lightSide);
    Line(dc, edge.left, edge.top, edge.left + 1, edge.bottom, lightSide);
    Line(dc, edge.left, edge.bottom - 1, edge.right, edge.bottom, darkSide);
    Line(dc, edge.right - 1, edge.top, edge.right, edge.bottom, darkSide);

    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), length + 1);
    RECT caption = rc;
    if (pushed) OffsetRect(&caption, 1, 1);  // the caption sinks with the face
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), length, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(dc, oldMode);
}

void DrawOwnerItem(HWND hwnd, HDC dc, const RECT& rc, UINT action) {
    const LONG_PTR state = State(hwnd);
    UINT itemState = 0;
    if (state & BST_PUSHED) itemState |= ODS_SELECTED;
    if (state & BST_FOCUS) itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd)) itemState |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{
        ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, action, itemState, hwnd, dc, rc, 0};
    SendMessageW(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND hwnd, HDC dc, UINT action) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // Owner drawing too gets a DC that carries the button's font and the button colours.
    auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, kFontSlot));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (Type(hwnd) == BS_OWNERDRAW) {
        DrawOwnerItem(hwnd, dc, rc, action);
    } else {
        PaintPushButton(hwnd, dc, rc);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

// State changes show at once, as on the original, rather than waiting for WM_PAINT.
void PaintNow(HWND hwnd, UINT action) {
    if (!IsWindowVisible(hwnd)) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    Paint(hwnd, dc, action);
    ReleaseDC(hwnd, dc);
}

void Press(HWND hwnd) {
    SetState(hwnd, State(hwnd) | kTracking);
    SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
    SetCapture(hwnd);
}

void Release(HWND hwnd, bool inside) {
    const LONG_PTR state = State(hwnd);
    if (!(state & kTracking)) return;
    SetState(hwnd, state & ~kTracking);
    const bool pushed = (state & BST_PUSHED) != 0;
    if (pushed) SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (pushed && inside && IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            switch (Type(hwnd)) {
                case BS_PUSHBUTTON:
                    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_DEFPUSHBUTTON:
                    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                default:
                    return DLGC_BUTTON;
            }
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole button
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) Paint(hwnd, dc, ODA_DRAWENTIRE);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            if (Type(hwnd) == BS_OWNERDRAW || (style & BS_NOTIFY)) {
                Notify(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        }
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            Press(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if ((State(hwnd) & kTracking) && GetCapture() == hwnd) {
                RECT rc{};
                GetClientRect(hwnd, &rc);
                const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                SendMessageW(hwnd, BM_SETSTATE, platform::user::PtInRectRaw(rc, pt), 0);
            }
            return 0;
        case WM_LBUTTONUP: {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Release(hwnd, platform::user::PtInRectRaw(rc, pt));
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && !(State(hwnd) & kTracking)) Press(hwnd);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE) Release(hwnd, true);
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != hwnd && (State(hwnd) & kTracking)) {
                SetState(hwnd, State(hwnd) & ~kTracking);
                SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
            }
            return 0;
        case WM_SETFOCUS:
            SetState(hwnd, State(hwnd) | BST_FOCUS);
            PaintNow(hwnd, ODA_FOCUS);
            return 0;
        case WM_KILLFOCUS:
            SetState(hwnd, State(hwnd) & ~BST_FOCUS);
            PaintNow(hwnd, ODA_FOCUS);
            if ((State(hwnd) & kTracking) && GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrW(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(hwnd, kFontSlot);
        case WM_SETTEXT: {
            const LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        case BM_GETSTATE:
            return State(hwnd) & kPublicState;
        case BM_SETSTATE: {
            const LONG_PTR state = State(hwnd);
            const LONG_PTR next = wParam ? (state | BST_PUSHED) : (state & ~BST_PUSHED);
            if (next != state) {
                SetState(hwnd, next);
                PaintNow(hwnd, ODA_SELECT);
            }
            return 0;
        }
        case BM_SETSTYLE: {
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            SetWindowLongPtrW(hwnd, GWL_STYLE,
                              (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK));
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_GETCHECK:
            return State(hwnd) & BST_CHECKED;
        case BM_SETCHECK:
            SetState(hwnd, (State(hwnd) & ~BST_CHECKED) | (wParam & BST_CHECKED));
            return 0;
        case BM_CLICK:
            if (IsWindowEnabled(hwnd)) Notify(hwnd, BN_CLICKED);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void platform::RegisterButtonClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
        wc.lpfnWndProc = ButtonProc;
        wc.cbWndExtra = 2 * sizeof(LONG_PTR);  // state, font
        wc.lpszClassName = WC_BUTTONW;
        platform::user::RegisterClassRecord(wc);
    });
}

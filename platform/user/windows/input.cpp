// Input state and the turning of raw input into window messages: hit testing, capture, focus,
// double clicks and moving a window by its caption band.
#include <platform/user/windows/input.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <platform/user/display/display.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/ui_clock.h>
#include <platform/user/windows/window.h>

namespace platform::user {
namespace {

constexpr UINT kDefaultDoubleClickTime = 500;
constexpr int kDoubleClickBox = 4;  // SM_CXDOUBLECLK, SM_CYDOUBLECLK

// A point packed into one 64-bit word, so that every compiler keeps it lock-free (a POINT has
// only 4-byte alignment, for which clang falls back to library calls).
class AtomicPoint {
public:
    void Store(POINT pt) {
        word_.store(static_cast<std::uint64_t>(static_cast<std::uint32_t>(pt.x)) |
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pt.y)) << 32));
    }
    POINT Load() const {
        const std::uint64_t w = word_.load();
        return POINT{static_cast<LONG>(static_cast<std::uint32_t>(w)),
                     static_cast<LONG>(static_cast<std::uint32_t>(w >> 32))};
    }

private:
    std::atomic<std::uint64_t> word_{0};
};

struct InputState {
    AtomicPoint cursor;  // read by PostMessageW on any thread
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    UINT doubleClickTime = kDefaultDoubleClickTime;
    SHORT keys[256] = {};
    // The last button press in a client area, for double clicks.
    HWND clickHwnd = nullptr;
    UINT clickMessage = 0;
    DWORD clickTime = 0;
    POINT clickPos{0, 0};
    // A window being moved by its caption band.
    HWND dragHwnd = nullptr;
    POINT dragStart{0, 0};
    POINT dragOrigin{0, 0};
};

InputState& S() {
    static InputState state;
    return state;
}

void SetKey(int vk, bool down) {
    SHORT& k = S().keys[vk & 0xFF];
    if (down && !(k & 0x8000)) k ^= 1;  // each press toggles
    k = static_cast<SHORT>(down ? (k | 0x8000) : (k & 0x7FFF));
}

bool KeyDown(int vk) {
    return (S().keys[vk & 0xFF] & 0x8000) != 0;
}

WPARAM MouseKeys() {
    WPARAM keys = 0;
    if (KeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (KeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (KeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (KeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

bool EnabledChain(HWND hwnd) {
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->style & WS_DISABLED) return false;
    }
    return true;
}

void EndDrag() {
    HWND hwnd = S().dragHwnd;
    if (!hwnd) return;
    S().dragHwnd = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

LPARAM Pack(POINT pt) {
    return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

bool IsDoubleClick(HWND hwnd, UINT message, const MSG& raw) {
    const InputState& s = S();
    Window* w = Find(hwnd);
    if (!w || !(w->cls->style & CS_DBLCLKS)) return false;
    return s.clickHwnd == hwnd && s.clickMessage == message &&
           raw.time - s.clickTime <= s.doubleClickTime &&
           std::abs(raw.pt.x - s.clickPos.x) <= kDoubleClickBox / 2 &&
           std::abs(raw.pt.y - s.clickPos.y) <= kDoubleClickBox / 2;
}

bool TranslateMouse(const QueuedMessage& in, MSG& out) {
    InputState& s = S();
    const POINT pt = in.msg.pt;
    if (s.dragHwnd) {
        if (in.input == InputKind::MouseMove) {
            SetWindowPos(s.dragHwnd, nullptr, s.dragOrigin.x + pt.x - s.dragStart.x,
                         s.dragOrigin.y + pt.y - s.dragStart.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (in.input == InputKind::ButtonUp) {
            EndDrag();
        }
        return false;
    }
    HWND target = s.capture;
    LRESULT hit = HTCLIENT;
    if (!target) {
        target = WindowFromPoint(pt);
        if (!target || !EnabledChain(TopLevelOf(target))) return false;
        hit = SendMessageW(target, WM_NCHITTEST, 0, Pack(pt));
        if (!Find(target) || hit == HTNOWHERE || hit == HTERROR) return false;
    }
    if (in.input == InputKind::ButtonDown) {
        HWND top = TopLevelOf(target);
        if (top && top != s.active) SetActiveWindow(top);
    }
    out = in.msg;
    out.hwnd = target;
    const bool right = in.button == 1;
    if (hit != HTCLIENT) {
        out.wParam = static_cast<WPARAM>(hit);
        out.lParam = Pack(pt);
        switch (in.input) {
            case InputKind::MouseMove:
                out.message = WM_NCMOUSEMOVE;
                break;
            case InputKind::ButtonDown:
                out.message = right ? WM_NCLBUTTONDOWN + 3 : WM_NCLBUTTONDOWN;
                break;
            default:
                out.message = right ? WM_NCLBUTTONUP + 3 : WM_NCLBUTTONUP;
                break;
        }
        return true;
    }
    POINT local = pt;
    ScreenToClient(target, &local);
    out.wParam = MouseKeys();
    out.lParam = Pack(local);
    switch (in.input) {
        case InputKind::MouseMove:
            out.message = WM_MOUSEMOVE;
            break;
        case InputKind::ButtonDown: {
            const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            if (IsDoubleClick(target, down, in.msg)) {
                out.message = right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
                s.clickHwnd = nullptr;  // a third click starts over
            } else {
                out.message = down;
                s.clickHwnd = target;
                s.clickMessage = down;
                s.clickTime = in.msg.time;
                s.clickPos = pt;
            }
            break;
        }
        default:
            out.message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
            break;
    }
    return true;
}

}  // namespace

bool TranslateInput(const QueuedMessage& in, MSG& out) {
    InputState& s = S();
    switch (in.input) {
        case InputKind::MouseMove:
            return TranslateMouse(in, out);
        case InputKind::ButtonDown:
            SetKey(in.button == 1 ? VK_RBUTTON : VK_LBUTTON, true);
            return TranslateMouse(in, out);
        case InputKind::ButtonUp:
            SetKey(in.button == 1 ? VK_RBUTTON : VK_LBUTTON, false);
            return TranslateMouse(in, out);
        case InputKind::KeyDown:
        case InputKind::KeyUp:
        case InputKind::Char: {
            const auto code = static_cast<UINT>(in.msg.wParam);
            if (in.input != InputKind::Char)
                SetKey(static_cast<int>(code), in.input == InputKind::KeyDown);
            HWND target = s.focus ? s.focus : s.active;
            if (!target || !EnabledChain(target)) return false;
            out = in.msg;
            out.hwnd = target;
            out.wParam = code;
            if (in.input == InputKind::KeyDown) {
                out.message = WM_KEYDOWN;
                out.lParam = 1;
            } else if (in.input == InputKind::KeyUp) {
                out.message = WM_KEYUP;
                out.lParam = static_cast<LPARAM>(0xC0000001u);
            } else {
                out.message = WM_CHAR;
                out.lParam = 1;
            }
            return true;
        }
        case InputKind::None:
            break;
    }
    return false;
}

void QueueInput(InputKind kind, int button, POINT pt, UINT code) {
    if (kind == InputKind::MouseMove || kind == InputKind::ButtonDown ||
        kind == InputKind::ButtonUp) {
        S().cursor.Store(pt);
    }
    QueuedMessage item;
    item.input = kind;
    item.button = button;
    item.msg.time = UiClockNow();
    item.msg.pt = S().cursor.Load();
    item.msg.wParam = code;
    CurrentQueue()->input.push_back(item);
}

void BeginCaptionDrag(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    EndDrag();
    const DWORD pos = GetMessagePos();
    S().dragStart = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    S().dragOrigin = POINT{w->rect.left, w->rect.top};
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    if (!Find(hwnd)) return;
    SetCapture(hwnd);
    S().dragHwnd = hwnd;  // after SetCapture, whose notification would end a drag
}

void OnWindowDestroyed(HWND hwnd) {
    InputState& s = S();
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.dragHwnd == hwnd) s.dragHwnd = nullptr;
    if (s.clickHwnd == hwnd) s.clickHwnd = nullptr;
    if (s.active == hwnd) s.active = nullptr;
}

}  // namespace platform::user

using namespace platform::user;

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = S().cursor.Load();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    S().cursor.Store(POINT{x, y});
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    InputState& s = S();
    HWND previous = s.capture;
    if (hwnd && !Find(hwnd)) return previous;
    if (previous == hwnd) return previous;
    s.capture = hwnd;
    if (s.dragHwnd && s.dragHwnd != hwnd) s.dragHwnd = nullptr;
    if (previous && Find(previous)) {
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

BOOL ReleaseCapture() {
    SetCapture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    return S().capture;
}

HWND SetFocus(HWND hwnd) {
    InputState& s = S();
    if (hwnd && (!Find(hwnd) || !IsWindowEnabled(hwnd))) return nullptr;
    HWND previous = s.focus;
    if (previous == hwnd) return previous;
    if (previous && Find(previous)) {
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    s.focus = hwnd && Find(hwnd) ? hwnd : nullptr;
    if (s.focus) {
        HWND top = TopLevelOf(hwnd);
        if (top != s.active) SetActiveWindow(top);
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() {
    return S().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    InputState& s = S();
    HWND previous = s.active;
    hwnd = TopLevelOf(hwnd);
    if (!hwnd) return previous;
    s.active = hwnd;
    std::lock_guard lock(Lock());
    auto& tops = TopLevelWindows();
    std::erase(tops, hwnd);
    tops.insert(tops.begin(), hwnd);
    return previous;
}

HWND GetActiveWindow() {
    return S().active;
}

SHORT GetKeyState(int virtualKey) {
    return S().keys[virtualKey & 0xFF];
}
SHORT GetAsyncKeyState(int virtualKey) {
    return static_cast<SHORT>(S().keys[virtualKey & 0xFF] & 0x8000);
}

int GetSystemMetrics(int index) {
    const SIZE screen = platform::display::ScreenSize();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return screen.cx;
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
            return screen.cy;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return kDoubleClickBox;
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CMOUSEBUTTONS:
            return 3;
        default:
            return 0;
    }
}

UINT GetDoubleClickTime() {
    return S().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT milliseconds) {
    S().doubleClickTime = milliseconds ? milliseconds : kDefaultDoubleClickTime;
    return TRUE;
}

// The default handling of window messages.
#include <algorithm>

#include <platform/gdi/objects/brush.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/paint.h>
#include <platform/user/windows/window.h>

using namespace platform::user;

namespace {

constexpr ULONG_PTR kMaxSysColorBrush = 31;

HBRUSH ClassBrush(const Window& w) {
    const auto value = reinterpret_cast<ULONG_PTR>(w.cls->background);
    // Small values name a system colour, plus one.
    if (value > 0 && value <= kMaxSysColorBrush)
        return GetSysColorBrush(static_cast<int>(value - 1));
    return w.cls->background;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs && cs->lpszName) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            const auto max = static_cast<int>(wParam);
            if (!buffer || max <= 0) return 0;
            const int n = std::min<int>(max - 1, static_cast<int>(w->text.size()));
            std::copy_n(w->text.c_str(), n, buffer);
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_ERASEBKGND: {
            HBRUSH brush = ClassBrush(*w);
            if (!brush) return 0;
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCHITTEST: {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            return PtInRectRaw(ScreenRect(*w), pt) ? HTCLIENT : HTNOWHERE;
        }
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) BeginCaptionDrag(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        default:
            return 0;
    }
}

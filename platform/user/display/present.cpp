// Composition of the window surfaces into the screen surface, and presenting it through the
// backend.
#include <algorithm>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/internal/window_state.h>

namespace platform::display {
namespace {

using platform::user::Find;
using platform::user::Window;

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void ComposeWindow(HWND hwnd, const RECT& clip) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    const RECT where = platform::user::ScreenRect(*w);
    const RECT visible = Intersect(where, clip);
    if (Empty(visible)) return;
    if (HBITMAP surface = platform::user::SurfaceOf(*w)) {
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(src, surface);
        HDC dst = CreateScreenDC(0, 0, &visible);
        BitBlt(dst, where.left, where.top, where.right - where.left, where.bottom - where.top, src,
               0, 0, SRCCOPY);
        DeleteDC(dst);
        SelectObject(src, old);
        DeleteDC(src);
    }
    const std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) ComposeWindow(*it, visible);
}

// The top-level windows as the backend shows them, bottom up.
std::vector<ShownWindow> ShownWindows() {
    std::vector<ShownWindow> shown;
    std::lock_guard lock(platform::user::Lock());
    const std::vector<HWND>& tops = platform::user::TopLevelWindows();
    shown.reserve(tops.size());
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const Window* w = Find(*it);
        if (!w) continue;
        const RECT rect = platform::user::ScreenRect(*w);
        shown.push_back(ShownWindow{*it, rect, (w->style & WS_VISIBLE) && !Empty(rect), w->text});
    }
    return shown;
}

}  // namespace

void ComposeScreen() {
    std::vector<HWND> tops;
    {
        std::lock_guard lock(platform::user::Lock());
        tops = platform::user::TopLevelWindows();
    }
    const SIZE size = ScreenSize();
    HDC screen = CreateScreenDC(0, 0, nullptr);
    PatBlt(screen, 0, 0, size.cx, size.cy, BLACKNESS);
    DeleteDC(screen);
    const RECT all{0, 0, size.cx, size.cy};
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) ComposeWindow(*it, all);
}

void Present() {
    ComposeScreen();
    CurrentBackend().Present(GetScreenSurface(), ShownWindows());
}

}  // namespace platform::display

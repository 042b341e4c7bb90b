// Update regions, erasing and painting, window surfaces and their DCs, system colours.
#include <platform/user/windows/paint.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/gdi/objects/internal/window_surface.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/ui_clock.h>

namespace platform::user {
namespace {

struct LentDC {
    HWND hwnd;
    HDC dc;
};
// DCs handed out for windows and not yet released.
std::vector<LentDC>& Lent() {
    static std::vector<LentDC> lent;
    return lent;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT ClientOf(const Window& w) {
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

void EnsureSurface(Window& w) {
    const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    if (w.surface && w.surfaceWidth == width && w.surfaceHeight == height) return;
    if (!w.surface) {
        w.surface = platform::gdi::CreateWindowSurface(width, height);
        w.surfaceWidth = w.surface ? width : 0;
        w.surfaceHeight = w.surface ? height : 0;
        return;
    }
    ResizeSurface(w);
}

HDC LendDC(HWND hwnd, bool /*wholeWindow: the same surface, no frame here*/) {
    Window* w = Find(hwnd);
    if (!w || !w->queue) return nullptr;
    EnsureSurface(*w);
    // Every context of a window draws into its one surface, however many are out at once. A
    // window of no size has none: its context draws nowhere.
    HDC dc =
        w->surface ? platform::gdi::CreateWindowSurfaceDC(w->surface) : CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    Lent().push_back(LentDC{hwnd, dc});
    return dc;
}

bool TakeBackDC(HWND hwnd, HDC dc) {
    auto& lent = Lent();
    auto it = std::find_if(lent.begin(), lent.end(),
                           [&](const LentDC& l) { return l.dc == dc && l.hwnd == hwnd; });
    if (it == lent.end()) return false;
    lent.erase(it);
    DeleteDC(dc);
    return true;
}

// Sends a pending WM_ERASEBKGND with a DC clipped to the update rectangle; answers whether the
// window erased.
bool EraseNow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->needsErase) return true;
    w->needsErase = false;
    const RECT update = w->update;
    HDC dc = GetDC(hwnd);
    if (!dc) return false;
    IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    const bool erased = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    ReleaseDC(hwnd, dc);
    return erased;
}

bool FindPaintable(HWND hwnd, const ThreadQueue* queue, HWND filter, HWND& out) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    if (w->needsPaint && w->queue.get() == queue && MatchesFilter(hwnd, WM_PAINT, filter, 0, 0)) {
        out = hwnd;
        return true;
    }
    for (HWND child : w->children) {
        if (FindPaintable(child, queue, filter, out)) return true;
    }
    return false;
}

}  // namespace

void RegisterWindowDCProvider() {
    platform::SetWindowDCProvider(LendDC, TakeBackDC);
}

void DropSurface(Window& w) {
    auto& lent = Lent();
    for (auto it = lent.begin(); it != lent.end();) {
        if (it->hwnd == w.hwnd) {
            DeleteDC(it->dc);
            it = lent.erase(it);
        } else {
            ++it;
        }
    }
    if (w.surface) DeleteObject(w.surface);
    w.surface = nullptr;
    w.surfaceWidth = w.surfaceHeight = 0;
}

void ResizeSurface(Window& w) {
    if (!w.surface) return;
    const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    // In place, keeping what was drawn where the old and new sizes overlap: contexts still lent
    // out go on drawing into it. A window shrunk to nothing keeps its old surface, which shows
    // nowhere.
    if (platform::gdi::ResizeWindowSurface(w.surface, width, height)) {
        w.surfaceWidth = width;
        w.surfaceHeight = height;
    }
}

HBITMAP SurfaceOf(Window& w) {
    EnsureSurface(w);
    return w.surface;
}

bool TakePaintMessage(HWND filter, UINT first, UINT last, MSG& out) {
    if (!(first == 0 && last == 0) && (WM_PAINT < first || WM_PAINT > last)) return false;
    const ThreadQueue* queue = CurrentQueue().get();
    std::vector<HWND> tops;
    {
        std::lock_guard lock(Lock());
        tops = TopLevelWindows();
    }
    for (HWND top : tops) {
        HWND found = nullptr;
        if (FindPaintable(top, queue, filter, found)) {
            out = MSG{found, WM_PAINT, 0, 0, platform::UiClockNow(), {}};
            GetCursorPos(&out.pt);
            return true;
        }
    }
    return false;
}

}  // namespace platform::user

using namespace platform::user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        std::vector<HWND> tops;
        {
            std::lock_guard lock(Lock());
            tops = TopLevelWindows();
        }
        for (HWND top : tops) InvalidateRect(top, nullptr, erase);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w || !w->queue) return FALSE;
    const RECT area = rect ? Intersect(*rect, ClientOf(*w)) : ClientOf(*w);
    if (Empty(area)) return TRUE;
    w->update = Union(w->needsPaint ? w->update : RECT{0, 0, 0, 0}, area);
    w->needsPaint = true;
    if (erase) w->needsErase = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (!w->needsPaint) return TRUE;
    RECT& u = w->update;
    const RECT cut = rect ? *rect : ClientOf(*w);
    if (cut.left <= u.left && cut.right >= u.right) {
        // A band across the whole width: what stays above or below is still a rectangle.
        if (cut.top <= u.top && cut.bottom > u.top) u.top = std::min(u.bottom, cut.bottom);
        if (cut.bottom >= u.bottom && cut.top < u.bottom) u.bottom = std::max(u.top, cut.top);
    } else if (cut.top <= u.top && cut.bottom >= u.bottom) {
        if (cut.left <= u.left && cut.right > u.left) u.left = std::min(u.right, cut.right);
        if (cut.right >= u.right && cut.left < u.right) u.right = std::max(u.left, cut.left);
    }
    if (Empty(u)) {
        w->needsPaint = w->needsErase = false;
        u = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (!w->needsPaint) {
        if (rect) *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (rect) *rect = w->update;
    if (erase) EraseNow(hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->needsPaint && IsVisibleChain(*w)) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Find(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    const RECT update = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
    ps->fErase = EraseNow(hwnd) ? FALSE : TRUE;
    if (!(w = Find(hwnd))) return nullptr;
    w->needsPaint = w->needsErase = false;
    w->update = RECT{0, 0, 0, 0};
    HDC dc = GetDC(hwnd);
    if (!dc) return nullptr;
    IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    ps->hdc = dc;
    ps->rcPaint = update;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_3DHILIGHT:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_3DFACE:
        case COLOR_3DLIGHT:
            return RGB(212, 208, 200);
        case COLOR_3DSHADOW:
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        case COLOR_3DDKSHADOW:
            return RGB(64, 64, 64);
        default:
            return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index) {
    static std::vector<std::pair<int, HBRUSH>> brushes;  // made once, kept for the process
    static std::mutex mutex;  // not the window table's: GDI is called while it is held
    std::lock_guard lock(mutex);
    for (const auto& [i, brush] : brushes) {
        if (i == index) return brush;
    }
    HBRUSH brush = CreateSolidBrush(GetSysColor(index));
    brushes.emplace_back(index, brush);
    return brush;
}

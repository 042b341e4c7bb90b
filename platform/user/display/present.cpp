// Composition of the window surfaces into the screen surface, and presenting it through the
// backend. Both work on what changed: the areas drawn into (GDI gathers the bounds of what is
// drawn into window surfaces, through any context), and the places of windows that appeared,
// went, moved, changed size or order. A frame in which nothing changed composes nothing and
// hands nothing to the backend.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/gdi/objects/internal/window_surface.h>
#include <platform/user/display/display.h>
#include <platform/user/display/internal/changed_area.h>
#include <platform/user/display/internal/presenting.h>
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

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A visible window as composed: its surface, where it lies on the screen and the part of that
// its ancestors and the screen leave to show.
struct Placed {
    HWND hwnd = nullptr;
    HBITMAP surface = nullptr;
    RECT where{};
    RECT shown{};

    bool SameAs(const Placed& o) const {
        return hwnd == o.hwnd && surface == o.surface && Same(where, o.where) &&
               Same(shown, o.shown);
    }
};

// Appends the window and its visible children, bottom up, in the order they are composed.
void Place(HWND hwnd, const RECT& clip, std::vector<Placed>& out) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    const RECT where = platform::user::ScreenRect(*w);
    const RECT shown = Intersect(where, clip);
    if (Empty(shown)) return;
    out.push_back(Placed{hwnd, platform::user::SurfaceOf(*w), where, shown});
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) Place(*it, shown, out);
}

std::vector<Placed> PlaceAll(const RECT& screen) {
    std::vector<Placed> placed;
    std::lock_guard lock(platform::user::Lock());
    const std::vector<HWND>& tops = platform::user::TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) Place(*it, screen, placed);
    return placed;
}

// Where the composition differs between two arrangements: the places of windows that came or
// went, moved, changed size or surface, and of windows whose order among the others changed.
void AddRearranged(const std::vector<Placed>& before, const std::vector<Placed>& after,
                   ChangedArea& changed) {
    if (before.size() == after.size() &&
        std::equal(before.begin(), before.end(), after.begin(),
                   [](const Placed& a, const Placed& b) { return a.SameAs(b); })) {
        return;
    }
    std::unordered_map<HWND, const Placed*> old;
    for (const Placed& p : before) old.emplace(p.hwnd, &p);
    std::vector<HWND> kept;  // the windows in both, in their new order
    for (const Placed& p : after) {
        auto found = old.find(p.hwnd);
        if (found == old.end()) {
            changed.Add(p.shown);
            continue;
        }
        if (!p.SameAs(*found->second)) {
            changed.Add(found->second->shown);
            changed.Add(p.shown);
        }
        kept.push_back(p.hwnd);
        old.erase(found);
    }
    for (const auto& [hwnd, gone] : old) changed.Add(gone->shown);
    // What is left of the old order, compared position by position with the new one.
    std::unordered_map<HWND, const Placed*> now;
    for (const Placed& p : after) now.emplace(p.hwnd, &p);
    std::size_t at = 0;
    for (const Placed& p : before) {
        if (!now.count(p.hwnd)) continue;
        if (kept[at] != p.hwnd) {
            changed.Add(p.shown);
            changed.Add(now[p.hwnd]->shown);
        }
        ++at;
    }
}

// The bounds drawn into each window's surface since the last look, on the screen.
void AddDrawn(const std::vector<Placed>& placed, ChangedArea& changed) {
    for (const Placed& p : placed) {
        RECT drawn;
        if (!p.surface || !platform::gdi::TakeDrawnBounds(p.surface, drawn)) continue;
        const RECT onScreen{p.where.left + drawn.left, p.where.top + drawn.top,
                            p.where.left + drawn.right, p.where.top + drawn.bottom};
        changed.Add(Intersect(onScreen, p.shown));
    }
}

// Composes one area: black, then every window that shows in it, bottom up.
void ComposeArea(const RECT& area, const std::vector<Placed>& placed) {
    HDC screen = CreateScreenDC(0, 0, &area);
    PatBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, BLACKNESS);
    for (const Placed& p : placed) {
        const RECT part = Intersect(p.shown, area);
        if (!p.surface || Empty(part)) continue;
        HDC from = platform::gdi::CreateWindowSurfaceDC(p.surface);
        IntersectClipRect(screen, part.left, part.top, part.right, part.bottom);
        BitBlt(screen, part.left, part.top, part.right - part.left, part.bottom - part.top, from,
               part.left - p.where.left, part.top - p.where.top, SRCCOPY);
        SelectClipRgn(screen, nullptr);
        DeleteDC(from);
    }
    DeleteDC(screen);
}

bool SameWindows(const std::vector<ShownWindow>& a, const std::vector<ShownWindow>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ShownWindow& x, const ShownWindow& y) {
                          return x.hwnd == y.hwnd && Same(x.rect, y.rect) &&
                                 x.visible == y.visible && x.title == y.title;
                      });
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

// What the last composition and the last present left behind.
struct Composition {
    std::mutex mutex;
    bool composed = false;
    unsigned screenGeneration = 0;
    std::vector<Placed> placed;
    ChangedArea unpresented;  // composed, or drawn on the screen, since the last present
    std::vector<ShownWindow> presentedWindows;
};

Composition& State() {
    static auto* state = new Composition;  // never destroyed: windows may go at exit
    return *state;
}

std::atomic<bool> g_presentWholeScreen{true};

// ComposeScreen with State().mutex held.
void ComposeLocked(Composition& c) {
    const SIZE size = ScreenSize();  // the first use of the display picks the backend
    const RECT screen{0, 0, size.cx, size.cy};
    std::vector<Placed> placed = PlaceAll(screen);

    ChangedArea todo;
    const unsigned generation = platform::gdi::ScreenGeneration();
    if (!c.composed || generation != c.screenGeneration) {
        todo.Add(screen);
        c.composed = true;
        c.screenGeneration = generation;
    }
    AddRearranged(c.placed, placed, todo);
    AddDrawn(placed, todo);
    todo.ClipTo(screen);

    // Drawing on the screen itself shows until a window is composed over it.
    RECT onScreen;
    if (platform::gdi::TakeScreenDrawnBounds(onScreen)) c.unpresented.Add(onScreen);
    for (const RECT& area : todo.Rects()) ComposeArea(area, placed);
    platform::gdi::TakeScreenDrawnBounds(onScreen);  // the composition's own drawing
    c.unpresented.Add(todo);
    c.unpresented.ClipTo(screen);
    c.placed = std::move(placed);
}

}  // namespace

void PresentWholeScreenNext() {
    g_presentWholeScreen = true;
}

void ComposeScreen() {
    Composition& c = State();
    std::lock_guard lock(c.mutex);
    ComposeLocked(c);
}

void Present() {
    Composition& c = State();
    std::lock_guard lock(c.mutex);
    ComposeLocked(c);
    std::vector<ShownWindow> windows = ShownWindows();
    const bool whole = g_presentWholeScreen.exchange(false);
    if (!whole && c.unpresented.Empty() && SameWindows(windows, c.presentedWindows)) return;
    const ScreenSurface screen = GetScreenSurface();
    const std::vector<RECT> all{RECT{0, 0, screen.width, screen.height}};
    CurrentBackend().Present(Frame{screen, windows, whole ? all : c.unpresented.Rects()});
    c.unpresented.Clear();
    c.presentedWindows = std::move(windows);
}

}  // namespace platform::display

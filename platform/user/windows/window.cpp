// Window classes, creation, destruction and the per-window values.
#include <platform/user/windows/window.h>

#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include <platform/user/dialogs/button.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/internal/window_hooks.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/paint.h>

namespace platform::user {
namespace {

struct Registry {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;
    std::vector<std::shared_ptr<const WindowClass>> classes;
    std::vector<std::weak_ptr<ThreadQueue>> queues;
    ULONG_PTR nextHandle = 0x1000;
    ATOM nextAtom = 0xC000;
    HWND desktop = nullptr;
};

Registry& R() {
    static Registry* registry = new Registry;  // outlives static destructors that may use it
    return *registry;
}

thread_local CreateWindowHook tCreateHook = nullptr;
thread_local void* tCreateHookContext = nullptr;

bool SameName(const std::wstring& a, LPCWSTR b) {
    std::size_t i = 0;
    for (; b[i]; ++i) {
        if (i >= a.size() || std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return i == a.size();
}

void EnsureSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterButtonClass();
        RegisterDialogClass();
        RegisterWindowDCProvider();
    });
}

std::shared_ptr<const WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    EnsureSystemClasses();
    std::lock_guard lock(Lock());
    std::shared_ptr<const WindowClass> global;
    for (const auto& c : R().classes) {
        const bool match = IS_ATOM(name)
                               ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                               : SameName(c->name, name);
        if (!match) continue;
        if (c->instance == instance) return c;
        if (!global) global = c;
    }
    return global;
}

HWND NewHandle() {
    R().nextHandle += 4;
    return reinterpret_cast<HWND>(R().nextHandle);
}

std::vector<HWND>& SiblingsOf(const Window& w) {
    if (w.parent) return Find(w.parent)->children;
    return R().topLevel;
}

void Unlink(Window& w) {
    auto& list = SiblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

void SendDestroy(HWND hwnd) {
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    if (Window* w = Find(hwnd)) children = w->children;
    for (HWND child : children) {
        if (Find(child)) SendDestroy(child);
    }
}

void SendNcDestroyAndFree(HWND hwnd) {
    std::vector<HWND> children;
    if (Window* w = Find(hwnd)) children = w->children;
    for (HWND child : children) {
        if (Find(child)) SendNcDestroyAndFree(child);
    }
    if (!Find(hwnd)) return;
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    Window* w = Find(hwnd);
    if (!w) return;
    OnWindowDestroyed(hwnd);
    DropTimersOf(*w->queue, hwnd);
    {
        std::lock_guard qlock(w->queue->mutex);
        std::erase_if(w->queue->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    }
    std::erase_if(w->queue->input, [hwnd](const QueuedMessage& m) {
        return m.input == InputKind::None && m.msg.hwnd == hwnd;
    });
    DropSurface(*w);
    std::lock_guard lock(Lock());
    Unlink(*w);
    R().windows.erase(hwnd);
}

LONG_PTR* ExtraSlot(Window& w, int index) {
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) {
        return nullptr;
    }
    return reinterpret_cast<LONG_PTR*>(w.extra.data() + index);
}

}  // namespace

std::recursive_mutex& Lock() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

HWND DesktopHandle();

Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard lock(Lock());
    auto it = R().windows.find(hwnd);
    if (it != R().windows.end()) return it->second.get();
    if (hwnd == ::GetDesktopWindow() && !R().desktop) {
        DesktopHandle();
        return R().windows.at(hwnd).get();
    }
    return nullptr;
}

std::vector<HWND>& TopLevelWindows() {
    return R().topLevel;
}

const std::shared_ptr<ThreadQueue>& CurrentQueue() {
    thread_local std::shared_ptr<ThreadQueue> queue = [] {
        auto q = std::make_shared<ThreadQueue>();
        std::lock_guard lock(Lock());
        R().queues.push_back(q);
        return q;
    }();
    return queue;
}

void ForEachQueue(void (*fn)(ThreadQueue&)) {
    std::vector<std::shared_ptr<ThreadQueue>> live;
    {
        std::lock_guard lock(Lock());
        auto& queues = R().queues;
        queues.erase(
            std::remove_if(queues.begin(), queues.end(), [](const auto& q) { return q.expired(); }),
            queues.end());
        for (auto& q : queues) live.push_back(q.lock());
    }
    for (auto& q : live) {
        if (q) fn(*q);
    }
}

POINT ClientOrigin(const Window& w) {
    POINT origin{w.rect.left, w.rect.top};
    for (const Window* p = Find(w.parent); p; p = Find(p->parent)) {
        origin.x += p->rect.left;
        origin.y += p->rect.top;
    }
    return origin;
}

RECT ScreenRect(const Window& w) {
    const POINT o = ClientOrigin(w);
    return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

bool IsVisibleChain(const Window& w) {
    for (const Window* p = &w; p; p = Find(p->parent)) {
        if (!(p->style & WS_VISIBLE)) return false;
    }
    return true;
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && w->parent) w = Find(w->parent);
    return w ? w->hwnd : nullptr;
}

ATOM RegisterClassRecord(const WNDCLASSEXW& wc, ATOM atom) {
    auto c = std::make_shared<WindowClass>();
    c->name = IS_ATOM(wc.lpszClassName) ? std::wstring() : std::wstring(wc.lpszClassName);
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->wndExtra = std::max(0, wc.cbWndExtra);
    c->instance = wc.hInstance;
    c->background = wc.hbrBackground;
    std::lock_guard lock(Lock());
    for (const auto& other : R().classes) {
        if (other->instance == wc.hInstance && !c->name.empty() &&
            SameName(other->name, c->name.c_str())) {
            return 0;
        }
    }
    c->atom = atom ? atom
              : IS_ATOM(wc.lpszClassName)
                  ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc.lpszClassName))
                  : R().nextAtom++;
    R().classes.push_back(c);
    return c->atom;
}

HWND DesktopHandle() {
    std::lock_guard lock(Lock());
    if (!R().desktop) {
        auto w = std::make_unique<Window>();
        w->hwnd = ::GetDesktopWindow();
        w->style = WS_VISIBLE | WS_POPUP;
        const SIZE screen = platform::display::ScreenSize();
        w->rect = RECT{0, 0, screen.cx, screen.cy};
        R().desktop = w->hwnd;
        R().windows.emplace(w->hwnd, std::move(w));
    }
    return R().desktop;
}

}  // namespace platform::user

using namespace platform::user;

void platform::SetCreateWindowHook(CreateWindowHook hook, void* context) {
    tCreateHook = hook;
    tCreateHookContext = context;
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName) {
        return 0;
    }
    if (!IS_ATOM(wc->lpszClassName) && !*wc->lpszClassName) return 0;
    return RegisterClassRecord(*wc);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    auto c = FindClass(className, instance);
    if (!c || c->instance != instance) return FALSE;
    std::lock_guard lock(Lock());
    for (const auto& [hwnd, w] : R().windows) {
        if (w->cls == c) return FALSE;  // still in use
    }
    auto& classes = R().classes;
    classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out) {
    auto c = FindClass(className, instance);
    if (!c || !out) return FALSE;
    *out = WNDCLASSEXW{};
    out->cbSize = sizeof(WNDCLASSEXW);
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hbrBackground = c->background;
    out->lpszClassName = c->name.empty() ? MAKEINTATOM(c->atom) : c->name.c_str();
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    auto cls = FindClass(className, instance);
    if (!cls) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (parent && parent == ::GetDesktopWindow()) parent = nullptr;
    if (child && !Find(parent)) return nullptr;
    if (!child && parent && !Find(parent)) return nullptr;

    if (x == CW_USEDEFAULT) x = y = child ? 0 : 32;
    if (width == CW_USEDEFAULT) {
        const SIZE screen = platform::display::ScreenSize();
        width = child ? 0 : screen.cx * 3 / 4;
        height = child ? 0 : screen.cy * 3 / 4;
    }
    width = std::max(0, width);
    height = std::max(0, height);

    HWND hwnd;
    {
        auto w = std::make_unique<Window>();
        std::lock_guard lock(Lock());
        hwnd = w->hwnd = NewHandle();
        w->cls = cls;
        w->queue = CurrentQueue();
        w->proc = cls->proc;
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->rect = RECT{x, y, x + width, y + height};
        w->instance = instance;
        w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
        // A new window waits for its first paint.
        w->needsPaint = w->needsErase = true;
        w->update = RECT{0, 0, width, height};
        if (child) {
            w->parent = parent;
            w->id = reinterpret_cast<LONG_PTR>(menu);
            Find(parent)->children.push_back(hwnd);
        } else {
            w->owner = TopLevelOf(parent);
            R().topLevel.insert(R().topLevel.begin(), hwnd);
        }
        R().windows.emplace(hwnd, std::move(w));
    }

    if (tCreateHook) {
        auto hook = tCreateHook;
        tCreateHook = nullptr;
        hook(hwnd, tCreateHookContext);
    }

    CREATESTRUCTW cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        SendNcDestroyAndFree(hwnd);
        return nullptr;
    }
    if (!Find(hwnd)) return nullptr;
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Find(hwnd)) return nullptr;
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->destroying || hwnd == GetDesktopWindow()) return FALSE;
    w->destroying = true;
    // Owned windows go first, as they cannot outlive their owner.
    std::vector<HWND> owned;
    {
        std::lock_guard lock(Lock());
        for (HWND top : R().topLevel) {
            if (Find(top)->owner == hwnd) owned.push_back(top);
        }
    }
    for (HWND o : owned) DestroyWindow(o);
    if ((w = Find(hwnd))) w->style &= ~WS_VISIBLE;
    SendDestroy(hwnd);
    SendNcDestroyAndFree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_ID:
            return w->id;
        default: {
            LONG_PTR* slot = ExtraSlot(*w, index);
            return slot ? *slot : 0;
        }
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC:
            if (!value) return 0;
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWLP_HWNDPARENT:
            if (!w->parent) w->owner = TopLevelOf(reinterpret_cast<HWND>(value));
            break;
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            w->userData = value;
            break;
        case GWLP_ID:
            w->id = value;
            break;
        default: {
            LONG_PTR* slot = ExtraSlot(*w, index);
            if (!slot) return 0;
            *slot = value;
        }
    }
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (flags == GA_PARENT) return w->parent ? w->parent : GetDesktopWindow();
    return TopLevelOf(hwnd);
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    if (hwnd == GetDesktopWindow()) return nullptr;
    std::lock_guard lock(Lock());
    const auto& list = SiblingsOf(*w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (cmd) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return (it + 1 == list.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return (it == list.begin()) ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd || hwnd == GetDesktopWindow()) {
        std::lock_guard lock(Lock());
        return R().topLevel.empty() ? nullptr : R().topLevel.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        if (Find(child)->id == id) return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return (w && w->parent) ? static_cast<int>(w->id) : 0;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int bufferMax) {
    Window* w = Find(hwnd);
    if (!w || !w->cls || !buffer || bufferMax <= 0) return 0;
    const int n = std::min<int>(bufferMax - 1, static_cast<int>(w->cls->name.size()));
    std::copy_n(w->cls->name.c_str(), n, buffer);
    buffer[n] = 0;
    return n;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!Find(hwnd)) return FALSE;
    return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int bufferMax) {
    if (!Find(hwnd) || !buffer || bufferMax <= 0) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferMax),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// The desktop follows the screen's size, which tests may change.
void RefreshDesktop(Window& w) {
    if (w.hwnd != ::GetDesktopWindow()) return;
    const SIZE screen = platform::display::ScreenSize();
    w.rect = RECT{0, 0, screen.cx, screen.cy};
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    RefreshDesktop(*w);
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    RefreshDesktop(*w);
    *rect = ScreenRect(*w);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    Window* w = Find(hwnd);
    if (!w || !pt) return FALSE;
    const POINT o = ClientOrigin(*w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    Window* w = Find(hwnd);
    if (!w || !pt) return FALSE;
    const POINT o = ClientOrigin(*w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from && !ClientToScreen(from, &a)) return 0;
    if (to && !ClientToScreen(to, &b)) return 0;
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (!w || hwnd == GetDesktopWindow()) return FALSE;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                       (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
        std::lock_guard lock(Lock());
        auto& list = SiblingsOf(*w);
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        auto pos = list.begin();
        if (insertAfter == HWND_BOTTOM) {
            pos = list.end();
        } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
                   insertAfter != HWND_NOTOPMOST) {
            auto after = std::find(list.begin(), list.end(), insertAfter);
            pos = after == list.end() ? list.begin() : after + 1;
        }
        list.insert(pos, hwnd);
    }
    if (sized) {
        ResizeSurface(*w);
        if (!(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (flags & SWP_SHOWWINDOW && !(w->style & WS_VISIBLE)) {
        w->style |= WS_VISIBLE;
        InvalidateRect(hwnd, nullptr, TRUE);
    } else if (flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
    }
    if (sized) {
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    }
    if (moved && Find(hwnd)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    return TRUE;
}

namespace {

// A window coming into view is painted whole, and so are its visible children: while it was
// hidden they may have been moved or resized without a repaint.
void InvalidateTree(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    std::vector<HWND> children;
    if (Window* w = Find(hwnd)) children = w->children;
    for (HWND child : children) {
        if (Window* c = Find(child); c && (c->style & WS_VISIBLE)) InvalidateTree(child);
    }
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = cmd != SW_HIDE;
    if (show != static_cast<bool>(wasVisible)) {
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = Find(hwnd))) return wasVisible;
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateTree(hwnd);
        } else {
            w->style &= ~WS_VISIBLE;
            HWND focus = GetFocus();
            if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(nullptr);
        }
    }
    if (show && !w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) SetActiveWindow(hwnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    return (w && IsVisibleChain(*w)) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (static_cast<bool>(enable) == static_cast<bool>(wasDisabled)) {
        if (enable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
            HWND focus = GetFocus();
            if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(nullptr);
        }
        SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT pt) {
    std::vector<HWND> tops;
    {
        std::lock_guard lock(Lock());
        tops = R().topLevel;
    }
    for (HWND top : tops) {
        Window* w = Find(top);
        if (!w || !(w->style & WS_VISIBLE) || !PtInRectRaw(w->rect, pt)) continue;
        // Descend into the topmost visible child under the point; a disabled one stops there.
        POINT local{pt.x - w->rect.left, pt.y - w->rect.top};
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND c : w->children) {
                Window* cw = Find(c);
                if (!(cw->style & WS_VISIBLE) || !PtInRectRaw(cw->rect, local)) continue;
                if (cw->style & WS_DISABLED) return w->hwnd;
                local = POINT{local.x - cw->rect.left, local.y - cw->rect.top};
                w = cw;
                deeper = true;
                break;
            }
        }
        return w->hwnd;
    }
    return nullptr;
}

#pragma once
// Internal to the window system: the records behind window handles, classes and the thread
// queues, shared by the files of the window system (platform/user). Not for other code.
//
// The window table is process-wide and guarded by Lock(); window records are touched only on
// their own thread, except for the queue pointer, which never changes. Window procedures are
// always called without the lock held, and may destroy any window: code that calls one looks
// the handle up again afterwards (Find) instead of keeping a record pointer.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/timer.h>
#include <platform/user/windows/window.h>

#define IS_ATOM(name) ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)

namespace platform::user {

inline bool PtInRectRaw(const RECT& r, POINT pt) {
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

struct WindowClass {
    ATOM atom = 0;
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
};

// Raw input waiting in a queue; it becomes a window message when retrieved.
enum class InputKind { None, MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Char };

struct QueuedMessage {
    MSG msg{};
    InputKind input = InputKind::None;
    int button = 0;  // 0 left, 1 right
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue {
    std::mutex mutex;  // guards `posted` (other threads post)
    std::condition_variable wake;
    std::deque<MSG> posted;
    // The rest is used by the owning thread only.
    // Input from the display, raw until it is taken (input put back by a PM_NOREMOVE peek is
    // kept translated, with InputKind::None). Only the owning thread injects.
    std::deque<QueuedMessage> input;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 1;
    DWORD lastPos = 0;
    LONG lastTime = 0;
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<const WindowClass> cls;
    std::shared_ptr<ThreadQueue> queue;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // children only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // Z order, topmost first (creation order)
    RECT rect{};                 // parent client coordinates (screen for top-level windows)
    std::wstring text;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    bool destroying = false;
    // Painting.
    bool needsPaint = false;
    bool needsErase = false;
    RECT update{};
    HBITMAP surface = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
};

std::recursive_mutex& Lock();
// The record, or null for an invalid or destroyed handle.
Window* Find(HWND hwnd);
// Top-level windows in Z order, topmost first.
std::vector<HWND>& TopLevelWindows();
// The calling thread's queue (created on first use).
const std::shared_ptr<ThreadQueue>& CurrentQueue();
// Every thread queue that exists, to wake waiting threads.
void ForEachQueue(void (*fn)(ThreadQueue&));

// Screen position of the window's client origin.
POINT ClientOrigin(const Window& w);
// The window's rectangle in screen coordinates.
RECT ScreenRect(const Window& w);
bool IsVisibleChain(const Window& w);
// The window's chain of ancestors: the window itself, its parent, ..., the top-level window.
HWND TopLevelOf(HWND hwnd);

// Hooks between files of the window system.
// atom 0: a new atom (or the one an atom-named class gives).
ATOM RegisterClassRecord(const WNDCLASSEXW& wc, ATOM atom = 0);
void RegisterDialogClass();       // dialog.cpp
void RegisterWindowDCProvider();  // paint.cpp

void BeginCaptionDrag(HWND hwnd);              // input.cpp, from DefWindowProcW
void OnWindowDestroyed(HWND hwnd);             // input.cpp: drop focus, capture, drag state
void DropTimersOf(ThreadQueue& q, HWND hwnd);  // timer.cpp
void DropSurface(Window& w);                   // paint.cpp
void ResizeSurface(Window& w);                 // paint.cpp, after the rect changed
HBITMAP SurfaceOf(Window& w);                  // paint.cpp: made on first use; null if 0-sized
// Retrieval of WM_TIMER and WM_PAINT when nothing is posted and no input waits (timer.cpp,
// paint.cpp).
bool TakeTimerMessage(ThreadQueue& q, HWND filter, UINT first, UINT last, bool remove, MSG& out);
bool TakePaintMessage(HWND filter, UINT first, UINT last, MSG& out);
// The earliest due time of the thread's timers, or false when there are none.
bool NextTimerDue(const ThreadQueue& q, DWORD& due);
// Turns queued input into a window message; false when it produced none (input.cpp).
bool TranslateInput(const QueuedMessage& in, MSG& out);
// Queues raw input on the calling thread: a mouse event at a screen point, or a key (vk) or
// character (ch) in `code` (input.cpp, for the display's Inject* calls).
void QueueInput(InputKind kind, int button, POINT pt, UINT code);
// Whether msg passes a retrieval filter.
bool MatchesFilter(HWND msgHwnd, UINT message, HWND filter, UINT first, UINT last);

}  // namespace platform::user

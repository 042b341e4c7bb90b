// The thread message queue: posting, retrieval, sending and dispatching.
#include <platform/user/windows/message_queue.h>

#include <algorithm>
#include <chrono>

#include <platform/user/display/internal/backend_wake.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/ui_clock.h>

namespace platform::user {

bool MatchesFilter(HWND msgHwnd, UINT message, HWND filter, UINT first, UINT last) {
    if (filter && msgHwnd != filter && !IsChild(filter, msgHwnd)) return false;
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

namespace {

DWORD PackedCursorPos() {
    POINT pt{};
    GetCursorPos(&pt);
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

void Remember(ThreadQueue& q, const MSG& msg) {
    q.lastPos =
        static_cast<DWORD>(MAKELONG(static_cast<WORD>(msg.pt.x), static_cast<WORD>(msg.pt.y)));
    q.lastTime = static_cast<LONG>(msg.time);
}

// Takes the first posted message that passes the filter; the others stay.
bool TakePosted(ThreadQueue& q, HWND filter, UINT first, UINT last, bool remove, MSG& out) {
    std::lock_guard lock(q.mutex);
    auto it = std::find_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) {
        return MatchesFilter(m.hwnd, m.message, filter, first, last);
    });
    if (it == q.posted.end()) return false;
    out = *it;
    if (remove) q.posted.erase(it);
    return true;
}

// Takes the first input that makes a message passing the filter. Input is translated here;
// input that gives no message (a drag step, a click on a disabled window) or a message the
// filter does not pass is consumed and skipped.
bool TakeInput(ThreadQueue& q, HWND filter, UINT first, UINT last, bool remove, MSG& out) {
    while (!q.input.empty()) {
        const QueuedMessage item = q.input.front();
        q.input.pop_front();
        MSG msg{};
        if (item.input == InputKind::None) {
            msg = item.msg;  // translated by an earlier peek
        } else if (!TranslateInput(item, msg)) {
            continue;
        }
        if (!MatchesFilter(msg.hwnd, msg.message, filter, first, last)) continue;
        out = msg;
        if (!remove) {
            // Put the translated message back so that a later PM_REMOVE takes the same one.
            QueuedMessage back;
            back.msg = msg;
            q.input.push_front(back);
        }
        return true;
    }
    return false;
}

// Sent messages are calls here, so retrieval starts with what was posted.
bool Take(ThreadQueue& q, HWND filter, UINT first, UINT last, bool remove, MSG& out) {
    if (TakePosted(q, filter, first, last, remove, out)) return true;
    if (q.quitPosted) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, UiClockNow(), {}};
        GetCursorPos(&out.pt);
        if (remove) q.quitPosted = false;
        return true;
    }
    if (TakeInput(q, filter, first, last, remove, out)) return true;
    if (TakePaintMessage(filter, first, last, out)) return true;
    return TakeTimerMessage(q, filter, first, last, remove, out);
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        std::lock_guard lock(Lock());
        Window* w = Find(hwnd);
        if (!w || !w->queue) return FALSE;
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    MSG item{hwnd, msg, wParam, lParam, platform::UiClockNow(), {}};
    const DWORD pos = PackedCursorPos();
    item.pt = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    {
        std::lock_guard lock(q->mutex);
        q->posted.push_back(item);
    }
    q->wake.notify_all();
    // The owning thread may be asleep in a real display's wait rather than on its queue.
    if (q != CurrentQueue()) platform::display::WakeBackend();
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    auto& q = CurrentQueue();
    q->quitPosted = true;
    q->quitCode = exitCode;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    auto& q = *CurrentQueue();
    if (!Take(q, hwnd, first, last, (remove & PM_REMOVE) != 0, *msg)) return FALSE;
    Remember(q, *msg);
    return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return -1;
    if (hwnd && !Find(hwnd)) return -1;
    auto& q = *CurrentQueue();
    for (;;) {
        if (Take(q, hwnd, first, last, true, *msg)) {
            Remember(q, *msg);
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        std::unique_lock lock(q.mutex);
        if (!q.posted.empty()) continue;
        DWORD due = 0;
        if (NextTimerDue(q, due)) {
            const DWORD now = platform::UiClockNow();
            const auto wait = static_cast<LONG>(due - now) > 0 ? due - now : 0;
            // On the test clock the wait ends when a test advances it (which notifies).
            q.wake.wait_for(lock, std::chrono::milliseconds(std::min<DWORD>(wait, 1000)));
        } else {
            q.wake.wait_for(lock, std::chrono::seconds(1));
        }
    }
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, platform::UiClockNow());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    const auto vk = static_cast<int>(msg->wParam);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    wchar_t ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        ch = static_cast<wchar_t>(shift ? vk : vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        ch = static_cast<wchar_t>(vk);
    } else if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_BACK ||
               vk == VK_SPACE) {
        ch = static_cast<wchar_t>(vk == VK_RETURN ? L'\r' : vk);
    }
    if (!ch) return FALSE;
    return PostMessageW(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
}

DWORD GetMessagePos() {
    return CurrentQueue()->lastPos;
}
LONG GetMessageTime() {
    return CurrentQueue()->lastTime;
}
BOOL InSendMessage() {
    return FALSE;
}

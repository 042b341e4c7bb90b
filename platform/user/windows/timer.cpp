// Window timers on the UI clock, kept per thread and turned into WM_TIMER on retrieval.
#include <platform/user/windows/timer.h>

#include <algorithm>

#include <platform/user/windows/input.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/ui_clock.h>

namespace platform::user {
namespace {

bool Due(DWORD due, DWORD now) {
    return static_cast<LONG>(now - due) >= 0;
}

}  // namespace

void DropTimersOf(ThreadQueue& q, HWND hwnd) {
    std::erase_if(q.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

bool NextTimerDue(const ThreadQueue& q, DWORD& due) {
    if (q.timers.empty()) return false;
    const DWORD now = UiClockNow();
    due = q.timers.front().due;
    for (const Timer& t : q.timers) {
        if (static_cast<LONG>(t.due - now) < static_cast<LONG>(due - now)) due = t.due;
    }
    return true;
}

bool TakeTimerMessage(ThreadQueue& q, HWND filter, UINT first, UINT last, bool remove, MSG& out) {
    const DWORD now = UiClockNow();
    Timer* earliest = nullptr;
    for (Timer& t : q.timers) {
        if (!Due(t.due, now) || !MatchesFilter(t.hwnd, WM_TIMER, filter, first, last)) continue;
        if (!earliest || static_cast<LONG>(t.due - earliest->due) < 0) earliest = &t;
    }
    if (!earliest) return false;
    out = MSG{
        earliest->hwnd, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->proc), now, {}};
    GetCursorPos(&out.pt);
    // Missed periods are not made up: the next tick is one period from now.
    if (remove) earliest->due = now + earliest->period;
    return true;
}

}  // namespace platform::user

using namespace platform::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) return 0;
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const DWORD due = platform::UiClockNow() + elapse;
    if (!hwnd) {
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [id](const Timer& t) { return !t.hwnd && t.id == id; });
        if (id == 0 || it == q->timers.end()) id = q->nextThreadTimerId++;
    }
    for (Timer& t : q->timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = elapse;
            t.due = due;
            t.proc = proc;
            return id ? id : 1;
        }
    }
    q->timers.push_back(Timer{hwnd, id, elapse, due, proc});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = CurrentQueue()->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

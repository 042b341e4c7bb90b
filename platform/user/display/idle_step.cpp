// The idle step of a message loop: show the screen, then sleep until there is work.
#include <algorithm>
#include <chrono>
#include <mutex>

#include <platform/user/display/display.h>
#include <platform/user/windows/internal/window_state.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/ui_clock.h>

namespace platform::display {
namespace {

constexpr DWORD kForever = 0xFFFFFFFF;
// A wait on the queue alone wakes this often anyway, in case a timer was set meanwhile on the
// test clock; posts and AdvanceClockForTesting notify it at once.
constexpr DWORD kQueueWaitMs = 1000;

bool QueueHasWork() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

// How long the next wait may be: until the next timer falls due, within `limit`.
DWORD UntilNextTimer(const platform::user::ThreadQueue& q, DWORD limit) {
    DWORD due = 0;
    if (!platform::user::NextTimerDue(q, due)) return limit;
    const LONG left = static_cast<LONG>(due - UiClockNow());
    return left <= 0 ? 0 : std::min(static_cast<DWORD>(left), limit);
}

}  // namespace

void IdleStep(DWORD maxWaitMs) {
    Present();
    Backend& backend = CurrentBackend();
    platform::user::ThreadQueue& q = *platform::user::CurrentQueue();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (QueueHasWork()) return;
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        if (maxWaitMs != kForever && spent >= maxWaitMs) return;
        const DWORD rest = maxWaitMs == kForever ? kForever : maxWaitMs - static_cast<DWORD>(spent);
        if (backend.HasOwnInput()) {
            // Any event may have changed the arrangement (a drag step makes no message), so the
            // loop gets control back to present it. A post from another thread wakes the wait.
            if (backend.WaitForEvents(UntilNextTimer(q, rest))) return;
        } else {
            std::unique_lock lock(q.mutex);
            if (q.posted.empty()) {
                q.wake.wait_for(lock, std::chrono::milliseconds(
                                          UntilNextTimer(q, std::min(rest, kQueueWaitMs))));
            }
        }
    }
}

}  // namespace platform::display

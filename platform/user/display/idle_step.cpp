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

// A real display's wait cannot be woken by a post from another thread, so it looks at the
// queue this often; a few wake-ups a second cost nothing measurable.
constexpr DWORD kPostCheckMs = 50;

bool QueueHasWork() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

// How long the next wait may be: until the next timer falls due, within the slice and what
// is left of the step.
DWORD NextWait(const platform::user::ThreadQueue& q, DWORD slice) {
    DWORD due = 0;
    if (!platform::user::NextTimerDue(q, due)) return slice;
    const LONG left = static_cast<LONG>(due - UiClockNow());
    return left <= 0 ? 0 : std::min(static_cast<DWORD>(left), slice);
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
        if (maxWaitMs != 0xFFFFFFFF && spent >= maxWaitMs) return;
        const DWORD rest =
            maxWaitMs == 0xFFFFFFFF ? 0xFFFFFFFF : maxWaitMs - static_cast<DWORD>(spent);
        if (backend.HasOwnInput()) {
            // Any event may have changed the arrangement (a drag step makes no message), so the
            // loop gets control back to present it.
            if (backend.WaitForEvents(NextWait(q, std::min(rest, kPostCheckMs)))) return;
        } else {
            std::unique_lock lock(q.mutex);
            if (q.posted.empty()) {
                // Posts and AdvanceClockForTesting notify; real timers end the wait by its length.
                q.wake.wait_for(lock,
                                std::chrono::milliseconds(NextWait(q, std::min(rest, 1000u))));
            }
        }
    }
}

}  // namespace platform::display

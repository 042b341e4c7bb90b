// The UI clock: monotonic milliseconds, or a test clock that moves only when told to.
#include <platform/user/windows/ui_clock.h>

#include <atomic>
#include <chrono>

#include <platform/user/windows/internal/window_state.h>

namespace {

std::atomic<bool> gTestClock{false};
std::atomic<DWORD> gTestNow{1000};

DWORD RealNow() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Wake(platform::user::ThreadQueue& q) {
    // Taking the mutex orders the wake after a waiter's check of its queue.
    { std::lock_guard lock(q.mutex); }
    q.wake.notify_all();
}

}  // namespace

DWORD platform::UiClockNow() {
    return gTestClock ? gTestNow.load() : RealNow();
}

void platform::UseTestClock(DWORD start) {
    gTestNow = start;
    gTestClock = true;
}

void platform::UseRealClock() {
    gTestClock = false;
}

void platform::AdvanceClockForTesting(DWORD milliseconds) {
    if (!gTestClock) UseTestClock();
    gTestNow += milliseconds;
    platform::user::ForEachQueue(Wake);
}

#pragma once
// The clock of the window system: message times, timers and double clicks run on it. It is the
// monotonic clock in milliseconds unless a test takes it over; then it stands still until the
// test advances it, so timer behaviour is exact and needs no sleeping.
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

PLATFORM_API DWORD UiClockNow();
// Switches to the test clock, starting at `start` milliseconds. Calling it again restarts it.
PLATFORM_API void UseTestClock(DWORD start = 1000);
// Back to the monotonic clock.
PLATFORM_API void UseRealClock();
// Moves the test clock on and wakes any thread waiting in GetMessageW. Starts the test clock
// (at its default start) if it is not in use.
PLATFORM_API void AdvanceClockForTesting(DWORD milliseconds);

}  // namespace platform

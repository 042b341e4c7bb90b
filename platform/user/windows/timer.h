#pragma once
// Window timers. A due timer produces one WM_TIMER (wParam: the id, lParam: the callback) when
// the owning thread's queue has nothing else; periods that pass unseen are not made up. Periods
// below 10 ms are raised to 10 ms.
#include <platform/base/export.h>
#include <platform/base/types.h>

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// Starts the timer (hwnd, id), restarting it with the new period when it runs. For a null
// hwnd the id is chosen and answered. 0 for an invalid window.
PLATFORM_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// FALSE when there is no such timer.
PLATFORM_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

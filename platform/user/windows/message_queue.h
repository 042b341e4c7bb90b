#pragma once
// The calling thread's message queue: posting, sending, retrieving and dispatching.
//
// GetMessageW and PeekMessageW take, in this order: posted messages, in the order they were
// posted; WM_QUIT once nothing is posted; mouse and key input, in the order it arrived; then
// WM_PAINT for a window of the thread with a pending update region; then WM_TIMER for a due
// timer. So a message that a window posts while it handles input comes before the input that
// arrived behind it, however much input piled up. Input is turned into window messages when it
// is taken from the queue (hit testing, capture, focus and double clicks are decided then, as
// the window arrangement stands at that moment); input that does not pass the filter of the
// retrieval that takes it is dropped. GetMessageW waits when nothing is there, until another
// thread posts or a timer falls due.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/user/windows/messages.h>

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // the UI clock when the message was posted or the input arrived
    POINT pt;    // the cursor position then, in screen coordinates
};
using LPMSG = MSG*;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Queues a message for the window's thread (null hwnd: the calling thread, as a thread
// message). FALSE for an invalid window. Safe from any thread.
PLATFORM_API BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window procedure now and answers its result (0 for an invalid window).
PLATFORM_API LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Makes the next retrieval on this thread answer WM_QUIT once the posted messages are taken.
PLATFORM_API void PostQuitMessage(int exitCode);

// Messages for hwnd and its children only (null: any of the thread's), within [first, last]
// (0, 0: all). FALSE for WM_QUIT, -1 for an invalid hwnd.
PLATFORM_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
PLATFORM_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Calls the window procedure (or a timer's callback for WM_TIMER with one).
PLATFORM_API LRESULT DispatchMessageW(const MSG* msg);
// Posts WM_CHAR for a WM_KEYDOWN of a key that makes a character. TRUE when it did.
PLATFORM_API BOOL TranslateMessage(const MSG* msg);
// Position (x low, y high, signed 16-bit halves) and time of the last message retrieved.
PLATFORM_API DWORD GetMessagePos();
PLATFORM_API LONG GetMessageTime();
// Answers whether the thread is inside SendMessageW (always FALSE here: sends are calls).
PLATFORM_API BOOL InSendMessage();

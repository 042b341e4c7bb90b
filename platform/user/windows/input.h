#pragma once
// Input state: the cursor, mouse capture, keyboard focus, key states and the system metrics
// that input depends on. Input itself arrives through the display
// (platform/user/display/display.h).
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CMOUSEBUTTONS 43

PLATFORM_API BOOL GetCursorPos(LPPOINT pt);
// Moves the cursor without generating input.
PLATFORM_API BOOL SetCursorPos(int x, int y);

// Mouse input goes to the capture window wherever the cursor is. Changing it sends
// WM_CAPTURECHANGED to the window losing it. Answers the previous capture window.
PLATFORM_API HWND SetCapture(HWND hwnd);
PLATFORM_API BOOL ReleaseCapture();
PLATFORM_API HWND GetCapture();

// Sends WM_KILLFOCUS to the window losing the focus, then WM_SETFOCUS to the new one. Null
// removes the focus. Answers the previous focus window; null (changing nothing) for an invalid
// or disabled window.
PLATFORM_API HWND SetFocus(HWND hwnd);
PLATFORM_API HWND GetFocus();

// Bit 15 set while the key is down (as injected), bit 0 toggled by each press.
PLATFORM_API SHORT GetKeyState(int virtualKey);
PLATFORM_API SHORT GetAsyncKeyState(int virtualKey);

PLATFORM_API int GetSystemMetrics(int index);
// Milliseconds within which a second click counts as a double click (500 by default).
PLATFORM_API UINT GetDoubleClickTime();
PLATFORM_API BOOL SetDoubleClickTime(UINT milliseconds);  // 0: back to the default

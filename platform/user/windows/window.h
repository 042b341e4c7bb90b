#pragma once
// Windows: classes, creation and destruction, parents and children, the per-window values,
// text, geometry and visibility.
//
// A window belongs to the thread that created it: its messages are queued on that thread and
// its procedure runs there; only PostMessageW may be called for it from another thread. A
// handle stays invalid for ever once its window is destroyed (handles are never reused), so
// IsWindow on a stale handle answers FALSE and every other call fails harmlessly.
//
// Windows have no non-client frame here: the client area is the whole window rectangle
// whatever the style, so GetClientRect is (0, 0, width, height) and GetWindowDC and GetDC draw
// on the same surface. Top-level windows are placed in screen coordinates, children in their
// parent's client coordinates. Messages sent during creation: WM_NCCREATE, WM_CREATE, WM_SIZE,
// WM_MOVE, then WM_SHOWWINDOW for WS_VISIBLE; during destruction (the window is hidden without
// messages): WM_DESTROY (the window before its children), then WM_NCDESTROY (children first).
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/dc.h>
#include <platform/user/windows/messages.h>
#include <platform/user/windows/styles.h>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_PARENTDC 0x0080
#define CS_GLOBALCLASS 0x4000

#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Offsets for Get/SetWindowLongPtrW. Non-negative offsets address the class's extra bytes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// GetAncestor
#define GA_PARENT 1
#define GA_ROOT 2

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8
#define SW_SHOWNOACTIVATE 4
#define SW_RESTORE 9

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1; null: no erasing
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;  // a name, or MAKEINTATOM of a registered atom
    HICON hIconSm;
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;  // the child id for WS_CHILD windows
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

#define MAKEINTATOM(atom) \
    (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(atom))))

// Registers a class for the calling process; its name matches without regard to case. The atom,
// or 0 when the name is taken (for the same module), the size field is wrong or there is no
// procedure.
PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
PLATFORM_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out);

// Creates a window. x or width CW_USEDEFAULT give a default place and size for top-level windows
// (0 for children). Null when the class is unknown, a WS_CHILD window has no valid parent, or
// WM_NCCREATE answers FALSE or WM_CREATE answers -1 (the window is then destroyed again).
PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                  int x, int y, int width, int height, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID param);
// Destroys the window, its children and the windows it owns. FALSE for an invalid handle.
PLATFORM_API BOOL DestroyWindow(HWND hwnd);
PLATFORM_API BOOL IsWindow(HWND hwnd);
PLATFORM_API BOOL IsChild(HWND parent, HWND hwnd);

PLATFORM_API LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                     LPARAM lParam);

// Per-window values. Setting GWLP_WNDPROC subclasses the window and answers the previous
// procedure; GWL_STYLE changes the style bits (WS_VISIBLE and WS_DISABLED are better changed
// with ShowWindow and EnableWindow, which also send their messages). 0 for a bad handle or
// offset.
PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
PLATFORM_API LONG GetWindowLongW(HWND hwnd, int index);
PLATFORM_API LONG SetWindowLongW(HWND hwnd, int index, LONG value);

PLATFORM_API HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a popup
PLATFORM_API HWND GetAncestor(HWND hwnd, UINT flags);
PLATFORM_API HWND GetWindow(HWND hwnd, UINT cmd);
PLATFORM_API HWND GetTopWindow(HWND hwnd);  // null: the topmost top-level window
PLATFORM_API HWND GetDlgItem(HWND dialog, int id);
PLATFORM_API int GetDlgCtrlID(HWND hwnd);
// GetDesktopWindow (platform/gdi/objects/dc.h) is a window here too: the screen's rectangle, the
// parent of top-level windows for coordinate purposes; it cannot be destroyed.
PLATFORM_API int GetClassNameW(HWND hwnd, LPWSTR buffer, int bufferMax);

// Text, truncated to bufferMax - 1 characters and terminated; the length copied.
PLATFORM_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
PLATFORM_API int GetWindowTextW(HWND hwnd, LPWSTR buffer, int bufferMax);
PLATFORM_API int GetWindowTextLengthW(HWND hwnd);

PLATFORM_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
PLATFORM_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);  // screen coordinates
PLATFORM_API BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
PLATFORM_API BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
// Converts points from one window's client coordinates to another's (null: the screen).
PLATFORM_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
PLATFORM_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// insertAfter: HWND_TOP, HWND_BOTTOM or a sibling (HWND_TOPMOST and HWND_NOTOPMOST act as
// HWND_TOP here). Sends WM_MOVE / WM_SIZE when they change; a resized window is repainted whole
// unless SWP_NOREDRAW.
PLATFORM_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                               UINT flags);
// Answers whether the window was visible before.
PLATFORM_API BOOL ShowWindow(HWND hwnd, int cmd);
// Visible: the window and all its ancestors have WS_VISIBLE.
PLATFORM_API BOOL IsWindowVisible(HWND hwnd);
// Sends WM_ENABLE when the state changes; a disabled window loses the focus and gets no mouse
// or key input. Answers whether the window was disabled before.
PLATFORM_API BOOL EnableWindow(HWND hwnd, BOOL enable);
PLATFORM_API BOOL IsWindowEnabled(HWND hwnd);
// The deepest visible window under a screen point; null outside every window.
PLATFORM_API HWND WindowFromPoint(POINT pt);
PLATFORM_API HWND SetActiveWindow(HWND hwnd);
PLATFORM_API HWND GetActiveWindow();

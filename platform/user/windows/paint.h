#pragma once
// Painting: update regions, WM_ERASEBKGND and WM_PAINT, and the device contexts of windows.
//
// Each window draws into a backing surface of its own, a bitmap in the display's format the
// size of the window; the display composes the surfaces of the visible windows in Z order
// (platform/user/display/display.h). So a window never paints over another, moving a window needs
// no repaint, and only showing, resizing and InvalidateRect make a window paint.
//
// A window's update region is kept as its bounding rectangle: invalidating two areas repaints
// the rectangle that holds both. BeginPaint clips the DC it answers to that rectangle.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/dc.h>

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // TRUE when WM_ERASEBKGND did not erase (the paint code should)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// System colour indices for GetSysColor, and for class backgrounds as index + 1.
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_3DFACE 15
#define COLOR_BTNFACE 15
#define COLOR_3DSHADOW 16
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_3DHILIGHT 20
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22

// Adds the rectangle (client coordinates; null: the whole client area) to the update region.
// erase: WM_ERASEBKGND is sent before the next WM_PAINT. A null hwnd means every top-level
// window.
PLATFORM_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
PLATFORM_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The update region's bounding rectangle; FALSE (and an empty rect) when there is none. With
// erase, a pending WM_ERASEBKGND is sent now.
PLATFORM_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT now when the window has an update region.
PLATFORM_API BOOL UpdateWindow(HWND hwnd);
// Sends a pending WM_ERASEBKGND, validates the update region and answers a DC clipped to it.
PLATFORM_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
PLATFORM_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// GetDC, GetWindowDC and ReleaseDC (platform/gdi/objects/dc.h) answer, for a window, a memory DC
// with the window's surface selected, origin at the window's top-left corner; each must go back
// through ReleaseDC.

PLATFORM_API COLORREF GetSysColor(int index);
// A brush of the system colour, owned by the system (do not delete it).
PLATFORM_API HBRUSH GetSysColorBrush(int index);

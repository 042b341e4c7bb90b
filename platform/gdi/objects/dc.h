#pragma once
// Device contexts: a target bitmap (the screen's surface for display contexts, the selected
// bitmap for memory contexts), selected objects, a clip region, colours and modes.
//
// A memory context (CreateCompatibleDC) starts with the stock 1x1 monochrome bitmap, the white
// brush, the black pen, the stock DEFAULT_GUI_FONT (font.h), the default palette, a white
// background, black text, OPAQUE background mode, the BLACKONWHITE stretch mode and no clip. The
// caller frees it with DeleteDC, which deselects whatever it holds (the objects themselves stay
// alive). Display contexts come from GetDC(NULL), GetDC(GetDesktopWindow()) (freed with ReleaseDC)
// and CreateDCW(L"DISPLAY", ...) (freed with DeleteDC); they draw into the screen surface
// (screen.h) and cannot select a bitmap.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1

// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

PLATFORM_API HDC CreateCompatibleDC(HDC dc);
// Only the display driver: driver L"DISPLAY" (or null with device L"DISPLAY"); others give NULL.
PLATFORM_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devMode);
PLATFORM_API BOOL DeleteDC(HDC dc);

// The desktop window's handle; its context is the screen's.
PLATFORM_API HWND GetDesktopWindow();
// A context for the whole screen for null or the desktop window. Other windows are served by the
// window system once it registers itself (SetWindowDCProvider in screen.h); until then NULL.
PLATFORM_API HDC GetDC(HWND window);
PLATFORM_API HDC GetWindowDC(HWND window);
// Frees a context from GetDC / GetWindowDC: 1 when released, 0 otherwise.
PLATFORM_API int ReleaseDC(HWND window, HDC dc);

// Screen facts for display and memory contexts alike: BITSPIXEL is the display depth, PLANES 1,
// HORZRES/VERTRES the screen size, LOGPIXELSX/Y 96, RASTERCAPS with RC_PALETTE on displays of
// 8 bits or fewer.
PLATFORM_API int GetDeviceCaps(HDC dc, int index);

// Each answers the previous value, or CLR_INVALID / 0 for a bad context.
PLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF colour);
PLATFORM_API COLORREF GetBkColor(HDC dc);
PLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF colour);
PLATFORM_API COLORREF GetTextColor(HDC dc);
PLATFORM_API int SetBkMode(HDC dc, int mode);
PLATFORM_API int GetBkMode(HDC dc);

// The colour of one pixel (CLR_INVALID outside the bitmap or the clip).
PLATFORM_API COLORREF GetPixel(HDC dc, int x, int y);
// Sets one pixel to the nearest colour the bitmap holds and answers that colour (CLR_INVALID
// when nothing was drawn).
PLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// The context's drawing origin in its bitmap (0, 0 unless the window system sets one).
PLATFORM_API BOOL GetDCOrgEx(HDC dc, LPPOINT origin);

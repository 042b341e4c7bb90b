#pragma once
// The screen surface: the pixels that display contexts draw into, for the window system and the
// display backends to present and to take as an image. It has the display depth (32 bits per
// pixel by default) and is 1024x768 unless resized. Rows are top-down, `pitch` bytes apart.
//
// The pointer stays valid until the next ResizeScreen / SetDisplayDepthForTesting; the surface
// is GDI's and must not be freed.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>

namespace platform {

struct ScreenSurface {
    int width;
    int height;
    int bitsPerPixel;  // 1, 4, 8, 16 (5-6-5), 24 or 32
    int pitch;         // bytes from one row to the next
    BYTE* pixels;
};

PLATFORM_API ScreenSurface GetScreenSurface();
// Gives the screen a new size (both > 0) at the current depth, black. FALSE for bad sizes or
// while a display context is open on it.
PLATFORM_API bool ResizeScreen(int width, int height);
// The colour of one screen pixel, CLR_INVALID outside.
PLATFORM_API COLORREF GetScreenPixel(int x, int y);
// The colours of `count` pixels of row `y` from column `x` of pixels in the screen's format (the
// screen's own, or a copy of them that a display driver keeps), as red, green, blue bytes in
// `rgb`. The pixels must lie inside the surface.
PLATFORM_API void ScreenRowToRgb(const ScreenSurface& surface, int x, int y, int count, BYTE* rgb);

// Lets the window system hand out contexts for its windows: GetDC / GetWindowDC of a window other
// than the desktop asks the provider, and ReleaseDC of such a context tells the releaser.
using WindowDCProvider = HDC (*)(HWND window, bool wholeWindow);
using WindowDCReleaser = bool (*)(HWND window, HDC dc);
PLATFORM_API void SetWindowDCProvider(WindowDCProvider provider, WindowDCReleaser releaser);
// A context on the screen with its origin at (originX, originY) of the screen and drawing
// limited to clip (screen coordinates; null: the whole screen), for the window system's window
// and paint contexts. Freed with DeleteDC.
PLATFORM_API HDC CreateScreenDC(int originX, int originY, const RECT* clip);

}  // namespace platform

#pragma once
// What the window system asks of GDI for the surfaces of its windows: bitmaps in the display's
// format whose drawing is watched, window contexts that draw into them (any number at once, as a
// window's contexts do on the original), resizing in place, and the bounds of what was drawn
// since the last look. Internal to the platform's UI library.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

namespace platform::gdi {

// A width x height surface in the display's format, black. Null for sizes <= 0 or when memory
// is short. Freed with DeleteObject once no context draws into it.
PLATFORM_API HBITMAP CreateWindowSurface(int width, int height);

// Gives the surface a new size, keeping the pixels where the old and new sizes overlap (the
// rest black); contexts on it draw on the new pixels from then on. False for bad sizes or when
// memory is short: the surface keeps its size and pixels.
PLATFORM_API bool ResizeWindowSurface(HBITMAP surface, int width, int height);

// A window context drawing into `surface`, with its origin at the surface's (0, 0). Other
// contexts may draw into the same surface at the same time; selecting a bitmap into it fails,
// and GetObjectType answers OBJ_DC. Null when `surface` is not a bitmap. Freed with DeleteDC.
PLATFORM_API HDC CreateWindowSurfaceDC(HBITMAP surface);

// The bounding rectangle, in the surface's coordinates, of what was drawn into a window surface
// since the last call (or since it was made), and forgets it. False, with `out` empty, when
// nothing was drawn or `surface` is not one.
PLATFORM_API bool TakeDrawnBounds(HBITMAP surface, RECT& out);
// The same for the screen itself (GetDC(nullptr), CreateScreenDC): what was drawn on it since
// the last call.
PLATFORM_API bool TakeScreenDrawnBounds(RECT& out);
// Counts the screen's remakes (ResizeScreen, a new depth): after each the screen is black, and
// all of it is to be composed again.
PLATFORM_API unsigned ScreenGeneration();

}  // namespace platform::gdi

#pragma once
// Rectangular regions and the clip region of a device context. A context's clip is either none
// (the whole bitmap) or a rectangle in the context's coordinates; every drawing operation
// honours it. Regions are objects (object.h): DeleteObject frees them. Selecting a region copies
// it, so the caller keeps and frees its own.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

// Region kinds (results of the clip functions).
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Combine modes for SelectClipRgn's companions.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// A rectangle with its corners put in order; an empty one gives an empty region.
PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
// The region's bounding rectangle; answers its kind.
PLATFORM_API int GetRgnBox(HRGN region, LPRECT rect);
PLATFORM_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);

// Replaces the clip by a copy of region (null: no clip). Answers the new clip's kind.
PLATFORM_API int SelectClipRgn(HDC dc, HRGN region);
// Narrows the clip to its overlap with the rectangle (with no clip yet, the clip becomes the
// rectangle as given: it is not cut to the bitmap selected now, so a larger one selected later
// is drawn up to the rectangle). Answers the kind of what can now be drawn of the bitmap
// selected, clip and bitmap together.
PLATFORM_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Copies the clip that SelectClipRgn and IntersectClipRect made, in the context's coordinates,
// into `region`, an existing region. 1 when there is one, 0 (region untouched) when there is
// none, -1 for a bad context or region. The window system's own limits are not part of it.
PLATFORM_API int GetClipRgn(HDC dc, HRGN region);
// The smallest rectangle around what can be drawn (clip and bitmap). Answers its kind.
PLATFORM_API int GetClipBox(HDC dc, LPRECT rect);
// Whether any pixel of the rectangle can be drawn: a rectangle that meets the clip box only at
// its exclusive right or bottom edge is not visible, nor is one of no width or no height.
PLATFORM_API BOOL RectVisible(HDC dc, const RECT* rect);
PLATFORM_API BOOL PtVisible(HDC dc, int x, int y);

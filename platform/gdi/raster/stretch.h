#pragma once
// Stretched block transfers. The destination context's stretch mode decides how source pixels
// are combined where the image shrinks: BLACKONWHITE (the default) ANDs the pixel values that
// fall into one destination pixel, WHITEONBLACK ORs them, COLORONCOLOR / DELETESCANS keep one.
// HALFTONE is accepted and drawn as COLORONCOLOR. A negative width or height on one side mirrors
// the image (x + width + 1 .. x is then the span covered). Negative on both sides of an axis, it
// mirrors nothing, and as on the original both spans then lie one pixel further back, x + width
// .. x - 1 and srcX + srcWidth .. srcX - 1: {1, 1, -2, -2} on both sides copies pixel (0, 0) to
// (0, 0) alone. Clipping as for BitBlt; destination pixels whose source falls outside the
// source bitmap are left unchanged.
//
// Which source pixels, along each axis on its own and alike for both: with s source and d
// destination pixels, counted from the span's start (a mirrored span from its other end),
// - destination pixel i takes source pixel floor((2i + 1) s / 2d), the one under its centre (a
//   centre on a boundary between two takes the later): where the image grows, in every mode,
//   and where it shrinks in COLORONCOLOR. So 2 -> 5 takes 0, 0, 1, 1, 1 and 7 -> 3 takes 1, 3, 5;
// - where it shrinks with BLACKONWHITE or WHITEONBLACK, destination pixel i combines source
//   pixels floor(i s / d) to floor((i + 1) s / d) - 1: every source pixel counts once, in the
//   destination pixel where it ends. So 3 -> 2 combines {0} and {1, 2}. But as on the original,
//   shrunk to a single pixel with neither side mirrored, the last source pixel is left out:
//   2 -> 1 takes pixel 0 alone and 4 -> 1 combines {0, 1, 2} (mirrored, 4 -> 1 combines all).
// The original documents the modes but not this stepping, and implementations differ in it;
// the single-pixel rule is its answer, the rest of the stepping is ours.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
#define DELETESCANS COLORONCOLOR

PLATFORM_API BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                             int srcY, int srcWidth, int srcHeight, DWORD rop);
// Answers the previous mode; 0 for a bad context or an unknown mode.
PLATFORM_API int SetStretchBltMode(HDC dc, int mode);
PLATFORM_API int GetStretchBltMode(HDC dc);

#pragma once
// Stretched block transfers. The destination context's stretch mode decides how source pixels
// are combined where the image shrinks: BLACKONWHITE (the default) ANDs the pixel values that
// fall into one destination pixel, WHITEONBLACK ORs them, COLORONCOLOR / DELETESCANS keep the
// nearest one. HALFTONE is accepted and drawn as COLORONCOLOR. Where the image grows, each
// destination pixel takes the source pixel under its centre. A negative width or height on one
// side mirrors the image (x + width + 1 .. x is then the span covered). Clipping as for BitBlt;
// destination pixels whose source falls outside the source bitmap are left unchanged.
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

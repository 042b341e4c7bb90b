#pragma once
// Block transfers with raster operations. A raster operation combines, bit by bit on the
// destination's pixel values, the pattern (the context's brush), the source (converted to the
// destination's format first) and the destination; its byte at bits 16..23 is the truth table.
//
// Format conversion: a monochrome source drawn into colour takes the destination context's text
// colour for 0 bits and its background colour for 1 bits; a colour source drawn into a monochrome
// bitmap gives 1 where the pixel equals the source context's background colour (compared in the
// source's format) and 0 elsewhere; other conversions go through the colour, choosing the nearest
// table entry for indexed formats.
//
// Every transfer clips to the destination bitmap, the destination's clip region, and the part of
// the source that lies inside the source bitmap; nothing outside either bitmap is read or
// written, whatever the coordinates. Copies within one bitmap may overlap.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// A negative width or height runs the transfer backwards on both sides at once, which is drawn
// the right way round over the spans one pixel before the mirrored ones of StretchBlt: pixels
// x + width .. x - 1 take source pixels srcX + width .. srcX - 1 in order (stretch.h gives the
// original's answer for both sides backwards; BitBlt is taken to draw as StretchBlt with equal
// sizes, for operations without a source as well). Answers FALSE for a bad context, or a source
// context missing for an operation that uses one; TRUE otherwise, also for a size of 0.
PLATFORM_API BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                         DWORD rop);
// A raster operation of pattern and destination only over the rectangle.
PLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

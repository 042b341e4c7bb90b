#pragma once
// Device-dependent bitmaps. Their pixels live inside GDI (bmBits is null in their description):
// a compatible bitmap has the display's format (see dc.h: 1, 4, 8, 16 as 5-6-5, 24 or 32 bits per
// pixel); CreateBitmap with 1 plane and 1 bit per pixel makes a monochrome bitmap, whose 0 bits
// are black and 1 bits white. Rows of a device-dependent bitmap are word-aligned.
//
// Creation fails (NULL) for a width or height <= 0 or a bitmap larger than 256 MiB. The caller
// owns the result and frees it with DeleteObject.
#include <platform/base/export.h>
#include <platform/base/types.h>

struct BITMAP {
    LONG bmType;  // 0
    LONG bmWidth;
    LONG bmHeight;      // always positive
    LONG bmWidthBytes;  // bytes per row
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;
    LPVOID bmBits;  // the pixels of a DIB section, null for device-dependent bitmaps
};
using PBITMAP = BITMAP*;
using LPBITMAP = BITMAP*;

// A bitmap of width x height at a depth of planes x bitsPerPixel: 1 (monochrome) or one of 4, 8,
// 16, 24, 32 (display-like formats); the depths between are rounded up to the next of these, as
// on the original (2 gives 4; 3, 5, 6 and 7 give 8; 9..15 give 16; 17..23 give 24; 25..31 give
// 32), and GetObjectW then reports the rounded depth. bits, when given, holds the first rows
// top-down, each row word-aligned; otherwise the pixels are zero. On failure NULL with the last
// error (kernel/error.h) ERROR_INVALID_PARAMETER for a depth of 0 or above 32 or a side <= 0,
// ERROR_NOT_ENOUGH_MEMORY for pixels that cannot be allocated (more than 256 MiB among them).
PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                  const void* bits);
PLATFORM_API HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// A bitmap in the format of the bitmap selected into dc (a memory context holding its default
// 1x1 bitmap gives monochrome, as on the original); the screen's contexts give the display's
// format. Pixels start black (zero).
PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Raw rows of a bitmap (word-aligned, top-down, also for a DIB section). Answer: bytes copied;
// with bits null, whatever count says, the size of all rows (row bytes x height).
PLATFORM_API LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);
PLATFORM_API LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);

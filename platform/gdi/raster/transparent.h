#pragma once
// Colour-keyed copies. Source pixels equal to the key are left out; every other pixel is copied
// (converted as for BitBlt with SRCCOPY). The key is compared in the source's format: the key
// colour converted to that format, which for an indexed bitmap is the index of the colour-table
// entry nearest the key (the lowest index among equals) - the pixels that a colour-to-monochrome
// copy with the key as the source's background colour marks. Different sizes stretch as
// COLORONCOLOR, whatever the context's mode. Widths and heights must be positive (FALSE otherwise);
// clipping as for BitBlt.
#include <platform/base/export.h>
#include <platform/base/types.h>

PLATFORM_API BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                                 int srcY, int srcWidth, int srcHeight, UINT transparent);
// The same, under the name the graphics library itself exports it by.
PLATFORM_API BOOL GdiTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                                    int srcY, int srcWidth, int srcHeight, UINT transparent);

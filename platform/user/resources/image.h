#pragma once
// Loading bitmaps from resources and BMP files into GDI bitmaps.
//
// LoadImageW(module, name, IMAGE_BITMAP, cx, cy, flags) makes a bitmap that the caller owns
// (DeleteObject) of the RT_BITMAP resource `name` in `module`, or, with LR_LOADFROMFILE, of the
// BMP file at the path `name` (the module plays no part; pass NULL). Both read the variants of
// platform/user/resources/packed_dib.h, no more and no fewer:
//   - with LR_CREATEDIBSECTION a DIB section of the image's own depth and colour table (bit
//     fields other than 5-5-5, 5-6-5 and 8-8-8 in their usual order become 32 bits);
//   - otherwise a device-dependent bitmap in the display's format (LR_MONOCHROME: monochrome).
// cx and cy of 0 keep the image's size; other values stretch it to them (nearest pixel).
// NULL when there is no such resource or file, its bytes are malformed or of a variant the
// decoder refuses (run-length or JPEG/PNG compression, cut short), the type is not
// IMAGE_BITMAP, or GDI fails. Without LR_LOADFROMFILE a null module stands for the system's own
// images, of which there are none here: NULL too.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000

PLATFORM_API HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy,
                               UINT flags);
// LoadImageW(module, name, IMAGE_BITMAP, 0, 0, 0): a bitmap in the display's format.
PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);

#pragma once
// Loading bitmap resources into GDI bitmaps.
//
// LoadImageW(module, name, IMAGE_BITMAP, cx, cy, flags) finds the RT_BITMAP resource `name` in
// `module` and makes a bitmap of it that the caller owns (DeleteObject):
//   - with LR_CREATEDIBSECTION a DIB section of the resource's own depth and colour table;
//   - otherwise a device-dependent bitmap in the display's format (LR_MONOCHROME: monochrome).
// cx and cy of 0 keep the resource's size; other values stretch it to them (nearest pixel).
// NULL when there is no such resource, its bytes are malformed, the type is not IMAGE_BITMAP,
// LR_LOADFROMFILE is asked for (loading from files is not offered), or GDI fails. A null
// module stands for the system's own images, of which there are none here: NULL too.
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

#pragma once
// GDI objects as handles: bitmaps, brushes, palettes, regions and fonts.
//
// Every object is owned by the process until DeleteObject. An object that is selected into a
// device context is not deleted: DeleteObject answers FALSE and the object stays valid, so a
// context never points at freed pixels. Stock objects (GetStockObject) are never deleted;
// DeleteObject on one answers TRUE and does nothing. Unknown or stale handles give FALSE / 0 /
// NULL, never a crash. All functions may be called from any thread (one lock guards the table).
#include <platform/base/export.h>
#include <platform/base/types.h>

// GetObjectType / GetCurrentObject kinds.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DEFAULT_PALETTE 15
#define DC_BRUSH 18

#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

PLATFORM_API HGDIOBJ GetStockObject(int index);
// Frees the object. FALSE for an unknown handle or an object selected into a device context.
PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
// OBJ_* kind of the handle, 0 when it names no object.
PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
// Copies the object's description (BITMAP or DIBSECTION for a bitmap, LOGBRUSH for a brush, the
// entry count as a WORD for a palette) into buffer, at most size bytes. A null buffer asks for
// the size needed, which for any bitmap is that of a BITMAP. A DIB section gives a DIBSECTION
// when size has room for one, as the original describes it: a positive height also for a
// top-down section, biClrUsed the entries of its colour table (0 above 8 bits per pixel), and
// for 16 bits BI_BITFIELDS with its masks (0x7C00, 0x03E0, 0x001F for one made as BI_RGB).
// Answers the bytes written (or needed), 0 on failure.
PLATFORM_API int GetObjectW(HANDLE object, int size, LPVOID buffer);
// Selects a bitmap (memory contexts only; a bitmap is selected into one context at a time), brush,
// pen or font into the context and answers the one it replaces, or NULL on failure. A region is
// copied into the clip instead and the answer is the region kind (see region.h) cast to a handle.
PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The object of that kind now selected into the context (OBJ_BITMAP, OBJ_BRUSH, OBJ_PAL,
// OBJ_PEN, OBJ_FONT), NULL for others.
PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
// Nothing is batched, so there is nothing to flush; TRUE.
PLATFORM_API BOOL GdiFlush();

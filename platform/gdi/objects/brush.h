#pragma once
// Solid brushes and rectangle fills. A brush is an object (object.h) that the caller frees
// with DeleteObject; the stock brushes need no freeing.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

PLATFORM_API HBRUSH CreateSolidBrush(COLORREF colour);
// Fills the rectangle (right and bottom exclusive) with the brush, clipped. A null brush fills
// nothing. Answers TRUE when the arguments are valid.
PLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

#pragma once
// The rectangle functions of the original user-interface library. Right and bottom are
// exclusive; a rectangle whose right <= left or bottom <= top is empty. Every function that takes
// a pointer answers FALSE (and does nothing) for a null one. Coordinates wrap on overflow as on
// the original, never undefined behaviour.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

PLATFORM_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
PLATFORM_API BOOL SetRectEmpty(LPRECT rect);
PLATFORM_API BOOL CopyRect(LPRECT dst, const RECT* src);
PLATFORM_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Grows the rectangle by dx on the left and right and by dy at the top and bottom (negative
// values shrink it).
PLATFORM_API BOOL InflateRect(LPRECT rect, int dx, int dy);
PLATFORM_API BOOL IsRectEmpty(const RECT* rect);
PLATFORM_API BOOL EqualRect(const RECT* a, const RECT* b);
// Left <= x < right and top <= y < bottom.
PLATFORM_API BOOL PtInRect(const RECT* rect, POINT pt);
// The overlap of a and b in dst. When they do not overlap (or either is empty or null) dst is
// set empty and the answer is FALSE.
PLATFORM_API BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding a and b, leaving out an empty operand: both empty gives an
// empty dst and FALSE; one empty gives the other one.
PLATFORM_API BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// What is left of `a` when `b` is taken away, where that is a rectangle: when `b` covers `a`
// across its whole width from its top or its bottom edge (or across its whole height from its
// left or right edge), dst is `a` cut short there; otherwise dst is `a` whole. FALSE when dst
// is empty (`a` empty or covered by `b`).
PLATFORM_API BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);

#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/region.h>

#include <algorithm>

using namespace platform::gdi;

namespace {

RECT Ordered(long long l, long long t, long long r, long long b) {
    return RECT{static_cast<LONG>(std::min(l, r)), static_cast<LONG>(std::min(t, b)),
                static_cast<LONG>(std::max(l, r)), static_cast<LONG>(std::max(t, b))};
}
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
int Kind(const RECT& r) {
    return Empty(r) ? NULLREGION : SIMPLEREGION;
}

LONG Saturate(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A logical rectangle of the context in bitmap coordinates, saturated to 32 bits.
RECT ToBitmap(const DcObject& dc, long long l, long long t, long long r, long long b) {
    return RECT{Saturate(l + dc.origin.x), Saturate(t + dc.origin.y), Saturate(r + dc.origin.x),
                Saturate(b + dc.origin.y)};
}

// And back.
RECT FromBitmap(const DcObject& dc, const RECT& r) {
    const long long x = dc.origin.x, y = dc.origin.y;
    return RECT{Saturate(r.left - x), Saturate(r.top - y), Saturate(r.right - x),
                Saturate(r.bottom - y)};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (Empty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

}  // namespace

namespace platform::gdi {

int SelectClipRectLocked(DcObject& dc, const RECT* rect) {
    if (!rect) {
        dc.clipped = false;
    } else {
        const RECT r = ToBitmap(dc, rect->left, rect->top, rect->right, rect->bottom);
        dc.clipped = true;
        dc.clip = Empty(r) ? RECT{0, 0, 0, 0} : r;
    }
    if (!dc.clipped) return SIMPLEREGION;
    return Kind(dc.clip);
}

}  // namespace platform::gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObject>();
    r->rect = Ordered(left, top, right, bottom);
    if (Empty(r->rect)) r->rect = RECT{0, 0, 0, 0};
    std::lock_guard lock(GdiLock());
    return static_cast<HRGN>(AddObject(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int GetRgnBox(HRGN region, LPRECT rect) {
    std::lock_guard lock(GdiLock());
    const auto* r = Find<RegionObject>(region, OBJ_REGION);
    if (!r || !rect) return ERROR;
    *rect = r->rect;
    return Kind(r->rect);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    auto* r = Find<RegionObject>(region, OBJ_REGION);
    if (!r) return FALSE;
    r->rect = Ordered(left, top, right, bottom);
    if (Empty(r->rect)) r->rect = RECT{0, 0, 0, 0};
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return ERROR;
    if (!region) return SelectClipRectLocked(*dc, nullptr);
    const auto* r = Find<RegionObject>(region, OBJ_REGION);
    if (!r) return ERROR;
    // A region is in device units, which here are the context's logical ones.
    return SelectClipRectLocked(*dc, &r->rect);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return ERROR;
    const RECT wanted = ToBitmap(*dc, left, top, right, bottom);
    if (Empty(wanted)) {
        dc->clipped = true;
        dc->clip = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Kept as given, not cut to the bitmap now selected: a larger bitmap selected later is
    // clipped by the rectangle alone.
    dc->clip = dc->clipped ? Intersect(dc->clip, wanted) : wanted;
    dc->clipped = true;
    const BitmapObject* b = DcBitmap(*dc);
    return b ? Kind(DrawableRect(*dc, b->surface)) : Kind(dc->clip);
}

int GetClipBox(HDC hdc, LPRECT rect) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc || !rect) return ERROR;
    const BitmapObject* b = DcBitmap(*dc);
    if (!b) return ERROR;
    RECT r = DrawableRect(*dc, b->surface);
    if (Empty(r)) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *rect = FromBitmap(*dc, r);
    return SIMPLEREGION;
}

int GetClipRgn(HDC hdc, HRGN region) {
    std::lock_guard lock(GdiLock());
    const DcObject* dc = FindDc(hdc);
    auto* r = Find<RegionObject>(region, OBJ_REGION);
    if (!dc || !r) return -1;
    if (!dc->clipped) return 0;
    // The clip is kept in bitmap coordinates; the caller's are the context's device ones.
    r->rect = Empty(dc->clip) ? RECT{0, 0, 0, 0} : FromBitmap(*dc, dc->clip);
    return 1;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    if (!rect) return FALSE;
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const BitmapObject* b = DcBitmap(*dc);
    if (!b) return FALSE;
    const RECT area = DrawableRect(*dc, b->surface);
    const RECT r =
        ToBitmap(*dc, std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                 std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
    // Exclusive right and bottom on both sides: touching edges share no pixel, and a rectangle
    // of no width or no height holds none.
    return !Empty(r) && r.left < area.right && area.left < r.right && r.top < area.bottom &&
                   area.top < r.bottom
               ? TRUE
               : FALSE;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    RECT r{x, y, x + 1, y + 1};
    if (x == INT32_MAX || y == INT32_MAX) return FALSE;
    return RectVisible(hdc, &r);
}

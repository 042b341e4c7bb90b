#include <platform/gdi/objects/brush.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/raster/blit.h>
#include <platform/gdi/raster/internal/raster.h>

using namespace platform::gdi;

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<BrushObject>();
    b->style = BS_SOLID;
    b->colour = colour;
    std::lock_guard lock(GdiLock());
    return static_cast<HBRUSH>(AddObject(std::move(b)));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!rect) return FALSE;
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc || !Find<BrushObject>(brush, OBJ_BRUSH)) return FALSE;
    const long long w = static_cast<long long>(rect->right) - rect->left;
    const long long h = static_cast<long long>(rect->bottom) - rect->top;
    if (w <= 0 || h <= 0) return TRUE;
    // The brush stands in for the selected one for this one fill.
    const HBRUSH selected = dc->brush;
    dc->brush = brush;
    const BOOL ok = TransferLocked(hdc, {rect->left, w}, {rect->top, h}, nullptr, {0, 1}, {0, 1},
                                   0xF0, false, 0, true);
    dc->brush = selected;
    return ok;
}

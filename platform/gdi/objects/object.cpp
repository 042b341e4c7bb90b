#include <platform/gdi/objects/brush.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/object.h>
#include <platform/gdi/objects/region.h>

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

namespace platform::gdi {
int SelectClipRectLocked(DcObject& dc, const RECT* rect);  // region.cpp
const DWORD* BitfieldsOf(const PixelFormat& format);       // dib.cpp
}  // namespace platform::gdi

HGDIOBJ GetStockObject(int index) {
    std::lock_guard lock(GdiLock());
    return StockObjectLocked(index);
}

BOOL DeleteObject(HGDIOBJ object) {
    std::unique_ptr<GdiObject> taken;
    {
        std::lock_guard lock(GdiLock());
        GdiObject* o = FindObject(object);
        if (!o || o->kind == OBJ_DC) return FALSE;
        if (o->stock) return TRUE;
        if (o->selections > 0) return FALSE;
        taken = TakeObject(object);
    }
    taken.reset();
    NotifyHandleFreed(object);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    std::lock_guard lock(GdiLock());
    GdiObject* o = FindObject(object);
    if (!o) return 0;
    if (o->kind == OBJ_DC) {
        return static_cast<DcObject*>(o)->type == DcType::kMemory ? OBJ_MEMDC : OBJ_DC;
    }
    return o->kind;
}

namespace {

int DescribeBitmap(const BitmapObject& b, int size, void* buffer) {
    const Surface& s = b.surface;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = s.width;
    bm.bmHeight = s.height;
    bm.bmWidthBytes = static_cast<LONG>(s.stride);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(s.format.bpp);
    bm.bmBits = b.dib ? s.base : nullptr;
    // As on the original, the size asked for with no buffer is that of a BITMAP, also for a
    // DIB section; a DIBSECTION is written when the buffer has room for one.
    if (!buffer) return sizeof(BITMAP);
    if (b.dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = b.dibHeader;
        ds.dsBmih.biHeight = s.height;  // positive for a top-down section too
        ds.dsBmih.biSizeImage = static_cast<DWORD>(s.Bytes());
        // The entries of its colour table; none above 8 bits, whatever it was made with.
        ds.dsBmih.biClrUsed =
            s.format.Indexed() ? static_cast<DWORD>(s.format.table.size()) : DWORD{0};
        std::memcpy(ds.dsBitfields, b.bitfields, sizeof ds.dsBitfields);
        if (s.format.bpp == 16) {
            // A 16-bit section is described by its masks, 5-5-5 when it was made as BI_RGB.
            ds.dsBmih.biCompression = BI_BITFIELDS;
            std::memcpy(ds.dsBitfields, BitfieldsOf(s.format), sizeof ds.dsBitfields);
        }
        std::memcpy(buffer, &ds, sizeof ds);
        return sizeof(DIBSECTION);
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(buffer, &bm, sizeof bm);
    return sizeof(BITMAP);
}

}  // namespace

int GetObjectW(HANDLE object, int size, LPVOID buffer) {
    std::lock_guard lock(GdiLock());
    GdiObject* o = FindObject(object);
    if (!o || (buffer && size <= 0)) return 0;
    switch (o->kind) {
        case OBJ_BITMAP:
            return DescribeBitmap(*static_cast<BitmapObject*>(o), size, buffer);
        case OBJ_BRUSH: {
            const auto* b = static_cast<BrushObject*>(o);
            if (!buffer) return sizeof(LOGBRUSH);
            if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
            const LOGBRUSH lb{b->style, b->colour, 0};
            std::memcpy(buffer, &lb, sizeof lb);
            return sizeof(LOGBRUSH);
        }
        case OBJ_PAL: {
            if (!buffer) return sizeof(WORD);
            if (size < static_cast<int>(sizeof(WORD))) return 0;
            const WORD n = static_cast<WORD>(static_cast<PaletteObject*>(o)->entries.size());
            std::memcpy(buffer, &n, sizeof n);
            return sizeof(WORD);
        }
        case OBJ_DC:
        case OBJ_REGION:
            return 0;
        default:
            return o->Describe(size, buffer);
    }
}

namespace {

// Swaps a selected handle, keeping the selection counts right.
HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ object, GdiObject& o) {
    HGDIOBJ previous = slot;
    if (previous == object) return previous;
    if (GdiObject* p = FindObject(previous)) --p->selections;
    ++o.selections;
    slot = object;
    return previous;
}

}  // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    GdiObject* o = FindObject(object);
    if (!dc || !o) return nullptr;
    switch (o->kind) {
        case OBJ_BITMAP: {
            if (dc->type != DcType::kMemory) return nullptr;
            if (dc->bitmap == object) return object;
            // One context at a time, except the shared default bitmap.
            if (o->selections > 0 && object != State().defaultBitmap) return nullptr;
            return Swap(reinterpret_cast<HGDIOBJ&>(dc->bitmap), object, *o);
        }
        case OBJ_BRUSH:
            return Swap(reinterpret_cast<HGDIOBJ&>(dc->brush), object, *o);
        case OBJ_PEN:
            return Swap(dc->pen, object, *o);
        case OBJ_FONT:
            return Swap(dc->font, object, *o);
        case OBJ_REGION: {
            const RECT r = static_cast<RegionObject*>(o)->rect;
            return reinterpret_cast<HGDIOBJ>(
                static_cast<std::intptr_t>(SelectClipRectLocked(*dc, &r)));
        }
        default:
            return nullptr;  // palettes go through SelectPalette
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (kind) {
        case OBJ_BITMAP:
            return dc->bitmap;
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_PAL:
            return dc->palette;
        case OBJ_PEN:
            return dc->pen;
        case OBJ_FONT:
            return dc->font;
        default:
            return nullptr;
    }
}

BOOL GdiFlush() {
    return TRUE;
}

#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/palette.h>

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 1024) return nullptr;
    auto p = std::make_unique<PaletteObject>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    std::lock_guard lock(GdiLock());
    return static_cast<HPALETTE>(AddObject(std::move(p)));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    auto* p = Find<PaletteObject>(palette, OBJ_PAL);
    if (!dc || !p) return nullptr;
    const HPALETTE previous = dc->palette;
    if (previous != palette) {
        if (GdiObject* old = FindObject(previous)) --old->selections;
        ++p->selections;
        dc->palette = palette;
    }
    return previous;
}

UINT RealizePalette(HDC hdc) {
    std::lock_guard lock(GdiLock());
    return FindDc(hdc) ? 0 : GDI_ERROR;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
    std::lock_guard lock(GdiLock());
    const auto* p = Find<PaletteObject>(palette, OBJ_PAL);
    if (!p) return 0;
    const std::size_t n = p->entries.size();
    if (!entries) return static_cast<UINT>(n);
    if (start >= n) return 0;
    const std::size_t copied = std::min<std::size_t>(count, n - start);
    std::copy_n(p->entries.begin() + start, copied, entries);
    return static_cast<UINT>(copied);
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    std::lock_guard lock(GdiLock());
    auto* p = Find<PaletteObject>(palette, OBJ_PAL);
    if (!p || !entries || p->stock) return 0;
    const std::size_t n = p->entries.size();
    if (start >= n) return 0;
    const std::size_t copied = std::min<std::size_t>(count, n - start);
    std::copy_n(entries, copied, p->entries.begin() + start);
    return static_cast<UINT>(copied);
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    std::lock_guard lock(GdiLock());
    const auto* p = Find<PaletteObject>(palette, OBJ_PAL);
    if (!p) return CLR_INVALID;
    std::vector<RGBQUAD> table;
    table.reserve(p->entries.size());
    for (const PALETTEENTRY& e : p->entries)
        table.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    return NearestIndex(table.data(), table.size(), colour & 0x00FFFFFF);
}

COLORREF GetNearestColor(HDC hdc, COLORREF colour) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    const BitmapObject* b = DcBitmap(*dc);
    if (!b) return CLR_INVALID;
    const PixelFormat& f = b->surface.format;
    return Decode(f, EncodeColour(f, ResolveColour(*dc, colour)));
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries) {
    std::lock_guard lock(GdiLock());
    if (!FindDc(hdc)) return 0;
    const int bpp = State().displayBpp;
    // Without a palette of its own the display still reports the 20 static colours where an
    // 8-bit system palette keeps them (0..9, 246..255), black between, and answers 0.
    const bool ownPalette = bpp <= 8;
    const auto& table = SystemTable(ownPalette ? bpp : 8);
    if (!entries) return ownPalette ? static_cast<UINT>(table.size()) : 0;
    if (start >= table.size()) return 0;
    const std::size_t copied = std::min<std::size_t>(count, table.size() - start);
    for (std::size_t i = 0; i < copied; ++i) {
        const std::size_t index = start + i;
        const bool shown = ownPalette || index < 10 || index >= 246;
        const RGBQUAD q = shown ? table[index] : RGBQUAD{0, 0, 0, 0};
        entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return ownPalette ? static_cast<UINT>(copied) : 0;
}

#pragma once
// The font object of GDI's handle table and a context's realized font. Internal to GDI.
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/text/font.h>
#include <platform/gdi/text/internal/font_engine.h>

#include <memory>

namespace platform::gdi {

struct FontObject : ForeignObject {
    explicit FontObject(const LOGFONTW& font) : ForeignObject(OBJ_FONT), logfont(font) {}
    int Describe(int size, void* buffer) const override;

    LOGFONTW logfont;
    std::shared_ptr<RealizedFont> realized;  // made on first use
};

// A stock font object (GetStockObject's font indices); null for other indices.
std::unique_ptr<GdiObject> MakeStockFont(int index);

// The font selected into the context (the stock default GUI font if none is); GdiLock() held.
FontObject* SelectedFontObjectLocked(const DcObject& dc);
// The same, realized; GdiLock() held. Null only when no face at all
// can be loaded.
std::shared_ptr<RealizedFont> SelectedFontLocked(const DcObject& dc);

}  // namespace platform::gdi

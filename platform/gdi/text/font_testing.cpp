#include <platform/gdi/text/font_testing.h>
#include <platform/gdi/text/internal/font_object.h>

namespace platform {

bool GetFontSourceForTesting(HDC dc, FontSourceForTesting* source) {
    if (!source) return false;
    std::lock_guard lock(gdi::GdiLock());
    const gdi::DcObject* object = gdi::FindDc(dc);
    if (!object) return false;
    const auto font = gdi::SelectedFontLocked(*object);
    if (!font) return false;
    const gdi::FontSource s = font->Source();
    *source = FontSourceForTesting{s.file, s.faceIndex, s.family, s.pixelSize, s.strikeSize};
    return true;
}

FontSetForTesting GetFontSetForTesting() {
    const gdi::FontSetDescription set = gdi::DescribeFontSet();
    return FontSetForTesting{set.configFile, set.folder, set.files};
}

}  // namespace platform

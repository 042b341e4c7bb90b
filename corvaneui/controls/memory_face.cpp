#include <corvaneui/controls/internal/memory_face.h>

namespace corvaneui {

bool HoldInMemoryDC(CDC& face, CDC& like, HBITMAP bitmap) {
    if (!bitmap) return false;
    if (!face.CreateCompatibleDC(&like)) {
        ::DeleteObject(bitmap);
        return false;
    }
    if (!CDC::SelectGdiObject(face.m_hDC, bitmap)) {
        face.DeleteDC();
        ::DeleteObject(bitmap);
        return false;
    }
    return true;
}

void ReleaseMemoryDC(CDC& face) {
    if (!face.m_hDC) return;
    // Deleting the context first unselects the bitmap, so that GDI lets it be deleted.
    const HGDIOBJ held = ::GetCurrentObject(face.m_hDC, OBJ_BITMAP);
    face.DeleteDC();
    if (held) ::DeleteObject(held);
}

}  // namespace corvaneui

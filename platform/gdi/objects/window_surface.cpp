/*
 * Backs windows with bitmaps that remember which area was drawn. Blits grow a watched surface's
 * bounds, and a reader collects and clears them here to learn what to repaint. Every entry point
 * holds GdiLock, so taking the bounds cannot interleave with a blit.
 */
#include <platform/gdi/objects/internal/window_surface.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <platform/gdi/objects/internal/handle_table.h>

namespace platform::gdi {

HBITMAP NewDdbLocked(int width, int height, PixelFormat format);  // bitmap.cpp

namespace {

// Reading resets the bounds, so a second call with no drawing between returns false.
bool TakeBounds(Surface& s, RECT& out) {
    out = s.drawn.rect;
    s.drawn.rect = RECT{0, 0, 0, 0};
    return out.right > out.left && out.bottom > out.top;
}

}  // namespace

HBITMAP CreateWindowSurface(int width, int height) {
    std::lock_guard lock(GdiLock());
    HBITMAP h = NewDdbLocked(width, height, DisplayFormat(State().displayBpp));
    // Without this flag NoteWritten skips the surface and no bounds ever accumulate.
    if (h) Find<BitmapObject>(h, OBJ_BITMAP)->surface.drawn.watched = true;
    return h;
}

bool ResizeWindowSurface(HBITMAP surface, int width, int height) {
    std::lock_guard lock(GdiLock());
    BitmapObject* b = Find<BitmapObject>(surface, OBJ_BITMAP);
    if (!b) return false;
    Surface& old = b->surface;
    Surface fresh;
    // A failed allocation leaves the old surface and its pending bounds untouched.
    if (!AllocateSurface(fresh, width, height, old.format, 2, true)) return false;
    const std::size_t rowBytes = std::min(old.stride, fresh.stride);
    for (int y = 0; y < std::min(old.height, fresh.height); ++y) {
        std::memcpy(fresh.Row(y), old.Row(y), rowBytes);
    }
    // What was drawn and not yet looked at stays pending, within the new size.
    fresh.drawn = old.drawn;
    // Shrinking to width 50 turns a pending 80..100 into 80..50, which TakeBounds reports as
    // empty.
    fresh.drawn.rect.right = std::min<LONG>(fresh.drawn.rect.right, width);
    fresh.drawn.rect.bottom = std::min<LONG>(fresh.drawn.rect.bottom, height);
    // Replaced inside the same object, so the caller's handle stays valid.
    b->surface = std::move(fresh);
    return true;
}

HDC CreateWindowSurfaceDC(HBITMAP surface) {
    std::lock_guard lock(GdiLock());
    if (!Find<BitmapObject>(surface, OBJ_BITMAP)) return nullptr;
    return NewDcLocked(DcType::kWindow, surface);
}

bool TakeDrawnBounds(HBITMAP surface, RECT& out) {
    out = RECT{0, 0, 0, 0};
    std::lock_guard lock(GdiLock());
    BitmapObject* b = Find<BitmapObject>(surface, OBJ_BITMAP);
    return b && TakeBounds(b->surface, out);
}

unsigned ScreenGeneration() {
    std::lock_guard lock(GdiLock());
    return State().screenGeneration;
}

bool TakeScreenDrawnBounds(RECT& out) {
    std::lock_guard lock(GdiLock());
    return TakeBounds(Find<BitmapObject>(State().screen, OBJ_BITMAP)->surface, out);
}

}  // namespace platform::gdi

#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/screen.h>
#include <platform/gdi/testing.h>

#include <atomic>

using namespace platform::gdi;

namespace platform::gdi {
extern std::atomic<platform::WindowDCProvider> g_windowDcProvider;
extern std::atomic<platform::WindowDCReleaser> g_windowDcReleaser;
}  // namespace platform::gdi

namespace {

BitmapObject& ScreenLocked() {
    return *Find<BitmapObject>(State().screen, OBJ_BITMAP);
}

// Remakes the screen's pixels; refused while a display context draws into them.
bool RemakeScreenLocked(int width, int height, int bpp) {
    GdiState& st = State();
    if (st.openDisplayDcs > 0) return false;
    Surface fresh;
    if (!AllocateSurface(fresh, width, height, DisplayFormat(bpp), 4, true)) return false;
    fresh.drawn.watched = true;
    ScreenLocked().surface = std::move(fresh);
    st.displayBpp = bpp;
    ++st.screenGeneration;
    return true;
}

}  // namespace

namespace platform {

ScreenSurface GetScreenSurface() {
    std::lock_guard lock(GdiLock());
    const Surface& s = ScreenLocked().surface;
    return ScreenSurface{s.width, s.height, s.format.bpp, static_cast<int>(s.pitch), s.row0};
}

bool ResizeScreen(int width, int height) {
    std::lock_guard lock(GdiLock());
    return RemakeScreenLocked(width, height, State().displayBpp);
}

COLORREF GetScreenPixel(int x, int y) {
    std::lock_guard lock(GdiLock());
    const Surface& s = ScreenLocked().surface;
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    return Decode(s.format, GetRaw(s, x, y));
}

void ScreenRowToRgb(const ScreenSurface& surface, int x, int y, int count, BYTE* rgb) {
    const BYTE* row = surface.pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch;
    if (surface.bitsPerPixel == 32 || surface.bitsPerPixel == 24) {
        const int bytes = surface.bitsPerPixel / 8;
        for (const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * bytes; count-- > 0;
             p += bytes) {
            *rgb++ = p[2];
            *rgb++ = p[1];
            *rgb++ = p[0];
        }
        return;
    }
    // The other depths through the display's format: its fixed table below 16 bits, 5-6-5 at 16.
    Surface view;
    view.format = DisplayFormat(surface.bitsPerPixel);
    view.width = surface.width;
    view.height = surface.height;
    view.pitch = surface.pitch;
    view.row0 = surface.pixels;
    for (int i = 0; i < count; ++i) {
        const COLORREF c = Decode(view.format, GetRaw(view, x + i, y));
        *rgb++ = GetRValue(c);
        *rgb++ = GetGValue(c);
        *rgb++ = GetBValue(c);
    }
}

void SetWindowDCProvider(WindowDCProvider provider, WindowDCReleaser releaser) {
    gdi::g_windowDcProvider.store(provider);
    gdi::g_windowDcReleaser.store(releaser);
}

HDC CreateScreenDC(int originX, int originY, const RECT* clip) {
    std::lock_guard lock(GdiLock());
    HDC h = NewDcLocked(DcType::kDisplay);
    DcObject* dc = FindDc(h);
    if (!dc) return nullptr;
    dc->origin = POINT{originX, originY};
    if (clip) {
        dc->limited = true;
        dc->limit = *clip;
    }
    return h;
}

bool SetDisplayDepthForTesting(int bpp) {
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    std::lock_guard lock(GdiLock());
    const Surface& s = ScreenLocked().surface;
    return RemakeScreenLocked(s.width, s.height, bpp);
}

}  // namespace platform

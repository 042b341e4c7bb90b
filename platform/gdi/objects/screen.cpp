#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/screen.h>
#include <platform/gdi/testing.h>

#include <atomic>

using namespace platform::gdi;

namespace platform::gdi {
extern std::atomic<platform::WindowDCProvider> g_windowDcProvider;
extern std::atomic<platform::WindowDCReleaser> g_windowDcReleaser;
HDC NewDcLocked(DcType type);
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
    ScreenLocked().surface = std::move(fresh);
    st.displayBpp = bpp;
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

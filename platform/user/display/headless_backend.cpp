#include <platform/user/display/headless_backend.h>

void platform::display::HeadlessBackend::Present(const ScreenSurface&) {
    ++m_frames;
}

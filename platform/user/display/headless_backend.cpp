#include <platform/user/display/headless_backend.h>

void platform::display::HeadlessBackend::Present(const ScreenSurface&,
                                                 const std::vector<ShownWindow>&) {
    ++m_frames;
}

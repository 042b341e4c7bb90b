#include <platform/user/display/headless_backend.h>

#include <algorithm>
#include <cstring>

namespace platform::display {

void HeadlessBackend::Present(const Frame& frame) {
    const ScreenSurface& s = frame.screen;
    ++m_frames;
    m_lastChanged = frame.changed;
    const std::vector<RECT> whole{RECT{0, 0, s.width, s.height}};
    const std::vector<RECT>* areas = &frame.changed;
    if (s.width != m_width || s.height != m_height || s.bitsPerPixel != m_bitsPerPixel ||
        s.pitch != m_pitch) {
        // A new screen: nothing kept is worth anything.
        m_width = s.width;
        m_height = s.height;
        m_bitsPerPixel = s.bitsPerPixel;
        m_pitch = s.pitch;
        m_pixels.assign(static_cast<std::size_t>(s.pitch) * s.height, 0);
        areas = &whole;
    }
    for (const RECT& r : *areas) {
        const int left = std::max(0, static_cast<int>(r.left));
        const int right = std::min(s.width, static_cast<int>(r.right));
        if (right <= left) continue;
        // Whole bytes: below 8 bits a pixel, the bytes at the ends also hold pixels outside the
        // area, which did not change since they were last presented.
        const std::size_t from = static_cast<std::size_t>(left) * s.bitsPerPixel / 8;
        const std::size_t to = (static_cast<std::size_t>(right) * s.bitsPerPixel + 7) / 8;
        for (int y = std::max(0, static_cast<int>(r.top));
             y < std::min(s.height, static_cast<int>(r.bottom)); ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * s.pitch;
            std::memcpy(m_pixels.data() + row + from, s.pixels + row + from, to - from);
        }
    }
}

ScreenSurface HeadlessBackend::Shown() const {
    return ScreenSurface{m_width, m_height, m_bitsPerPixel, m_pitch,
                         const_cast<BYTE*>(m_pixels.data())};
}

}  // namespace platform::display

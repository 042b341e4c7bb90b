#include <platform/user/display/headless_backend.h>

#include <algorithm>
#include <cstring>

namespace platform::display {

void HeadlessBackend::Present(const Frame& frame) {
    const ScreenSurface& s = frame.screen;
    ++frames_;
    lastChanged_ = frame.changed;
    const std::vector<RECT> whole{RECT{0, 0, s.width, s.height}};
    const std::vector<RECT>* areas = &frame.changed;
    if (s.width != width_ || s.height != height_ || s.bitsPerPixel != bitsPerPixel_ ||
        s.pitch != pitch_) {
        // A new screen: nothing kept is worth anything.
        width_ = s.width;
        height_ = s.height;
        bitsPerPixel_ = s.bitsPerPixel;
        pitch_ = s.pitch;
        pixels_.assign(static_cast<std::size_t>(s.pitch) * s.height, 0);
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
            std::memcpy(pixels_.data() + row + from, s.pixels + row + from, to - from);
        }
    }
}

ScreenSurface HeadlessBackend::Shown() const {
    return ScreenSurface{width_, height_, bitsPerPixel_, pitch_, const_cast<BYTE*>(pixels_.data())};
}

}  // namespace platform::display

#pragma once
// The headless backend, the window system's null driver: a framebuffer in memory is the whole
// display, and input comes only from Inject* calls. It keeps what it was shown, copying the
// changed areas of each frame, and counts the frames, so that tests see what a display would.
#include <vector>

#include <platform/user/display/backend.h>

namespace platform::display {

class PLATFORM_API HeadlessBackend final : public Backend {
public:
    const char* Name() const override { return "headless"; }
    void Present(const Frame& frame) override;

    int FramesPresented() const { return frames_; }
    // The pixels as presented so far, in the screen's format (screen_image.h encodes them,
    // ScreenRowToRgb reads them); valid until the next Present. Empty before the first.
    ScreenSurface Shown() const;
    // The changed areas of the last frame.
    const std::vector<RECT>& LastChanged() const { return lastChanged_; }

private:
    int frames_ = 0;
    int width_ = 0, height_ = 0, bitsPerPixel_ = 0, pitch_ = 0;
    std::vector<BYTE> pixels_;
    std::vector<RECT> lastChanged_;
};

}  // namespace platform::display

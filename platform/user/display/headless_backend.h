#pragma once
// The headless backend, the window system's null driver: the screen surface in memory is the
// whole display, and input comes only from Inject* calls. It counts the frames presented, so
// tests can see that a composition happened.
#include <platform/user/display/backend.h>

namespace platform::display {

class PLATFORM_API HeadlessBackend final : public Backend {
public:
    const char* Name() const override { return "headless"; }
    void Present(const ScreenSurface& screen, const std::vector<ShownWindow>& windows) override;
    int FramesPresented() const { return m_frames; }

private:
    int m_frames = 0;
};

}  // namespace platform::display

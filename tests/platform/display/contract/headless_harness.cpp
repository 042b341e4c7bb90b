// The headless display in the contract suite: it shows what it was presented, and its input is
// the window system's own injection.
#include <platform/user/display/display.h>
#include <platform/user/display/headless_backend.h>

#include "driver_harness.h"

namespace display_contract {
namespace {

class HeadlessHarness final : public DriverHarness {
public:
    const char* Driver() const override { return "headless"; }
    bool Start(std::string&) override { return true; }
    SIZE Desktop() const override { return SIZE{0, 0}; }
    COLORREF ShownAt(int x, int y) override {
        auto* headless =
            dynamic_cast<platform::display::HeadlessBackend*>(&platform::display::CurrentBackend());
        if (!headless) return CLR_INVALID;
        const platform::ScreenSurface shown = headless->Shown();
        if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) return CLR_INVALID;
        BYTE rgb[3];
        platform::ScreenRowToRgb(shown, x, y, 1, rgb);
        return RGB(rgb[0], rgb[1], rgb[2]);
    }
    void Click(POINT at) override {
        platform::display::InjectMouseMove(at.x, at.y);
        platform::display::InjectMouseDown(at.x, at.y);
        platform::display::InjectMouseUp(at.x, at.y);
    }
    void Key(UINT virtualKey, POINT) override { platform::display::InjectKey(virtualKey); }
};

CORVANE_DRIVER_HARNESS("headless", HeadlessHarness);

}  // namespace

std::vector<std::pair<std::string, HarnessFactory>>& Harnesses() {
    static std::vector<std::pair<std::string, HarnessFactory>> harnesses;
    return harnesses;
}

bool RegisterHarness(const char* driver, HarnessFactory factory) {
    Harnesses().emplace_back(driver, factory);
    return true;
}

}  // namespace display_contract

#pragma once
// What the display drivers' contract suite needs of each driver beyond the window system's own
// interface: the place it shows on, what it shows there, and real input into it. Each driver
// built has one harness, in tests/platform/display/<driver>/ (the headless one beside the
// suite), registered with CORVANE_DRIVER_HARNESS.
#include <memory>
#include <string>
#include <vector>

#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>

namespace display_contract {

class DriverHarness {
public:
    virtual ~DriverHarness() = default;
    // The name SelectBackend takes.
    virtual const char* Driver() const = 0;
    // Makes ready what the driver shows on (a private X server), once for the suite. False,
    // with the reason, when that cannot be had here: the driver's cases are skipped.
    virtual bool Start(std::string& why) = 0;
    // The size the screen takes when the driver is chosen; {0, 0}: it keeps its own.
    virtual SIZE Desktop() const = 0;
    // The colour the display shows at a screen point now, CLR_INVALID when it cannot tell.
    virtual COLORREF ShownAt(int x, int y) = 0;
    // Real input, as a player gives it: a left click at a screen point; a key pressed and
    // released while the pointer stands at `over` (a window that has the keyboard).
    virtual void Click(POINT at) = 0;
    virtual void Key(UINT virtualKey, POINT over) = 0;
};

using HarnessFactory = std::unique_ptr<DriverHarness> (*)();
// The harnesses registered, by driver name.
std::vector<std::pair<std::string, HarnessFactory>>& Harnesses();
bool RegisterHarness(const char* driver, HarnessFactory factory);

}  // namespace display_contract

#define CORVANE_DRIVER_HARNESS(driver, type)                               \
    [[maybe_unused]] static const bool corvane_harness_registered_##type = \
        ::display_contract::RegisterHarness(                               \
            driver, []() { return std::unique_ptr<::display_contract::DriverHarness>(new type); })

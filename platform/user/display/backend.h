#pragma once
// A display backend: where the composed screen is shown and where real input comes from. The
// headless backend (always there) shows nothing and has no input of its own; other backends
// (a real window) register a factory under their name and are chosen at run time. A backend is
// used from the thread that selected it.
#include <memory>

#include <platform/base/export.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/screen.h>

namespace platform::display {

class PLATFORM_API Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Shows the screen surface after a composition.
    virtual void Present(const ScreenSurface& screen) = 0;
    // Turns the backend's pending input into Inject* calls. Called by PumpDisplayEvents.
    virtual void PumpEvents() {}
    // Whether input comes from the backend itself (a real display). Then the selecting thread's
    // modal loops wait on the backend (display.h: IdleStep) instead of the message queue alone.
    virtual bool HasOwnInput() const { return false; }
    // Waits at most `timeoutMs` for input of the backend's own and turns whatever came into
    // Inject* calls, as PumpEvents does. True when anything came; false at once without input.
    virtual bool WaitForEvents(DWORD timeoutMs) {
        (void)timeoutMs;
        return false;
    }
};

// Makes a backend, or null when it cannot start (no display there): selection then falls back.
using BackendFactory = std::unique_ptr<Backend> (*)();
PLATFORM_API void RegisterBackend(const char* name, BackendFactory factory);

}  // namespace platform::display

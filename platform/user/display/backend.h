#pragma once
// A display backend: a driver of the window system, which shows the composed screen and may
// bring input of its own. The window system owns composition, input injection and the waiting
// of message loops; a backend sees windows only through this interface, as the list of
// top-level windows handed to Present. Every operation has a harmless default: the headless
// backend (the null driver, always there) overrides nothing but Present.
//
// Backends register a factory under their name and are chosen at run time (display.h:
// SelectBackend). A backend is used from the thread that selected it, except Wake, which any
// thread may call.
#include <memory>
#include <string>
#include <vector>

#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/screen.h>

namespace platform::display {

// A top-level window as a backend shows it.
struct ShownWindow {
    HWND hwnd = nullptr;
    RECT rect{};           // screen coordinates
    bool visible = false;  // WS_VISIBLE and not empty
    std::wstring title;
};

class PLATFORM_API Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // The size of the desktop the backend shows on; {0, 0} when it has none, and the screen
    // keeps its size. Asked once, when the backend is chosen.
    virtual SIZE DesktopSize() const { return SIZE{0, 0}; }
    // Shows the screen after a composition. `windows` are the top-level windows from the bottom
    // of the Z order up.
    virtual void Present(const ScreenSurface& screen, const std::vector<ShownWindow>& windows) {
        (void)screen;
        (void)windows;
    }
    // Whether input comes from the backend itself (a real display). Then message loops wait on
    // WaitForEvents instead of the message queue alone.
    virtual bool HasOwnInput() const { return false; }
    // Turns the backend's pending input into Inject* calls (display.h), without waiting.
    virtual void PumpEvents() {}
    // Waits at most `timeoutMs` (0xFFFFFFFF: no limit) for input of the backend's own or for
    // Wake, and turns whatever came into Inject* calls, as PumpEvents does. True when anything
    // came or Wake was called; false at once for a backend without input.
    virtual bool WaitForEvents(DWORD timeoutMs) {
        (void)timeoutMs;
        return false;
    }
    // Ends a WaitForEvents under way on the backend's thread, or the next one: a message was
    // posted from another thread. Any thread may call it.
    virtual void Wake() {}
};

// Makes a backend, or null when it cannot start (no display there): selection then falls back.
using BackendFactory = std::unique_ptr<Backend> (*)();
PLATFORM_API void RegisterBackend(const char* name, BackendFactory factory);

}  // namespace platform::display

#pragma once
// A display backend: a driver of the window system, which shows the composed screen and may
// bring input of its own. The window system owns composition, input injection and the waiting
// of message loops; a backend sees windows only through this interface, as the list of
// top-level windows handed to Present. Every operation has a harmless default: the headless
// backend (the null driver, always there) overrides nothing but Present.
//
// Backends are chosen by name at run time (display.h: SelectBackend). The headless one is part
// of the window system; every other driver is a module of its own,
// `<libdir>/corvane-display/<name>.so` beside the platform's UI library, loaded the first time its
// name is chosen. A module defines its entry with CORVANE_DISPLAY_DRIVER below. A program may
// also register a backend of its own with RegisterBackend. A backend is used from the thread
// that selected it, except Wake, which any thread may call.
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

// What a backend is handed to show.
struct Frame {
    // The composed screen (EncodePng / EncodeBmp in screen_image.h make files of it).
    const ScreenSurface& screen;
    // The top-level windows from the bottom of the Z order up.
    const std::vector<ShownWindow>& windows;
    // Screen rectangles (inside the screen, possibly overlapping) that together cover every
    // pixel that changed since the previous Present to this backend; the first Present to a
    // backend covers the whole screen. Pixels outside them are as last presented.
    const std::vector<RECT>& changed;
};

class PLATFORM_API Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // The size of the desktop the backend shows on; {0, 0} when it has none, and the screen
    // keeps its size. Asked once, when the backend is chosen.
    virtual SIZE DesktopSize() const { return SIZE{0, 0}; }
    // Shows the screen after a composition. Called only when something changed: pixels (then
    // `frame.changed` is not empty) or the windows' list.
    virtual void Present(const Frame& frame) { (void)frame; }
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
// Adds a backend under `name` for SelectBackend, in front of any module of that name.
PLATFORM_API void RegisterBackend(const char* name, BackendFactory factory);

}  // namespace platform::display

// The entry of a driver module, named for the version of this interface: a module built against
// another version has none of that name, and selection refuses it with an error naming it.
#define CORVANE_DISPLAY_DRIVER_ENTRY CorvaneDisplayDriverEntry_2
#define CORVANE_DISPLAY_DRIVER_ENTRY_NAME "CorvaneDisplayDriverEntry_2"
// Defines the module's entry, which hands the window system the driver's factory. Once in each
// driver module, at namespace scope: CORVANE_DISPLAY_DRIVER(MakeMyBackend);
#define CORVANE_DISPLAY_DRIVER(factory)                                                 \
    extern "C" __attribute__((visibility("default"))) platform::display::BackendFactory \
    CORVANE_DISPLAY_DRIVER_ENTRY() {                                                    \
        return (factory);                                                               \
    }

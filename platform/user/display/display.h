#pragma once
// The window system's display: choosing the backend that shows it, composition of the windows
// into the screen surface, presenting, the idle step that message loops wait in, input
// injection and the screen as an image.
//
// Composition paints the screen black, then copies the surface of each visible top-level window
// from the bottom of the Z order up, each followed by its visible children (bottom up), clipped
// to their parents. Input is injected at screen coordinates into the calling thread's queue; it
// becomes WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, WM_KEYDOWN ... when the queue hands
// it out (platform/user/windows/message_queue.h).
#include <cstddef>
#include <string>
#include <vector>

#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/user/display/backend.h>

namespace platform::display {

// Chooses the backend by name: "headless", a registered one, or a driver module ("sdl" when
// built with SDL2; backend.h says where modules lie). A name that is no driver, a module that
// is missing or does not load, or a backend that cannot start leaves the current one and
// answers false; BackendProblem() then says why, naming the driver. A backend with a desktop
// sizes the screen to it. Until a call chooses, the first use of the display picks: the
// backend that the environment variable CORVANE_DISPLAY names (when it cannot be had, one line
// on standard error says why); without it "sdl" when a desktop is there (DISPLAY or
// WAYLAND_DISPLAY set); headless when that fails. SelectBackend("auto") makes that choice now,
// except that a backend CORVANE_DISPLAY names and that cannot be had answers false, as any
// named one does, instead of falling back.
PLATFORM_API bool SelectBackend(const char* name);
PLATFORM_API Backend& CurrentBackend();
// Why the last choice of a backend failed, naming the driver; empty after one that succeeded.
PLATFORM_API std::string BackendProblem();

// One idle step of the calling thread's message loop: presents the screen, then waits until
// the thread's queue has a message (posted, input from the display, a due timer, a paint) or
// `maxWaitMs` passes. With a backend that has input of its own the wait is the backend's,
// until its input, the next timer or a post from another thread (which wakes it); otherwise
// the wait is on the queue. Modal loops (dialogs, message boxes) wait here whenever their
// queue is empty and no modal idle hook (platform/user/dialogs/dialog.h) drives them.
PLATFORM_API void IdleStep(DWORD maxWaitMs = 0xFFFFFFFF);

// The screen's size. The first call picks the backend (see SelectBackend); a real display
// sizes the screen to its desktop.
PLATFORM_API SIZE ScreenSize();
// Resizes the screen (black afterwards). False for sizes <= 0.
PLATFORM_API bool SetScreenSize(int width, int height);

// Brings the screen up to date: composes again, bottom up, the areas where windows were drawn
// into (through any context, held or not), moved, resized, shown, hidden, raised or destroyed
// since the last composition; the whole screen after it was resized. Costs next to nothing when
// nothing changed.
PLATFORM_API void ComposeScreen();
// ComposeScreen, then the backend shows what changed since it last presented (backend.h:
// Frame). Nothing is handed to the backend when neither pixels nor windows changed.
PLATFORM_API void Present();
// Lets the backend turn its pending real input into injected input.
PLATFORM_API void PumpDisplayEvents();

// Mouse input at screen coordinates; button 0 is the left button, 1 the right.
PLATFORM_API void InjectMouseMove(int x, int y);
PLATFORM_API void InjectMouseDown(int x, int y, int button = 0);
PLATFORM_API void InjectMouseUp(int x, int y, int button = 0);
// Key input for the focus window (or the active window when nothing has the focus).
PLATFORM_API void InjectKeyDown(UINT virtualKey);
PLATFORM_API void InjectKeyUp(UINT virtualKey);
PLATFORM_API void InjectKey(UINT virtualKey);  // down, then up
PLATFORM_API void InjectChar(wchar_t ch);      // a WM_CHAR without a key

// The screen, composed up to date (ComposeScreen), as a 24-bit BMP file or an 8-bit RGB PNG
// file (screen_image.h). The Save functions answer false when the file cannot be written.
PLATFORM_API std::vector<BYTE> ScreenAsBmp();
PLATFORM_API std::vector<BYTE> ScreenAsPng();
PLATFORM_API bool SaveScreenBmp(const std::string& path);
PLATFORM_API bool SaveScreenPng(const std::string& path);

}  // namespace platform::display

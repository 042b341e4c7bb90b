#pragma once
// Hooks of the window system for the class library: seeing a window before its first message
// (to attach an object to it, as the original's creation hook allowed) and the surface size of
// the screen.
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

// Called once, for the next window created on this thread, before WM_NCCREATE is sent; then
// cleared. `context` is handed back unchanged. A null hook clears a pending one.
using CreateWindowHook = void (*)(HWND hwnd, void* context);
PLATFORM_API void SetCreateWindowHook(CreateWindowHook hook, void* context);

}  // namespace platform

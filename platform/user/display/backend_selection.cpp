// Choosing the backend, the screen's size, and waking the backend's wait from other threads.
#include <platform/user/display/display.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <platform/gdi/objects/screen.h>
#include <platform/user/display/headless_backend.h>
#include <platform/user/display/internal/backend_wake.h>

namespace platform::display {
namespace {

struct Selection {
    std::mutex mutex;
    std::vector<std::pair<std::string, BackendFactory>> factories;
    std::unique_ptr<Backend> current;
};

Selection& Sel() {
    static auto* selection = new Selection;
    return *selection;
}

std::unique_ptr<Backend> Make(const char* name) {
    if (std::strcmp(name, "headless") == 0) return std::make_unique<HeadlessBackend>();
    for (const auto& [n, factory] : Sel().factories) {
        if (n == name) return factory();
    }
    return nullptr;
}

bool IsSet(const char* value) {
    return value && *value != '\0';
}

// The choice made on first use: the environment's backend, else a real display when a desktop
// is there, else headless.
std::unique_ptr<Backend> MakeDefault() {
    std::unique_ptr<Backend> backend;
    if (const char* wanted = std::getenv("CORVANE_DISPLAY"); IsSet(wanted)) {
        backend = Make(wanted);
    } else if (IsSet(std::getenv("DISPLAY")) || IsSet(std::getenv("WAYLAND_DISPLAY"))) {
        backend = Make("sdl");
    }
    return backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

// Centring and default positions then refer to the desktop the backend shows on.
void FitScreenTo(const Backend& backend) {
    const SIZE desktop = backend.DesktopSize();
    const ScreenSurface screen = GetScreenSurface();
    if (desktop.cx > 0 && desktop.cy > 0 &&
        (desktop.cx != screen.width || desktop.cy != screen.height)) {
        ResizeScreen(desktop.cx, desktop.cy);
    }
}

void Install(std::unique_ptr<Backend> backend) {
    FitScreenTo(*backend);
    Sel().current = std::move(backend);
}

}  // namespace

void RegisterBackend(const char* name, BackendFactory factory) {
    if (!name || !factory) return;
    std::lock_guard lock(Sel().mutex);
    Sel().factories.emplace_back(name, factory);
}

bool SelectBackend(const char* name) {
    if (!name) return false;
    std::lock_guard lock(Sel().mutex);
    auto backend = Make(name);
    if (!backend) return false;
    Install(std::move(backend));
    return true;
}

Backend& CurrentBackend() {
    std::lock_guard lock(Sel().mutex);
    if (!Sel().current) Install(MakeDefault());
    return *Sel().current;
}

void WakeBackend() {
    std::lock_guard lock(Sel().mutex);
    if (Sel().current) Sel().current->Wake();
}

SIZE ScreenSize() {
    CurrentBackend();  // a backend chosen now sizes the screen first
    const ScreenSurface s = GetScreenSurface();
    return SIZE{s.width, s.height};
}

bool SetScreenSize(int width, int height) {
    return ResizeScreen(width, height);
}

void PumpDisplayEvents() {
    CurrentBackend().PumpEvents();
}

}  // namespace platform::display

// Backend selection and the screen size.
#include <platform/user/display/display.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <platform/gdi/objects/screen.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/headless_backend.h>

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

bool Set(const char* name) {
    return name && *name != '\0';
}

// The choice made on first use: the environment's backend, else a real display when a desktop
// is there, else headless.
std::unique_ptr<Backend> MakeDefault() {
    std::unique_ptr<Backend> backend;
    if (const char* wanted = std::getenv("CORVANE_DISPLAY"); Set(wanted)) {
        backend = Make(wanted);
    } else if (Set(std::getenv("DISPLAY")) || Set(std::getenv("WAYLAND_DISPLAY"))) {
        backend = Make("sdl");
    }
    return backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

// Without this the modal loops would block on the message queue alone and never see the
// display's input or show their windows.
void DriveModalLoopsFrom(const Backend& backend) {
    if (backend.HasOwnInput()) platform::SetModalIdleHook([](HWND) { IdleStep(); });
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
    Sel().current = std::move(backend);
    DriveModalLoopsFrom(*Sel().current);
    return true;
}

Backend& CurrentBackend() {
    std::lock_guard lock(Sel().mutex);
    if (!Sel().current) {
        Sel().current = MakeDefault();
        DriveModalLoopsFrom(*Sel().current);
    }
    return *Sel().current;
}

SIZE ScreenSize() {
    CurrentBackend();  // a real display chosen now sizes the screen first
    const ScreenSurface s = GetScreenSurface();
    return SIZE{s.width, s.height};
}

bool SetScreenSize(int width, int height) {
    return ResizeScreen(width, height);
}

void Present() {
    ComposeScreen();
    CurrentBackend().Present(GetScreenSurface());
}

void PumpDisplayEvents() {
    CurrentBackend().PumpEvents();
}

}  // namespace platform::display

// Backend selection and the screen size.
#include <platform/display/display.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <platform/display/headless_backend.h>
#include <platform/gdi/screen.h>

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
    return true;
}

Backend& CurrentBackend() {
    std::lock_guard lock(Sel().mutex);
    if (!Sel().current) {
        const char* wanted = std::getenv("CORVANE_DISPLAY");
        if (wanted && *wanted) Sel().current = Make(wanted);
        if (!Sel().current) Sel().current = std::make_unique<HeadlessBackend>();
    }
    return *Sel().current;
}

SIZE ScreenSize() {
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

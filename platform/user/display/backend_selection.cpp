// Choosing the backend, the screen's size, and waking the backend's wait from other threads.
#include <platform/user/display/display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <platform/gdi/objects/screen.h>
#include <platform/user/display/headless_backend.h>
#include <platform/user/display/internal/backend_wake.h>
#include <platform/user/display/internal/driver_modules.h>
#include <platform/user/display/internal/presenting.h>

namespace platform::display {
namespace {

struct Selection {
    std::mutex mutex;
    std::vector<std::pair<std::string, BackendFactory>> factories;
    std::unique_ptr<Backend> current;
    std::string problem;
};

std::unique_ptr<Backend> MakeHeadless() {
    return std::make_unique<HeadlessBackend>();
}

Selection& Sel() {
    static auto* selection = [] {
        auto* s = new Selection;
        s->factories.emplace_back("headless", MakeHeadless);
        return s;
    }();
    return *selection;
}

BackendFactory Registered(const std::string& name) {
    std::lock_guard lock(Sel().mutex);
    for (auto it = Sel().factories.rbegin(); it != Sel().factories.rend(); ++it) {
        if (it->first == name) return it->second;
    }
    return nullptr;
}

// The factory of a registered backend, else of the driver module of that name, loaded now
// (without the selection's lock: a module's start-up may use the display). Null, with the
// reason in `problem`, when there is none.
BackendFactory FactoryFor(const std::string& name, std::string& problem) {
    if (BackendFactory f = Registered(name)) return f;
    BackendFactory loaded = LoadDriverModule(name, problem);
    if (!loaded) return nullptr;
    std::lock_guard lock(Sel().mutex);
    Sel().factories.emplace_back(name, loaded);
    return loaded;
}

std::unique_ptr<Backend> Make(const std::string& name, std::string& problem) {
    BackendFactory factory = FactoryFor(name, problem);
    if (!factory) return nullptr;
    std::unique_ptr<Backend> backend = factory();
    if (!backend) problem = "display driver \"" + name + "\" cannot start here (no display for it)";
    return backend;
}

bool IsSet(const char* value) {
    return value && *value != '\0';
}

// The backend the environment chooses: the one CORVANE_DISPLAY names, else a real display when
// a desktop is there, else headless. Null, with `problem`, only where CORVANE_DISPLAY names one
// that cannot be had: a desktop's display that is not built or does not start is no error.
std::unique_ptr<Backend> MakeFromEnvironment(std::string& problem) {
    if (const char* wanted = std::getenv("CORVANE_DISPLAY"); IsSet(wanted)) {
        std::unique_ptr<Backend> backend = Make(wanted, problem);
        if (!backend) problem = std::string("CORVANE_DISPLAY=") + wanted + ": " + problem;
        return backend;
    }
    std::unique_ptr<Backend> backend;
    if (IsSet(std::getenv("DISPLAY")) || IsSet(std::getenv("WAYLAND_DISPLAY"))) {
        std::string ignored;
        backend = Make("sdl", ignored);
    }
    return backend ? std::move(backend) : MakeHeadless();
}

// The choice made on first use: the environment's, and when CORVANE_DISPLAY's cannot be had,
// one line saying why and headless.
std::unique_ptr<Backend> MakeDefault() {
    std::string problem;
    std::unique_ptr<Backend> backend = MakeFromEnvironment(problem);
    if (backend) return backend;
    std::fprintf(stderr, "corvane display: %s; the in-memory screen (headless) shows instead\n",
                 problem.c_str());
    return MakeHeadless();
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

// With the selection's lock held.
void Install(std::unique_ptr<Backend> backend) {
    FitScreenTo(*backend);
    Sel().current = std::move(backend);
    PresentWholeScreenNext();
}

}  // namespace

void RegisterBackend(const char* name, BackendFactory factory) {
    if (!name || !factory) return;
    std::lock_guard lock(Sel().mutex);
    Sel().factories.emplace_back(name, factory);
}

bool SelectBackend(const char* name) {
    std::string problem = "no display driver named";
    std::unique_ptr<Backend> backend;
    if (name && std::strcmp(name, "auto") == 0) {
        backend = MakeFromEnvironment(problem);
    } else if (name) {
        backend = Make(name, problem);
    }
    std::lock_guard lock(Sel().mutex);
    Sel().problem = backend ? std::string() : problem;
    if (!backend) return false;
    Install(std::move(backend));
    return true;
}

Backend& CurrentBackend() {
    {
        std::lock_guard lock(Sel().mutex);
        if (Sel().current) return *Sel().current;
    }
    // The first use, once: the default is made without the selection's lock, as a module may be
    // loaded, but never twice (a second one would be thrown away, and take its display along).
    static std::mutex firstUse;
    std::lock_guard once(firstUse);
    {
        std::lock_guard lock(Sel().mutex);
        if (Sel().current) return *Sel().current;
    }
    std::unique_ptr<Backend> backend = MakeDefault();
    std::lock_guard lock(Sel().mutex);
    if (!Sel().current) Install(std::move(backend));
    return *Sel().current;
}

std::string BackendProblem() {
    std::lock_guard lock(Sel().mutex);
    return Sel().problem;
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

// The SDL2 backend: start-up, the mirror of the top-level windows and their pixels, waiting.
#include <platform/display/sdl/internal/sdl_backend.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <platform/base/utf8.h>
#include <platform/gdi/objects/colour.h>
#include <platform/gdi/objects/screen.h>
#include <platform/user/display/display.h>

namespace platform::display {
namespace {

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// The SDL format whose memory layout is the screen's, or 0 when only the per-pixel path fits.
// Checked against a decoded pixel rather than assumed, so a new screen format cannot show
// wrong colours.
Uint32 DirectFormat(const ScreenSurface& screen) {
    Uint32 format = 0;
    if (screen.bitsPerPixel == 32) format = SDL_PIXELFORMAT_RGB888;
    if (screen.bitsPerPixel == 24) format = SDL_PIXELFORMAT_BGR24;
    if (!format || screen.width <= 0 || screen.height <= 0) return 0;
    const BYTE* p = screen.pixels;
    const COLORREF c = GetScreenPixel(0, 0);
    const bool same = p[0] == GetBValue(c) && p[1] == GetGValue(c) && p[2] == GetRValue(c);
    return same ? format : 0;
}

// The parts of the window at screen rectangle `window` to copy, in window coordinates: all of
// it, or where the changed areas meet it and the screen.
std::vector<SDL_Rect> PartsToCopy(const RECT& window, const std::vector<RECT>& changed,
                                  const ScreenSurface& screen, bool all) {
    std::vector<SDL_Rect> parts;
    if (all) {
        parts.push_back(SDL_Rect{0, 0, Width(window), Height(window)});
        return parts;
    }
    for (const RECT& c : changed) {
        const RECT r{std::max({c.left, window.left, LONG{0}}),
                     std::max({c.top, window.top, LONG{0}}),
                     std::min({c.right, window.right, static_cast<LONG>(screen.width)}),
                     std::min({c.bottom, window.bottom, static_cast<LONG>(screen.height)})};
        if (r.right > r.left && r.bottom > r.top) {
            parts.push_back(
                SDL_Rect{r.left - window.left, r.top - window.top, Width(r), Height(r)});
        }
    }
    return parts;
}

// Copies the screen's pixels under `parts` of the window at screen rectangle `rect` into its
// surface. `all`: the whole window, where what lies off the screen is black.
void CopyScreen(SDL_Surface* target, const RECT& rect, const std::vector<SDL_Rect>& parts,
                const ScreenSurface& screen, bool all) {
    if (all) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (const Uint32 format = DirectFormat(screen)) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            screen.pixels, screen.width, screen.height, screen.bitsPerPixel, screen.pitch, format);
        if (!source) return;
        for (SDL_Rect to : parts) {
            SDL_Rect from{rect.left + to.x, rect.top + to.y, to.w, to.h};
            SDL_BlitSurface(source, &from, target, &to);
        }
        SDL_FreeSurface(source);
        return;
    }
    if (SDL_LockSurface(target) != 0) return;
    const int bytes = target->format->BytesPerPixel;
    std::vector<BYTE> rgb;
    for (const SDL_Rect& part : parts) {
        // Only what lies on the screen and in the window's surface.
        const int x0 = std::max({part.x, 0, static_cast<int>(-rect.left)});
        const int x1 =
            std::min({part.x + part.w, target->w, screen.width - static_cast<int>(rect.left)});
        const int y0 = std::max({part.y, 0, static_cast<int>(-rect.top)});
        const int y1 =
            std::min({part.y + part.h, target->h, screen.height - static_cast<int>(rect.top)});
        if (x1 <= x0) continue;
        rgb.resize(static_cast<std::size_t>(x1 - x0) * 3);
        for (int y = y0; y < y1; ++y) {
            ScreenRowToRgb(screen, rect.left + x0, rect.top + y, x1 - x0, rgb.data());
            auto* row = static_cast<Uint8*>(target->pixels) +
                        static_cast<std::ptrdiff_t>(y) * target->pitch;
            for (int x = x0; x < x1; ++x) {
                const BYTE* c = &rgb[static_cast<std::size_t>(x - x0) * 3];
                const Uint32 pixel = SDL_MapRGB(target->format, c[0], c[1], c[2]);
                std::memcpy(row + static_cast<std::ptrdiff_t>(x) * bytes, &pixel, bytes);
            }
        }
    }
    SDL_UnlockSurface(target);
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Starts SDL's video on the desktop that the environment names. SDL would otherwise settle for
// its offscreen driver, which shows nothing; a driver forced with SDL_VIDEODRIVER is taken as
// it is.
bool StartVideo() {
    const bool forced = IsSet("SDL_VIDEODRIVER");
    if (!forced) {
        if (!IsSet("WAYLAND_DISPLAY") && !IsSet("DISPLAY")) return false;
        if (!IsSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!forced &&
        (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

std::unique_ptr<Backend> MakeSdl() {
    return SdlBackend::Create();
}

}  // namespace

std::unique_ptr<Backend> SdlBackend::Create() {
    // The program keeps its own signal handling and screen saver; closing a window is the
    // window system's business, not a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!StartVideo()) return nullptr;
    // The X events themselves carry the pointer's desktop position (sdl_input.cpp).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const Uint32 wake = SDL_RegisterEvents(1);
    if (wake == static_cast<Uint32>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Backend>(new SdlBackend(wake));
}

SdlBackend::~SdlBackend() {
    for (auto& [hwnd, mirror] : windows_) SDL_DestroyWindow(mirror.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Only SDL_Quit lets go of what SDL's start-up set up besides video (its D-Bus link).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SIZE SdlBackend::DesktopSize() const {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return SIZE{0, 0};
    return SIZE{mode.w, mode.h};
}

void SdlBackend::Show(Mirror& mirror, const ShownWindow& shown, const Frame& frame) {
    const RECT& rect = shown.rect;
    // A window new or of another size has a fresh surface, all of which is to be filled.
    bool all = !mirror.window;
    if (!mirror.window) {
        mirror.window =
            SDL_CreateWindow(platform::ToUtf8(shown.title).c_str(), rect.left, rect.top,
                             Width(rect), Height(rect), SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (!mirror.window) return;
        mirror.rect = rect;
        mirror.title = shown.title;
    }
    if (rect.left != mirror.rect.left || rect.top != mirror.rect.top) {
        SDL_SetWindowPosition(mirror.window, rect.left, rect.top);
    }
    if (Width(rect) != Width(mirror.rect) || Height(rect) != Height(mirror.rect)) {
        SDL_SetWindowSize(mirror.window, Width(rect), Height(rect));
        all = true;
    }
    if (shown.title != mirror.title)
        SDL_SetWindowTitle(mirror.window, platform::ToUtf8(shown.title).c_str());
    mirror.rect = rect;
    mirror.title = shown.title;
    if (!mirror.visible) {
        SDL_ShowWindow(mirror.window);
        mirror.visible = true;
    }
    SDL_Surface* target = SDL_GetWindowSurface(mirror.window);
    if (!target) return;
    const std::vector<SDL_Rect> parts = PartsToCopy(rect, frame.changed, frame.screen, all);
    if (parts.empty()) return;
    CopyScreen(target, rect, parts, frame.screen, all);
    SDL_UpdateWindowSurfaceRects(mirror.window, parts.data(), static_cast<int>(parts.size()));
}

void SdlBackend::Present(const Frame& frame) {
    std::unordered_map<HWND, Mirror> kept;
    HWND topmost = nullptr;
    // Bottom up, so that windows shown in one pass stack as the window system has them.
    for (const ShownWindow& shown : frame.windows) {
        Mirror mirror;
        if (auto found = windows_.find(shown.hwnd); found != windows_.end()) {
            mirror = found->second;
            windows_.erase(found);
        }
        if (shown.visible) {
            Show(mirror, shown, frame);
            if (mirror.window) topmost = shown.hwnd;
        } else if (mirror.visible) {
            SDL_HideWindow(mirror.window);
            mirror.visible = false;
        }
        if (mirror.window) kept.emplace(shown.hwnd, mirror);
    }
    for (auto& [hwnd, gone] : windows_) SDL_DestroyWindow(gone.window);
    windows_ = std::move(kept);
    if (topmost && topmost != topmost_) SDL_RaiseWindow(windows_[topmost].window);
    topmost_ = topmost;
}

HWND SdlBackend::WindowOf(unsigned windowId) const {
    for (const auto& [hwnd, mirror] : windows_) {
        if (SDL_GetWindowID(mirror.window) == windowId) return hwnd;
    }
    return nullptr;
}

void SdlBackend::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

bool SdlBackend::WaitForEvents(DWORD timeoutMs) {
    SDL_Event event;
    const int timeout = static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
    if (!(timeout == 0 ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, timeout))) {
        return false;
    }
    Handle(event);
    PumpEvents();
    return true;
}

void SdlBackend::Wake() {
    // SDL's event queue may be pushed to from any thread.
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

}  // namespace platform::display

CORVANE_DISPLAY_DRIVER(platform::display::MakeSdl)

// The SDL2 backend: start-up, the mirror of the top-level windows and their pixels.
#include <platform/display/sdl/internal/sdl_backend.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <platform/gdi/objects/colour.h>
#include <platform/gdi/objects/screen.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/internal/window_state.h>

namespace platform::display {
namespace {

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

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

// Copies the screen's pixels under `rect` into the window's surface; what lies off the screen
// stays black.
void CopyScreen(SDL_Window* window, const RECT& rect, const ScreenSurface& screen) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (const Uint32 format = DirectFormat(screen)) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            screen.pixels, screen.width, screen.height, screen.bitsPerPixel, screen.pitch, format);
        if (!source) return;
        SDL_Rect from{rect.left, rect.top, Width(rect), Height(rect)};
        SDL_Rect to{0, 0, Width(rect), Height(rect)};
        SDL_BlitSurface(source, &from, target, &to);
        SDL_FreeSurface(source);
        return;
    }
    if (SDL_LockSurface(target) != 0) return;
    const int bytes = target->format->BytesPerPixel;
    for (int y = 0; y < std::min(Height(rect), target->h); ++y) {
        auto* row =
            static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch;
        for (int x = 0; x < std::min(Width(rect), target->w); ++x) {
            const COLORREF c = GetScreenPixel(rect.left + x, rect.top + y);
            if (c == CLR_INVALID) continue;
            const Uint32 pixel =
                SDL_MapRGB(target->format, GetRValue(c), GetGValue(c), GetBValue(c));
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * bytes, &pixel, bytes);
        }
    }
    SDL_UnlockSurface(target);
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Starts SDL's video on the desktop that the environment names. SDL would otherwise settle for
// its offscreen driver, which shows nothing; a driver forced with SDL_VIDEODRIVER is taken as
// it is.
bool StartVideo() {
    const bool forced = Set("SDL_VIDEODRIVER");
    if (!forced) {
        if (!Set("WAYLAND_DISPLAY") && !Set("DISPLAY")) return false;
        if (!Set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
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

[[maybe_unused]] const bool kRegistered = (RegisterBackend("sdl", MakeSdl), true);

}  // namespace

std::unique_ptr<Backend> SdlBackend::Create() {
    // The program keeps its own signal handling and screen saver; closing a window is the
    // window system's business, not a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!StartVideo()) return nullptr;
    // Centring and default positions then refer to the real desktop.
    SDL_DisplayMode mode{};
    const ScreenSurface screen = GetScreenSurface();
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0 &&
        (mode.w != screen.width || mode.h != screen.height)) {
        ResizeScreen(mode.w, mode.h);
    }
    return std::unique_ptr<Backend>(new SdlBackend);
}

SdlBackend::~SdlBackend() {
    for (auto& [hwnd, shown] : m_windows) SDL_DestroyWindow(shown.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Only SDL_Quit lets go of what SDL's start-up set up besides video (its D-Bus link).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlBackend::Show(Shown& shown, const RECT& rect, const std::wstring& title,
                      const ScreenSurface& screen) {
    if (!shown.window) {
        shown.window = SDL_CreateWindow(Utf8(title).c_str(), rect.left, rect.top, Width(rect),
                                        Height(rect), SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (!shown.window) return;
        shown.rect = rect;
        shown.title = title;
    }
    if (rect.left != shown.rect.left || rect.top != shown.rect.top) {
        SDL_SetWindowPosition(shown.window, rect.left, rect.top);
    }
    if (Width(rect) != Width(shown.rect) || Height(rect) != Height(shown.rect)) {
        SDL_SetWindowSize(shown.window, Width(rect), Height(rect));
    }
    if (title != shown.title) SDL_SetWindowTitle(shown.window, Utf8(title).c_str());
    shown.rect = rect;
    shown.title = title;
    if (!shown.visible) {
        SDL_ShowWindow(shown.window);
        shown.visible = true;
    }
    CopyScreen(shown.window, rect, screen);
    SDL_UpdateWindowSurface(shown.window);
}

void SdlBackend::Present(const ScreenSurface& screen) {
    std::vector<HWND> tops;
    {
        std::lock_guard lock(platform::user::Lock());
        tops = platform::user::TopLevelWindows();
    }
    std::unordered_map<HWND, Shown> kept;
    HWND topmost = nullptr;
    // Bottom up, so that windows shown in one pass stack as the window system has them.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const platform::user::Window* w = platform::user::Find(*it);
        if (!w) continue;
        const RECT rect = platform::user::ScreenRect(*w);
        Shown shown;
        if (auto found = m_windows.find(*it); found != m_windows.end()) {
            shown = found->second;
            m_windows.erase(found);
        }
        if ((w->style & WS_VISIBLE) && Width(rect) > 0 && Height(rect) > 0) {
            Show(shown, rect, w->text, screen);
            if (shown.window) topmost = *it;
        } else if (shown.visible) {
            SDL_HideWindow(shown.window);
            shown.visible = false;
        }
        if (shown.window) kept.emplace(*it, shown);
    }
    for (auto& [hwnd, gone] : m_windows) SDL_DestroyWindow(gone.window);
    m_windows = std::move(kept);
    if (topmost && topmost != m_topmost) SDL_RaiseWindow(m_windows[topmost].window);
    m_topmost = topmost;
}

HWND SdlBackend::WindowOf(unsigned windowId) const {
    for (const auto& [hwnd, shown] : m_windows) {
        if (SDL_GetWindowID(shown.window) == windowId) return hwnd;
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

}  // namespace platform::display

#pragma once
// The SDL2 display backend ("sdl"). Each visible top-level window of the window system is a
// borderless SDL window at the same screen rectangle, created, moved, resized, shown, hidden
// and destroyed as the top-level window is when the screen is presented, and showing the
// composed pixels of that rectangle. SDL's mouse and key events become injected input at
// screen coordinates, so the window system decides hit tests, capture, dragging and double
// clicks exactly as it does headless.
//
// Built as the module corvane-display/sdl.so and made through SelectBackend("sdl") or the
// default choice; its factory answers null when SDL's video cannot start. Each frame copies only
// the changed areas into the windows' surfaces and updates only those on the X server. Every
// call but Wake runs on the selecting thread. The SDL window handles belong to the backend and
// go with it.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <platform/base/types.h>
#include <platform/user/display/backend.h>

struct SDL_Window;
union SDL_Event;

namespace platform::display {

class SdlBackend final : public Backend {
public:
    static std::unique_ptr<Backend> Create();
    ~SdlBackend() override;

    const char* Name() const override { return "sdl"; }
    SIZE DesktopSize() const override;
    void Present(const Frame& frame) override;
    void PumpEvents() override;
    bool HasOwnInput() const override { return true; }
    bool WaitForEvents(DWORD timeoutMs) override;
    void Wake() override;

private:
    struct Mirror {
        SDL_Window* window = nullptr;
        RECT rect{};
        bool visible = false;
        std::wstring title;
    };

    explicit SdlBackend(std::uint32_t wakeEvent) : wakeEvent_(wakeEvent) {}
    void Show(Mirror& mirror, const ShownWindow& shown, const Frame& frame);
    // sdl_input.cpp
    void Handle(const SDL_Event& event);
    void NoteSystemEvent(const SDL_Event& event);
    POINT TakePointerOfEvent(unsigned windowId, int x, int y);
    HWND WindowOf(unsigned windowId) const;

    const std::uint32_t wakeEvent_;  // the event type Wake pushes
    std::unordered_map<HWND, Mirror> windows_;
    HWND topmost_ = nullptr;  // the top of the Z order as last presented
    // Where the X server had the pointer for the next mouse event: the desktop position that
    // its X event came with (SDL hands that over just before the mouse event it makes of it).
    POINT pointer_{0, 0};
    bool pointerKnown_ = false;
};

// The window system's virtual key for an SDL key code, 0 for keys it has no code for.
UINT VirtualKeyOfSdlKey(int sdlKey);
// Whether TranslateMessage already makes this character from the key's WM_KEYDOWN, so that
// SDL's text event for it must not add a second WM_CHAR.
bool CharComesFromKeyDown(wchar_t ch);

}  // namespace platform::display

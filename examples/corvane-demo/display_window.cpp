#include "display_window.h"

#include <cstdlib>
#include <cstring>

#include <platform/gdi/objects/dc.h>
#include <platform/gdi/raster/blit.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/module.h>
#include <platform/user/windows/styles.h>
#include <platform/user/windows/window.h>

namespace demo {
namespace {

constexpr wchar_t kClassName[] = L"CorvaneDemoTable";

bool HasDesktop() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

bool ChooseDisplay(const std::string& name, std::string& chosen, std::string& error) {
    namespace display = platform::display;
    // CORVANE_DISPLAY, when set, names the backend as --display does: a name that cannot start
    // is an error, not a quiet fall back to the in-memory screen.
    const char* fromEnvironment = std::getenv("CORVANE_DISPLAY");
    const bool environmentChose = fromEnvironment != nullptr && *fromEnvironment != '\0';
    const std::string wanted = name == "auto" && environmentChose ? fromEnvironment : name;
    if (wanted == "auto") {
        if (!(HasDesktop() && display::SelectBackend("sdl"))) display::SelectBackend("headless");
    } else if (!display::SelectBackend(wanted.c_str())) {
        error = "the display backend '" + wanted + "'" +
                (wanted == name ? "" : " (CORVANE_DISPLAY)") + " is not there or cannot start";
        return false;
    }
    chosen = display::CurrentBackend().Name();
    return true;
}

bool DisplayIsReal() {
    return std::strcmp(platform::display::CurrentBackend().Name(), "headless") != 0;
}

DisplayWindow::DisplayWindow(int width, int height) {
    const HINSTANCE module = platform::ProgramModule();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = module;
    wc.lpszClassName = kClassName;
    WNDCLASSEXW existing{};
    if (!GetClassInfoExW(module, kClassName, &existing) && RegisterClassExW(&wc) == 0) return;
    m_window = CreateWindowExW(0, kClassName, L"Corvane demo", WS_POPUP | WS_VISIBLE, 0, 0, width,
                               height, nullptr, nullptr, module, nullptr);
}

DisplayWindow::~DisplayWindow() {
    if (m_window != nullptr) DestroyWindow(m_window);
}

void DisplayWindow::CopyFrom(HDC source, int x, int y, int cx, int cy) {
    if (m_window == nullptr) return;
    const HDC dc = GetDC(m_window);
    BitBlt(dc, x, y, cx, cy, source, x, y, SRCCOPY);
    ReleaseDC(m_window, dc);
}

}  // namespace demo

#include "display_window.h"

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

}  // namespace

bool ChooseDisplay(const std::string& name, std::string& chosen, std::string& error) {
    if (!platform::display::SelectBackend(name.c_str())) {
        error = platform::display::BackendProblem();
        return false;
    }
    chosen = platform::display::CurrentBackend().Name();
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

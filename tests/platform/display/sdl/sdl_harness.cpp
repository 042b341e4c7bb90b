// The SDL display in the contract suite: a private Xvfb, what its root window shows (read back
// with Xlib), and real X input through xdotool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include <platform/user/windows/input.h>
#include <tests/platform/display/contract/driver_harness.h>

#include "x_session.h"

namespace display_contract {
namespace {

// The keysym names xdotool takes for the keys the suite presses.
std::string KeyName(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk == VK_RETURN) return "Return";
    if (vk == VK_ESCAPE) return "Escape";
    return std::string(1, static_cast<char>(vk));
}

class SdlHarness final : public DriverHarness {
public:
    ~SdlHarness() override {
        if (m_x) XCloseDisplay(m_x);
    }
    const char* Driver() const override { return "sdl"; }
    bool Start(std::string& why) override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!sdl_test::OnPath(tool)) {
                why = std::string(tool) + " is not installed: the SDL display is not tested";
                return false;
            }
        }
        m_server = sdl_test::XServer::Start(why);
        if (!m_server) return false;
        setenv("DISPLAY", m_server->Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        m_x = XOpenDisplay(m_server->Display().c_str());
        if (!m_x) why = "no connection to " + m_server->Display();
        return m_x != nullptr;
    }
    SIZE Desktop() const override { return SIZE{1024, 768}; }  // the Xvfb screen
    COLORREF ShownAt(int x, int y) override {
        XImage* image = XGetImage(m_x, DefaultRootWindow(m_x), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return CLR_INVALID;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        // The 24-bit TrueColor screen the server was started with.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    void Click(POINT at) override {
        sdl_test::RunTool(
            {"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }
    void Key(UINT virtualKey, POINT over) override {
        // Without a window manager the keyboard follows the pointer.
        sdl_test::RunTool({"xdotool", "mousemove", std::to_string(over.x), std::to_string(over.y),
                           "key", KeyName(virtualKey)});
    }

private:
    std::unique_ptr<sdl_test::XServer> m_server;
    Display* m_x = nullptr;
};

CORVANE_DRIVER_HARNESS("sdl", SdlHarness);

}  // namespace
}  // namespace display_contract

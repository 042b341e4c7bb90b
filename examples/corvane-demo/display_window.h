#pragma once
// The demo's window on the display: a borderless top-level window at the screen's top-left
// corner, the size of the table view, into which finished frames are copied. On the headless
// display it is part of the in-memory screen that Present composes and the Save calls write.
#include <string>

#include <platform/base/types.h>

namespace demo {

// Selects the backend for `name` ("auto": the one CORVANE_DISPLAY names, else "sdl" when a
// display is there and the backend exists, else "headless"; platform::display::SelectBackend).
// False, with `error` set, when the named one (by `name` or by CORVANE_DISPLAY) cannot start.
bool ChooseDisplay(const std::string& name, std::string& chosen, std::string& error);
// True when the chosen backend shows a real window (a person may be watching).
bool DisplayIsReal();

class DisplayWindow {
public:
    DisplayWindow(int width, int height);  // check Handle() for failure
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    HWND Handle() const { return m_window; }
    // Copies `source` at (x, y, cx, cy) into the window at the same place.
    void CopyFrom(HDC source, int x, int y, int cx, int cy);

private:
    HWND m_window = nullptr;
};

}  // namespace demo

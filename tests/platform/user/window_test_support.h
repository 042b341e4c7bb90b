#pragma once
// Shared by the window-system tests: a recording window class, a message pump, a builder of
// dialog templates in memory and a fixture that leaves no window, hook or clock behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <platform/user/dialogs/button.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/paint.h>
#include <platform/user/windows/timer.h>
#include <platform/user/windows/ui_clock.h>
#include <platform/user/windows/window.h>

namespace windowing_test {

struct Event {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the recording procedure saw, in order.
inline std::vector<Event>& Log() {
    static std::vector<Event> log;
    return log;
}

// A test's own answer to a message; nullopt: the default processing.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
inline Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Event{hwnd, msg, wParam, lParam});
    if (CurrentHandler()) {
        if (auto answer = CurrentHandler()(hwnd, msg, wParam, lParam)) return *answer;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline const wchar_t* RecordingClass(bool doubleClicks = false) {
    static const ATOM plain = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"TestRecording";
        return RegisterClassExW(&wc);
    }();
    static const ATOM dbl = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"TestRecordingDbl";
        return RegisterClassExW(&wc);
    }();
    (void)plain;
    (void)dbl;
    return doubleClicks ? L"TestRecordingDbl" : L"TestRecording";
}

// The messages of the log that are in `wanted`, in order.
inline std::vector<std::pair<HWND, UINT>> Filtered(const std::vector<UINT>& wanted) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Event& e : Log()) {
        for (UINT w : wanted) {
            if (e.message == w) out.emplace_back(e.hwnd, e.message);
        }
    }
    return out;
}

inline int Count(HWND hwnd, UINT message) {
    int n = 0;
    for (const Event& e : Log()) n += (e.hwnd == hwnd && e.message == message) ? 1 : 0;
    return n;
}

// Windows neither erase nor paint from here on: their surfaces hold only what the test draws.
inline void PaintNothing() {
    CurrentHandler() = [](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_ERASEBKGND) return 1;
        if (msg == WM_PAINT) {
            ValidateRect(h, nullptr);
            return 0;
        }
        return std::nullopt;
    };
}

// Dispatches everything the queue has now (paint and due timers included).
inline void Pump() {
    MSG msg;
    for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline HWND CreateTop(int x, int y, int w, int h, bool visible = true, bool dbl = false) {
    return CreateWindowExW(0, RecordingClass(dbl), L"top", WS_POPUP | (visible ? WS_VISIBLE : 0), x,
                           y, w, h, nullptr, nullptr, nullptr, nullptr);
}

inline HWND CreateChild(HWND parent, int id, int x, int y, int w, int h,
                        const wchar_t* cls = nullptr, DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, cls ? cls : RecordingClass(), L"child", WS_CHILD | style, x, y, w, h,
                           parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                           nullptr);
}

// Builds an extended dialog template (the layout of RT_DIALOG resources) in memory.
class DialogBuilder {
public:
    DialogBuilder(DWORD style, short x, short y, short cx, short cy,
                  const wchar_t* font = L"MS Sans Serif", WORD points = 8) {
        U16(1);
        U16(0xFFFF);
        U32(0);  // help id
        U32(0);  // extended style
        U32(style | (font ? DS_SETFONT : 0));
        countAt_ = bytes_.size();
        U16(0);
        I16(x), I16(y), I16(cx), I16(cy);
        U16(0);  // no menu
        U16(0);  // default class
        Text(L"");
        if (font) {
            U16(points);
            U16(400);
            bytes_.push_back(0);
            bytes_.push_back(1);
            Text(font);
        }
    }

    DialogBuilder& Button(WORD id, const wchar_t* text, DWORD style, short x, short y, short cx,
                          short cy) {
        Align();
        U32(0), U32(0), U32(style | WS_CHILD);
        I16(x), I16(y), I16(cx), I16(cy);
        U32(id);
        U16(0xFFFF), U16(0x0080);  // Button
        Text(text);
        U16(0);  // no creation data
        ++bytes_[countAt_];
        return *this;
    }

    const std::vector<BYTE>& Bytes() const { return bytes_; }

private:
    void U16(WORD v) {
        bytes_.push_back(static_cast<BYTE>(v));
        bytes_.push_back(static_cast<BYTE>(v >> 8));
    }
    void I16(short v) { U16(static_cast<WORD>(v)); }
    void U32(DWORD v) {
        U16(static_cast<WORD>(v));
        U16(static_cast<WORD>(v >> 16));
    }
    void Text(const wchar_t* s) {
        for (; *s; ++s) U16(static_cast<WORD>(*s));
        U16(0);
    }
    void Align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
    std::size_t countAt_ = 0;
};

// Every test starts on the test clock with an empty log and ends with its windows, hooks, focus
// and capture gone.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UseTestClock();
        Log().clear();
        CurrentHandler() = nullptr;
        SetDoubleClickTime(0);
    }
    void TearDown() override {
        platform::SetModalIdleHook(nullptr);
        CurrentHandler() = nullptr;
        ReleaseCapture();
        SetFocus(nullptr);
        while (HWND top = GetTopWindow(nullptr)) DestroyWindow(top);
        Pump();
        Log().clear();
        platform::UseRealClock();
    }
};

}  // namespace windowing_test

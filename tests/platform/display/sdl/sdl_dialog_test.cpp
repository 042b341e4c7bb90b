// A modal dialog on the SDL display under a private X server, driven by real X input: clicks
// and keys end it with the right result, a drag by its band moves the real window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <tests/platform/user/window_test_support.h>
#include "x_session.h"

#include <corvaneui/controls/CBaseMsgDlg.h>

namespace {

using Clock = std::chrono::steady_clock;
using sdl_test::RunTool;
using windowing_test::DialogBuilder;

constexpr INT_PTR kTimedOut = 99;
constexpr int kBand = 28;  // rows of the title band that drag the dialog

// A dialog like the library's message box: a borderless popup, centred, with OK and Cancel,
// dragged by its top rows; OK and Cancel end it as the class library's dialogs do.
INT_PTR BandDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    if (msg == WM_NCHITTEST) {
        RECT r{};
        GetWindowRect(dialog, &r);
        const int y = static_cast<SHORT>(HIWORD(lParam));
        if (y - r.top > kBand) return FALSE;
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, HTCAPTION);
        return TRUE;
    }
    return FALSE;
}

const std::vector<BYTE>& BandDialog() {
    static const DialogBuilder d = [] {
        DialogBuilder b(WS_POPUP | DS_CENTER, 0, 0, 186, 95);
        b.Button(IDOK, L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 14, 61, 50, 16);
        b.Button(IDCANCEL, L"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 87, 61, 50, 16);
        return b;
    }();
    return d.Bytes();
}

struct Geometry {
    bool found = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// This process's visible X window as the X server has it (there is one at a time here).
Geometry XWindowOfThisProcess() {
    std::string ids;
    Geometry g;
    if (RunTool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(getpid())}, &ids) !=
        0)
        return g;
    std::string id = ids.substr(0, ids.find('\n'));
    std::string shell;
    if (id.empty() || RunTool({"xdotool", "getwindowgeometry", "--shell", id}, &shell) != 0)
        return g;
    std::istringstream lines(shell);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    g.found = g.width > 0;
    return g;
}

bool Matches(const Geometry& g, const RECT& r) {
    return g.found && g.x == r.left && g.y == r.top && g.width == r.right - r.left &&
           g.height == r.bottom - r.top;
}

RECT RectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

POINT Centre(HWND hwnd) {
    const RECT r = RectOf(hwnd);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

INT_PTR ShowBandDialog() {
    const auto& bytes = BandDialog();
    return DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, BandDialogProc, 0);
}

// Shows a modal dialog and answers its result.
using ShowDialog = INT_PTR (*)();

// Runs the dialog modally on the SDL display. `step` is called from the idle hook, once the
// X window stands where the window system has the dialog, until it answers true (done); the
// loop waits on the display in between. Ends the dialog with kTimedOut after 15 s.
INT_PTR RunDialog(ShowDialog show, const std::function<bool(HWND)>& step) {
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    bool shown = false, done = false;
    platform::SetModalIdleHook([&](HWND dialog) {
        if (Clock::now() > deadline) {
            EndDialog(dialog, kTimedOut);
            return;
        }
        if (!shown) {
            platform::display::IdleStep(20);
            shown = Matches(XWindowOfThisProcess(), RectOf(dialog));
            return;
        }
        if (!done) done = step(dialog);
        platform::display::IdleStep(100);
    });
    const INT_PTR result = show();
    platform::SetModalIdleHook(nullptr);
    return result;
}

struct Subject {
    const char* name;
    ShowDialog show;
};

// Each test runs on a plain dialog of the window system and on the library's message box.
class SdlDisplayTest : public ::testing::TestWithParam<Subject> {
protected:
    static void SetUpTestSuite() {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!sdl_test::OnPath(tool)) {
                Skip() = std::string(tool) + " is not installed: the SDL display is not tested";
                return;
            }
        }
        Server() = sdl_test::XServer::Start(Skip());
        if (!Server()) return;
        setenv("DISPLAY", Server()->Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    static void TearDownTestSuite() {
        platform::display::SelectBackend("headless");
        Server().reset();
    }
    void SetUp() override {
        if (!Skip().empty()) GTEST_SKIP() << Skip();
        ASSERT_TRUE(platform::display::SelectBackend("sdl"));
        ASSERT_STREQ(platform::display::CurrentBackend().Name(), "sdl");
    }
    void TearDown() override { platform::SetModalIdleHook(nullptr); }

    static std::string& Skip() {
        static std::string why;
        return why;
    }
    static std::unique_ptr<sdl_test::XServer>& Server() {
        static std::unique_ptr<sdl_test::XServer> server;
        return server;
    }
};

struct InputCase {
    const char* name;
    // The xdotool arguments, given the dialog.
    std::function<std::vector<std::string>(HWND)> input;
    INT_PTR result;
};

std::vector<std::string> ClickAt(POINT pt) {
    return {"xdotool", "mousemove", std::to_string(pt.x), std::to_string(pt.y), "click", "1"};
}

std::vector<std::string> KeyOverPanel(HWND dialog, const char* key) {
    // The pointer over the panel gives the dialog the keyboard on a server without a window
    // manager (focus follows the pointer there).
    const RECT r = RectOf(dialog);
    return {"xdotool", "mousemove", std::to_string(r.left + 10), std::to_string(r.top + 40),
            "key",     key};
}

TEST_P(SdlDisplayTest, RealInputEndsTheDialogWithItsResult) {
    const InputCase cases[] = {
        {"click OK", [](HWND d) { return ClickAt(Centre(GetDlgItem(d, IDOK))); }, IDOK},
        {"click Cancel", [](HWND d) { return ClickAt(Centre(GetDlgItem(d, IDCANCEL))); }, IDCANCEL},
        {"Enter", [](HWND d) { return KeyOverPanel(d, "Return"); }, IDOK},
        {"Escape", [](HWND d) { return KeyOverPanel(d, "Escape"); }, IDCANCEL},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        int ran = -1;
        const INT_PTR result = RunDialog(GetParam().show, [&](HWND dialog) {
            if (const char* shot = std::getenv("CORVANE_SDL_SCREENSHOT");
                shot && *shot && sdl_test::OnPath("import")) {
                RunTool({"import", "-window", "root", shot});
            }
            ran = RunTool(c.input(dialog));
            return true;
        });
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(result, c.result);
    }
}

// xdotool arguments that press at `from`, move by `steps` and release, pausing before each move
// for the given milliseconds (0: no pause, the moves come in one burst).
std::vector<std::string> DragBy(POINT from, const std::vector<std::pair<POINT, int>>& steps) {
    std::vector<std::string> args{
        "xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"};
    POINT at = from;
    for (const auto& [by, pauseMs] : steps) {
        if (pauseMs > 0) {
            char seconds[16];
            std::snprintf(seconds, sizeof(seconds), "%.3f", pauseMs / 1000.0);
            args.insert(args.end(), {"sleep", seconds});
        }
        at = POINT{at.x + by.x, at.y + by.y};
        args.insert(args.end(), {"mousemove", std::to_string(at.x), std::to_string(at.y)});
    }
    args.insert(args.end(), {"sleep", "0.05", "mouseup", "1"});
    return args;
}

TEST_P(SdlDisplayTest, DraggingTheBandMovesTheRealWindow) {
    struct DragCase {
        const char* name;
        std::vector<std::pair<POINT, int>> steps;  // a move and the pause before it
    };
    const DragCase cases[] = {
        {"in one burst", {{{40, 27}, 0}, {{80, 53}, 0}}},
        // As a person drags: the loop goes idle and presents between the moves.
        {"with pauses", {{{10, 5}, 120}, {{10, 5}, 20}, {{10, 5}, 300}, {{90, 65}, 60}}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        POINT total{0, 0};
        for (const auto& step : c.steps)
            total = POINT{total.x + step.first.x, total.y + step.first.y};
        RECT before{}, after{};
        Geometry xAfter;
        std::thread drag;
        std::atomic<int> dragged{-1};
        Clock::time_point released{};
        const INT_PTR result = RunDialog(GetParam().show, [&](HWND dialog) {
            if (!drag.joinable()) {
                before = RectOf(dialog);
                const POINT from{before.left + 40, before.top + kBand / 2};
                // From another thread, so that the modal loop runs while the pointer moves.
                drag = std::thread(
                    [&dragged, args = DragBy(from, c.steps)] { dragged = RunTool(args); });
                return false;
            }
            if (dragged < 0) return false;
            if (released == Clock::time_point{}) released = Clock::now();
            after = RectOf(dialog);
            // The window system has it there and the X server agrees, or the events of the
            // drag have long been handled and it stays where it is.
            xAfter = XWindowOfThisProcess();
            const bool there = after.left == before.left + total.x &&
                               after.top == before.top + total.y && Matches(xAfter, after);
            if (!there && Clock::now() - released < std::chrono::seconds(2)) return false;
            EndDialog(dialog, there ? IDOK : IDCANCEL);
            return true;
        });
        if (drag.joinable()) drag.join();
        EXPECT_EQ(dragged, 0);
        EXPECT_EQ(result, IDOK) << "the dialog did not follow the drag";
        EXPECT_EQ(after.left - before.left, total.x);
        EXPECT_EQ(after.top - before.top, total.y);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_TRUE(Matches(xAfter, after));
    }
}

TEST_P(SdlDisplayTest, APostFromAnotherThreadWakesTheDialogsWaitOnTheDisplay) {
    // No idle hook: the modal loop sleeps in the display's wait, which only X events and the
    // backend's wake end.
    std::atomic<bool> nudged{false};
    std::thread poster([&] {
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (!XWindowOfThisProcess().found && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well into the wait
        PostMessageW(GetTopWindow(nullptr), WM_COMMAND, IDOK, 0);
        const auto patience = Clock::now() + std::chrono::seconds(5);
        while (GetTopWindow(nullptr) && Clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (HWND still = GetTopWindow(nullptr)) {
            // Not woken: an X event ends the wait, so that the suite goes on.
            nudged = true;
            const Geometry g = XWindowOfThisProcess();
            for (int step : {1, 2}) {  // two places: the pointer may stand on the first
                RunTool({"xdotool", "mousemove", std::to_string(g.x + step * g.width / 3),
                         std::to_string(g.y + g.height / 2)});
            }
            PostMessageW(still, WM_COMMAND, IDOK, 0);
        }
    });
    const INT_PTR result = GetParam().show();
    poster.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(nudged) << "the post did not wake the display's wait";
}

INT_PTR ShowGameMsg() {
    return GameMsg(CString(L"欢迎来到游戏大厅"), nullptr);
}

const Subject kSubjects[] = {
    {"PlainDialog", ShowBandDialog},
    {"GameMsg", ShowGameMsg},
};
INSTANTIATE_TEST_SUITE_P(Dialogs, SdlDisplayTest, ::testing::ValuesIn(kSubjects),
                         [](const auto& info) { return std::string(info.param.name); });

// A program's --display auto on a desktop, with no CORVANE_DISPLAY: the real display.
TEST_P(SdlDisplayTest, AutoTakesTheRealDisplayOnADesktop) {
    const char* wanted = std::getenv("CORVANE_DISPLAY");
    const bool had = wanted != nullptr;
    const std::string saved = had ? wanted : "";
    unsetenv("CORVANE_DISPLAY");
    ASSERT_TRUE(platform::display::SelectBackend("headless"));
    EXPECT_TRUE(platform::display::SelectBackend("auto"));
    EXPECT_STREQ(platform::display::CurrentBackend().Name(), "sdl");
    if (had) setenv("CORVANE_DISPLAY", saved.c_str(), 1);
}

TEST(SdlDisplayStart, AnUnreachableDisplayLeavesTheCurrentBackend) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    ASSERT_TRUE(platform::display::SelectBackend("headless"));
    setenv("DISPLAY", ":65000", 1);  // no server there
    EXPECT_FALSE(platform::display::SelectBackend("sdl"));
    EXPECT_STREQ(platform::display::CurrentBackend().Name(), "headless");
    if (old) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace

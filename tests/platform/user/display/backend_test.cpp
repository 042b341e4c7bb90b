// What the window system asks of a display backend, seen through a scripted one: the windows it
// presents, the desktop it sizes the screen to, and the waits of modal loops.
#include <tests/platform/user/window_test_support.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <platform/user/display/backend.h>

namespace windowing_test {
namespace {

// The scripted backend's behaviour and what it saw. Static, since a factory takes no state.
struct Script {
    bool ownInput = false;
    SIZE desktop{0, 0};
    // Called for each WaitForEvents with its time-out; answers what WaitForEvents answers.
    std::function<bool(DWORD)> onWait;
    std::vector<DWORD> waits;
    std::vector<platform::display::ShownWindow> presented;
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
};

Script& S() {
    static Script script;
    return script;
}

class ScriptedBackend final : public platform::display::Backend {
public:
    const char* Name() const override { return "scripted"; }
    SIZE DesktopSize() const override { return S().desktop; }
    void Present(const platform::display::Frame& frame) override { S().presented = frame.windows; }
    bool HasOwnInput() const override { return S().ownInput; }
    bool WaitForEvents(DWORD timeoutMs) override {
        S().waits.push_back(timeoutMs);
        return S().onWait ? S().onWait(timeoutMs) : false;
    }
    void Wake() override {
        {
            std::lock_guard lock(S().mutex);
            ++S().wakes;
        }
        S().woken.notify_all();
    }
};

constexpr INT_PTR kTimerFired = 42;

INT_PTR TimedDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            SetTimer(dialog, 1, 250, nullptr);
            return TRUE;
        case WM_TIMER:
            EndDialog(dialog, kTimerFired);
            return TRUE;
        case WM_COMMAND:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR RunTimedDialog() {
    const DialogBuilder builder(WS_POPUP | WS_VISIBLE, 10, 10, 100, 60);
    const auto& bytes = builder.Bytes();
    return DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, TimedDialogProc, 0);
}

class BackendTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        platform::display::RegisterBackend("scripted", []() {
            return std::unique_ptr<platform::display::Backend>(new ScriptedBackend);
        });
    }
    void SetUp() override {
        WindowTest::SetUp();
        S().ownInput = true;
        S().desktop = SIZE{0, 0};
        S().onWait = nullptr;
        S().waits.clear();
        S().presented.clear();
        S().wakes = 0;
        ASSERT_TRUE(platform::display::SelectBackend("scripted"));
    }
    void TearDown() override {
        platform::display::SelectBackend("headless");
        platform::display::SetScreenSize(1024, 768);
        WindowTest::TearDown();
    }
};

TEST_F(BackendTest, PresentHandsOverTheTopLevelWindowsBottomUp) {
    HWND below = CreateTop(10, 20, 100, 50);
    SetWindowTextW(below, L"below");
    HWND hidden = CreateTop(0, 0, 30, 30, false);
    HWND above = CreateTop(40, 40, 60, 60);
    platform::display::Present();

    const auto& shown = S().presented;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].hwnd, below);
    EXPECT_EQ(shown[1].hwnd, hidden);
    EXPECT_EQ(shown[2].hwnd, above);
    EXPECT_EQ(shown[0].title, L"below");
    EXPECT_EQ(shown[0].rect.left, 10);
    EXPECT_EQ(shown[0].rect.bottom, 70);
    EXPECT_TRUE(shown[0].visible);
    EXPECT_FALSE(shown[1].visible);
}

TEST_F(BackendTest, ABackendWithADesktopSizesTheScreen) {
    S().desktop = SIZE{800, 600};
    ASSERT_TRUE(platform::display::SelectBackend("scripted"));
    const SIZE screen = platform::display::ScreenSize();
    EXPECT_EQ(screen.cx, 800);
    EXPECT_EQ(screen.cy, 600);
}

TEST_F(BackendTest, AModalLoopSleepsOnTheBackendUntilItsNextTimer) {
    // Nothing comes from the backend; each wait lets the clock run to its end.
    S().onWait = [](DWORD timeout) {
        platform::AdvanceClockForTesting(timeout);
        return false;
    };
    EXPECT_EQ(RunTimedDialog(), kTimerFired);
    ASSERT_FALSE(S().waits.empty());
    EXPECT_EQ(S().waits.front(), 250u);  // one wait up to the timer, not a polling slice
}

TEST_F(BackendTest, InputFromTheBackendReachesTheModalLoop) {
    S().onWait = [](DWORD) {
        platform::display::InjectKey(VK_ESCAPE);
        return true;
    };
    EXPECT_EQ(RunTimedDialog(), IDCANCEL);
    EXPECT_EQ(S().waits.size(), 1u);
}

TEST_F(BackendTest, APostFromAnotherThreadWakesTheBackendsWait) {
    std::thread poster;
    bool woken = false;
    S().onWait = [&](DWORD) {
        HWND dialog = GetActiveWindow();
        if (!poster.joinable()) {
            poster = std::thread([dialog] { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
        }
        std::unique_lock lock(S().mutex);
        woken = S().woken.wait_for(lock, std::chrono::seconds(10), [] { return S().wakes > 0; });
        if (!woken) PostMessageW(dialog, WM_COMMAND, IDABORT, 0);  // never hang the suite
        return true;
    };
    const INT_PTR result = RunTimedDialog();
    poster.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(result, IDOK);
}

TEST_F(BackendTest, ModalLoopsCanBeAnsweredWithInputOrAHook) {
    EXPECT_TRUE(platform::ModalLoopsCanBeAnswered());
    ASSERT_TRUE(platform::display::SelectBackend("headless"));
    EXPECT_FALSE(platform::ModalLoopsCanBeAnswered());
    platform::SetModalIdleHook([](HWND) {});
    EXPECT_TRUE(platform::ModalLoopsCanBeAnswered());
}

}  // namespace
}  // namespace windowing_test

// CWnd's temporary wrappers: windows that had one are destroyed and others wrapped again, as a
// game opening and closing dialogs and buttons over a session does.
#include <tests/platform/user/window_test_support.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <platform/afx/afx_wnd.h>

namespace windowing_test {
namespace {

// Ends the process with a message when the test body outlives its limit, so that a deadlock
// fails the test at once rather than at the suite's time-out.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "still running after %llds: a wrapper call hangs\n",
                               static_cast<long long>(limit.count()));
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

using TemporaryWrapperTest = WindowTest;

// Every public call that answers a temporary wrapper, on windows that come and go: each round
// wraps new windows after the previous round's wrapped ones were destroyed.
TEST_F(TemporaryWrapperTest, WindowsDestroyedAndWrappedAgain) {
    Watchdog watchdog(std::chrono::seconds(20));
    constexpr int kRounds = 40;
    constexpr int kChildren = 8;
    for (int round = 0; round < kRounds; ++round) {
        HWND top = CreateTop(0, 0, 200, 200);
        ASSERT_NE(top, nullptr);
        HWND children[kChildren];
        for (int i = 0; i < kChildren; ++i) {
            children[i] = CreateChild(top, 100 + i, i * 20, 0, 20, 20);
            ASSERT_NE(children[i], nullptr);
        }
        CWnd* parent = CWnd::FromHandle(top);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->m_hWnd, top);
        for (int i = 0; i < kChildren; ++i) {
            CWnd* child = parent->GetDlgItem(100 + i);
            ASSERT_NE(child, nullptr) << "round " << round << " child " << i;
            EXPECT_EQ(child->m_hWnd, children[i]);
            EXPECT_EQ(child, CWnd::FromHandle(children[i]));
            ASSERT_NE(child->GetParent(), nullptr);
            EXPECT_EQ(child->GetParent()->m_hWnd, top);

            child->SetFocus();
            ASSERT_NE(CWnd::GetFocus(), nullptr);
            EXPECT_EQ(CWnd::GetFocus()->m_hWnd, children[i]);
            CWnd* previousCapture = child->SetCapture();
            if (i > 0) {
                ASSERT_NE(previousCapture, nullptr);
                EXPECT_EQ(previousCapture->m_hWnd, children[i - 1]);
            }
            ASSERT_NE(CWnd::GetCapture(), nullptr);
            EXPECT_EQ(CWnd::GetCapture()->m_hWnd, children[i]);
        }
        // Half the children go first, on their own, while their wrappers are still kept.
        for (int i = 0; i < kChildren; i += 2) DestroyWindow(children[i]);
        EXPECT_EQ(parent->GetDlgItem(100), nullptr);
        ASSERT_NE(parent->GetDlgItem(101), nullptr);
        EXPECT_EQ(parent->GetDlgItem(101)->m_hWnd, children[1]);
        DestroyWindow(top);
        EXPECT_EQ(CWnd::FromHandle(top), nullptr);
        EXPECT_EQ(CWnd::GetFocus(), nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        Pump();
    }
}

// A window with an object of its own is answered that object, never a temporary wrapper, and
// dropping wrappers of other windows leaves it bound.
TEST_F(TemporaryWrapperTest, PermanentObjectOutlivesDroppedWrappers) {
    Watchdog watchdog(std::chrono::seconds(20));
    HWND top = CreateTop(0, 0, 100, 100);
    CWnd owner;
    ASSERT_TRUE(owner.Attach(top));
    for (int round = 0; round < 10; ++round) {
        HWND child = CreateChild(top, 7, 0, 0, 10, 10);
        CWnd* wrapped = owner.GetDlgItem(7);
        ASSERT_NE(wrapped, nullptr);
        EXPECT_EQ(wrapped->GetParent(), &owner);
        DestroyWindow(child);
        EXPECT_EQ(CWnd::FromHandle(top), &owner);
    }
    EXPECT_EQ(owner.Detach(), top);
}

}  // namespace
}  // namespace windowing_test

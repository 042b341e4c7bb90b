// A game that ticks from a window timer keeps its peer session under a modal box. GameMsg,
// MessageBoxW and a dialog run message loops of their own, which dispatch the WM_TIMER of the
// game's window, so the game goes on ticking and receiving: its peer does not drop it after the
// 10 s of silence it allows, and the cards sent both ways while the box is up arrive.
//
// The game is one client (A) on this thread; the other player (B) ticks from the modal loop's
// idle hook, on the same clock but not through the loop's messages, as another program would.
// Both use the real Network component and the reference server over loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>
#include <corvaneui/controls/CBaseMsgDlg.h>
#include <platform/afx/afx_wnd.h>
#include <platform/kernel/message_box.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/timer.h>
#include <platform/user/windows/ui_clock.h>
#include <platform/user/windows/window.h>
#include <tests/platform/user/window_test_support.h>
#include <tools/refserver/testing/refserver_process.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr DWORD kGameId = 1001, kOtherId = 1002;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 50;         // the game's timer
constexpr DWORD kHeldMs = 15000;     // how long the box stays up: past the 10 s peer time-out
constexpr DWORD kCardsAtMs = 12000;  // when each side sends a card, after a drop would have been
constexpr DWORD kDriverStepMs = 20;  // the other player's step, from the idle hook
constexpr int kDatagramsPerPoll = 32;

class Player : public CCorvaneP2P {
public:
    std::vector<std::string> events;    // "open 1002", "close 1002"
    std::vector<std::string> received;  // the data, as text
    DWORD lastPoll = 0;                 // UI clock time of the previous Poll

    void OnP2PSessionOpen(DWORD id) override { events.push_back("open " + std::to_string(id)); }
    void OnP2PSessionClose(DWORD id) override { events.push_back("close " + std::to_string(id)); }

    // The tick with the time since the previous one, then what waits.
    void Poll(DWORD now) {
        Tick(now - lastPoll);
        lastPoll = now;
        SCorvaneUdpPacket packet{};
        for (int i = 0; i < kDatagramsPerPoll; ++i) {
            if (Receive(&packet) != 1) continue;
            received.emplace_back(static_cast<const char*>(packet.pData), packet.dwLength);
        }
    }
    bool Knows(DWORD id) const { return m_Peers.count(id) != 0; }
    bool SendText(DWORD id, const std::string& text) {
        return Send(id, text.data(), static_cast<DWORD>(text.size())) == 1;
    }
};

// The game: its peers tick from its window's timer, with the time the message carries.
struct Game {
    Player peers;
    bool boxUp = false;
    DWORD boxOpenedAt = 0;
    bool cardSent = false;
    int ticksUnderTheBox = 0;

    void OnTimer() {
        const DWORD now = static_cast<DWORD>(GetMessageTime());
        peers.Poll(now);
        if (!boxUp) return;
        ++ticksUnderTheBox;
        if (!cardSent && now - boxOpenedAt >= kCardsAtMs)
            cardSent = peers.SendText(kOtherId, "card from the game");
    }
};

LRESULT GameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* game = reinterpret_cast<Game*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_TIMER && wParam == kTickTimer && game) {
        game->OnTimer();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* GameWindowClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = GameWindowProc;
        wc.lpszClassName = L"TickingGame";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return L"TickingGame";
}

INT_PTR PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

enum class Box { kGameMsg, kMessageBox, kDialog };

class ModalTicks : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server = refserver_test::RefServer::Start(refserver_test::RefServer::Mode::kInProcess, {},
                                                  &error);
        ASSERT_TRUE(server) << error;
        ASSERT_EQ(game.peers.Create(L"127.0.0.1", server->UdpPort(), kGameId), 1);
        ASSERT_EQ(other.Create(L"127.0.0.1", server->UdpPort(), kOtherId), 1);
        for (DWORD id : {kGameId, kOtherId}) {
            ASSERT_TRUE(server->WaitForLine("register peer=" + std::to_string(id)));
        }
        // The game asks for the other player; the server introduces them to each other.
        EXPECT_FALSE(game.peers.SendText(kOtherId, "unknown yet"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!game.peers.Knows(kOtherId) || !other.Knows(kGameId)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never introduced";
            game.peers.Poll(game.peers.lastPoll);  // receive only: no tick time passes
            other.Poll(other.lastPoll);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void TearDown() override {
        platform::SetModalIdleHook(nullptr);
        if (window) DestroyWindow(window);
        game.peers.Destroy();
        other.Destroy();
        platform::UseRealClock();
    }

    // Shows the box over the game's window and keeps it up for kHeldMs of the UI clock, which
    // the idle hook advances in steps (or lets pass, on the real clock); answers the box's
    // result.
    INT_PTR HoldBox(Box box, bool testClock, bool tickFromTimer = true) {
        window = CreateWindowExW(0, GameWindowClass(), L"game", WS_POPUP | WS_VISIBLE, 0, 0, 320,
                                 240, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&game));
        game.peers.lastPoll = other.lastPoll = platform::UiClockNow();
        if (tickFromTimer) {
            EXPECT_NE(SetTimer(window, kTickTimer, kTickMs, nullptr), 0u);
        }

        game.boxOpenedAt = platform::UiClockNow();
        game.boxUp = true;
        platform::SetModalIdleHook([this, testClock](HWND dialog) {
            if (testClock) {
                platform::AdvanceClockForTesting(kDriverStepMs);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(kDriverStepMs));
            }
            const DWORD now = platform::UiClockNow();
            other.Poll(now);
            if (!otherCardSent && now - game.boxOpenedAt >= kCardsAtMs)
                otherCardSent = other.SendText(kGameId, "card from the other player");
            if (now - game.boxOpenedAt >= kHeldMs) EndDialog(dialog, IDOK);
        });
        INT_PTR result = -1;
        switch (box) {
            case Box::kGameMsg:
                result = GameMsg(L"对方出牌了", CWnd::FromHandle(window));
                break;
            case Box::kMessageBox:
                result = MessageBoxW(window, L"对方出牌了", L"提示", MB_OK);
                break;
            case Box::kDialog: {
                const std::vector<BYTE> bytes =
                    windowing_test::DialogBuilder(WS_POPUP | WS_VISIBLE, 0, 0, 120, 60)
                        .Button(IDOK, L"确定", WS_VISIBLE | BS_DEFPUSHBUTTON, 35, 30, 50, 14)
                        .Bytes();
                result = DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(), window,
                                            &PlainDialogProc, 0);
                break;
            }
        }
        game.boxUp = false;
        platform::SetModalIdleHook(nullptr);
        KillTimer(window, kTickTimer);
        return result;
    }

    // Both sides still in session, and each has the other's card.
    void ExpectSessionLivedOn() {
        EXPECT_GE(game.ticksUnderTheBox, static_cast<int>(kHeldMs / kTickMs / 2));
        EXPECT_THAT(game.peers.events, ElementsAre("open 1002"));
        EXPECT_THAT(other.events, ElementsAre("open 1001"));
        EXPECT_TRUE(game.peers.Knows(kOtherId));
        EXPECT_TRUE(other.Knows(kGameId));
        EXPECT_TRUE(game.cardSent);
        EXPECT_TRUE(otherCardSent);
        EXPECT_THAT(game.peers.received, Contains("card from the other player"));
        EXPECT_THAT(other.received, Contains("card from the game"));
    }

    std::unique_ptr<refserver_test::RefServer> server;
    Game game;
    Player other;
    bool otherCardSent = false;
    HWND window = nullptr;
};

TEST_F(ModalTicks, GameMsgKeepsTheGameTicking) {
    platform::UseTestClock();
    EXPECT_EQ(HoldBox(Box::kGameMsg, true), 1);
    ExpectSessionLivedOn();
}

TEST_F(ModalTicks, MessageBoxKeepsTheGameTicking) {
    platform::UseTestClock();
    EXPECT_EQ(HoldBox(Box::kMessageBox, true), IDOK);
    ExpectSessionLivedOn();
}

TEST_F(ModalTicks, ADialogKeepsTheGameTicking) {
    platform::UseTestClock();
    EXPECT_EQ(HoldBox(Box::kDialog, true), IDOK);
    ExpectSessionLivedOn();
}

// What the guide warns of: a game that ticks from its own PeekMessage loop does not tick while
// a box runs its loop instead, and its peer drops it.
TEST_F(ModalTicks, AGameTickingFromItsOwnLoopFallsSilentUnderABox) {
    platform::UseTestClock();
    EXPECT_EQ(HoldBox(Box::kGameMsg, true, false), 1);
    EXPECT_EQ(game.ticksUnderTheBox, 0);
    EXPECT_THAT(other.events, Contains("close 1001"));
    EXPECT_FALSE(game.cardSent);
}

// The same box as a player leaves it: 15 s of the real clock (this test takes that long).
TEST_F(ModalTicks, GameMsgHeld15SecondsOnTheRealClockKeepsTheGameTicking) {
    EXPECT_EQ(HoldBox(Box::kGameMsg, false), 1);
    ExpectSessionLivedOn();
}

}  // namespace

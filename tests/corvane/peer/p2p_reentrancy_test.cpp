// Hooks that call back into the object while Tick or Receive is running.
#include "p2p_fixture.h"

namespace peer_test {
namespace {

using ReentrancyTest = P2PTest;

TEST_F(ReentrancyTest, DestroyFromACloseHookEndsThePass) {
    for (DWORD id : {1u, 2u, 3u}) Introduce(id);
    p2p.onClose = [&](DWORD) { p2p.Destroy(); };
    for (int i = 0; i < 11; ++i) p2p.Tick(1000);

    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 1", "open 2", "open 3", "close 1"}));
    EXPECT_TRUE(p2p.Peers().empty());
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

TEST_F(ReentrancyTest, CreateFromACloseHookStartsAfreshAndEndsThePass) {
    for (DWORD id : {1u, 2u}) Introduce(id);
    p2p.onClose = [&](DWORD id) {
        ASSERT_EQ(p2p.Create(kServer, kServerPort, 99), 1);
        // The new object hears of the same id at once; the old pass must not remove it.
        fake::LastSocket()->Push(kServer, kServerPort,
                                 Introduction(id, PeerAddress(id), PeerPort(id)));
        SCorvaneUdpPacket packet{};
        p2p.Receive(&packet);
    };
    for (int i = 0; i < 12; ++i) p2p.Tick(1000);  // the 12th is the new object's first tick

    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 1", "open 2", "close 1", "open 1"}));
    ASSERT_EQ(p2p.Peers().size(), 1u);
    EXPECT_EQ(p2p.Peer(1)->dwIdleTime, 1000u);
    EXPECT_EQ(p2p.TickCount(), 1u);
    EXPECT_EQ(fake::Net().LiveObjects(), 2);
    EXPECT_EQ(Sends().back().bytes, KeepAlive(99));  // the new object's answer, no burst after
}

TEST_F(ReentrancyTest, CloseHookMaySendToTheClosingPeerAndItIsRemovedAfter) {
    Introduce(4);
    Introduce(8);
    int sent = -1;
    p2p.onClose = [&](DWORD id) {
        const Bytes bye{7, 7};
        if (id == 4) sent = p2p.Send(4, bye.data(), 2);
    };
    for (int i = 0; i < 11; ++i) p2p.Tick(1000);

    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(p2p.Peers().empty());
    EXPECT_EQ(p2p.events.back(), "close 8");
}

TEST_F(ReentrancyTest, CloseHookThatHearsFromThePeerStillClosesIt) {
    Introduce(4);
    for (int i = 0; i < 10; ++i) p2p.Tick(1000);
    Push(PeerAddress(4), PeerPort(4), KeepAlive(4));
    Push(kServer, kServerPort, Introduction(6, PeerAddress(6), PeerPort(6)));
    p2p.onClose = [&](DWORD) {
        SCorvaneUdpPacket packet{};
        p2p.Receive(&packet);  // refreshes 4
        p2p.Receive(&packet);  // adds 6 behind the pass
    };
    p2p.Tick(1000);

    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 4", "close 4", "open 6"}));
    EXPECT_EQ(p2p.Peer(4), nullptr);
    ASSERT_NE(p2p.Peer(6), nullptr);
}

TEST_F(ReentrancyTest, TickFromACloseHookDoesNothing) {
    Introduce(1);
    Introduce(2);
    p2p.onClose = [&](DWORD) { p2p.Tick(1000); };
    for (int i = 0; i < 11; ++i) p2p.Tick(1000);

    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 1", "open 2", "close 1", "close 2"}));
    EXPECT_EQ(p2p.TickCount(), 11u);
}

TEST_F(ReentrancyTest, OpenHookMaySendToTheNewPeer) {
    int sent = -1;
    p2p.onOpen = [&](DWORD id) {
        const Bytes hello{1, 2, 3};
        sent = p2p.Send(id, hello.data(), 3);
    };
    Introduce(3);
    EXPECT_EQ(sent, 1);
    ASSERT_EQ(Sends().size(), 2u);
    EXPECT_EQ(Sends()[0].bytes, KeepAlive(kOwnId));
    EXPECT_EQ(Sends()[1].bytes, (Bytes{1, 2, 3}));
}

TEST_F(ReentrancyTest, DestroyFromAnOpenHookLeavesNothing) {
    p2p.onOpen = [&](DWORD) { p2p.Destroy(); };
    Introduce(3);
    EXPECT_TRUE(p2p.Peers().empty());
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

}  // namespace
}  // namespace peer_test

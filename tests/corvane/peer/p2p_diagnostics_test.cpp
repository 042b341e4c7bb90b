// The peer table's counters: datagrams each way, what the filters drop, peers introduced and
// timed out, and the round trip of an introduction asked for.
#include <chrono>
#include <thread>

#include "p2p_fixture.h"

namespace peer_test {
namespace {

using DiagnosticsTest = P2PTest;

TEST_F(DiagnosticsTest, CountersCountWhatPassesWhatIsDroppedAndTheSessions) {
    const SCorvaneCounters atStart = p2p.GetCounters();
    EXPECT_EQ(atStart.qwDatagramsSent, 1u) << "the register of Create";
    EXPECT_EQ(atStart.qwDatagramBytesSent, 6u);

    Introduce(5);                                       // taken; a keep-alive answers it
    Push(PeerAddress(5), PeerPort(5), KeepAlive(5));    // taken
    Push(PeerAddress(5), PeerPort(5), Bytes{1, 2, 3});  // data of the peer
    Push(L"10.0.0.66", PeerPort(5), Bytes{1, 2, 3});    // data from no peer
    Push(L"10.0.0.66", PeerPort(5), KeepAlive(5));      // not from its address
    Push(PeerAddress(5), PeerPort(5), KeepAlive(77));   // no such peer
    Push(L"10.0.0.66", kServerPort, Introduction(6, L"10.0.1.6", 9006));  // not the server
    Push(kServer, kServerPort, Introduction(kOwnId, L"10.0.1.6", 9006));  // its own id
    Bytes tooShort = Introduction(6, L"10.0.1.6", 9006);
    tooShort.resize(75);
    Push(kServer, kServerPort, tooShort);
    Push(kServer, kServerPort, Relayed(77, KeepAlive(77)));  // relayed for no peer
    for (int i = 0; i < 9; ++i) {
        SCorvaneUdpPacket packet{};
        p2p.Receive(&packet);
    }
    ASSERT_EQ(fake::LastSocket()->Pending(), 0u);
    const BYTE data[4] = {1, 2, 3, 4};
    EXPECT_EQ(p2p.Send(5, data, sizeof data), 1);
    for (int i = 0; i < 4; ++i) p2p.Tick(3000);  // four bursts; 5 times out on the fourth

    const SCorvaneCounters c = p2p.GetCounters();
    EXPECT_EQ(c.qwDatagramsReceived, 10u);
    EXPECT_EQ(c.qwDatagramBytesReceived, 76u + 6 + 3 + 3 + 6 + 6 + 76 + 76 + 75 + 12);
    EXPECT_EQ(c.qwDatagramsDropped, 7u);
    // The register, the introduction's keep-alive, the data, four registers and three
    // keep-alives to the peer (none to it once it is gone).
    EXPECT_EQ(c.qwDatagramsSent, 1u + 1 + 1 + 4 + 3);
    EXPECT_EQ(c.qwDatagramBytesSent, 6u + 6 + 4 + 4 * 6 + 3 * 6);
    EXPECT_EQ(c.dwPeersIntroduced, 1u);
    EXPECT_EQ(c.dwPeersTimedOut, 1u);
    EXPECT_EQ(c.qwMessagesSent + c.qwMessagesReceived, 0u);
}

// From the first request for an id to its introduction: a repeated request does not restart
// the measure, and an introduction of another id does not end it.
TEST_F(DiagnosticsTest, TheRoundTripRunsFromTheFirstRequestToItsIntroduction) {
    const BYTE data[1] = {1};
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(p2p.Send(5, data, 1), 0);
    Introduce(6);
    EXPECT_EQ(p2p.GetCounters().dwLastRoundTripUs, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(p2p.Send(5, data, 1), 0);
    Introduce(5);
    const auto most = std::chrono::steady_clock::now() - before;
    const DWORD us = p2p.GetCounters().dwLastRoundTripUs;
    EXPECT_GE(us, 20000u);
    EXPECT_LE(us, std::chrono::duration_cast<std::chrono::microseconds>(most).count());

    Introduce(5);  // again, with no request
    EXPECT_EQ(p2p.GetCounters().dwLastRoundTripUs, us);
}

}  // namespace
}  // namespace peer_test

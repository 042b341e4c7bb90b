// IUdpSocket: where datagrams go, how their senders read, and what is refused.
#include <netinet/in.h>

#include <tests/network/loopback_peer.h>

#include "conformance_fixture.h"

namespace conformance {
namespace {

class UdpConformance : public Conformance {};
CONFORMANCE_SUITE(UdpConformance);

struct Destination {
    const wchar_t* sendTo;
    int peerFamily;
    const wchar_t* senderText;  // how the peer must read as a sender
};

TEST_P(UdpConformance, DatagramsGoWhereTheyAreSentAndTheirSendersReadCanonically) {
    if (IsReal() && !nettest::HaveIPv6Loopback()) GTEST_SKIP() << "no ::1 on this machine";
    for (const Destination& d :
         {Destination{L"127.0.0.1", AF_INET, L"127.0.0.1"},
          Destination{L"localhost", AF_INET, L"127.0.0.1"},
          Destination{L"::ffff:127.0.0.1", AF_INET, L"127.0.0.1"},
          Destination{L"::1", AF_INET6, L"::1"},
          Destination{L"0:0:0:0:0:0:0:1", AF_INET6, L"::1"}}) {
        SCOPED_TRACE(std::string(d.sendTo, d.sendTo + std::wcslen(d.sendTo)));
        SocketPtr socket = NewSocket();
        ASSERT_TRUE(socket->Open(0));
        const int peer = driver->NewPeer(d.peerFamily);

        const Bytes out = Pattern(1200, 5);
        ASSERT_TRUE(socket->SendTo(d.sendTo, driver->PeerPort(peer), out.data(), out.size()));
        EXPECT_EQ(driver->PeerReceives(peer), out);

        ASSERT_TRUE(driver->PeerReplies(peer, {0, 1, 2, 3}));
        const auto back = ReceiveDatagram(*socket);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->sender, d.senderText);
        EXPECT_EQ(back->port, driver->PeerPort(peer));
        EXPECT_EQ(back->data, (Bytes{0, 1, 2, 3}));
    }
}

TEST_P(UdpConformance, EmptyDatagramsGoBothWays) {
    SocketPtr socket = NewSocket();
    ASSERT_TRUE(socket->Open(0));
    const int peer = driver->NewPeer(AF_INET);
    ASSERT_TRUE(socket->SendTo(L"127.0.0.1", driver->PeerPort(peer), nullptr, 0));
    EXPECT_EQ(driver->PeerReceives(peer), Bytes{});
    ASSERT_TRUE(driver->PeerReplies(peer, {}));
    const auto back = ReceiveDatagram(*socket);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data, Bytes{});
}

TEST_P(UdpConformance, TheLongestDatagramOfEachFamilyGoesAndOneByteMoreIsRefused) {
    if (IsReal() && !nettest::HaveIPv6Loopback()) GTEST_SKIP() << "no ::1 on this machine";
    SocketPtr socket = NewSocket();
    ASSERT_TRUE(socket->Open(0));
    const UINT v4 = driver->PeerPort(driver->NewPeer(AF_INET));
    const UINT v6 = driver->PeerPort(driver->NewPeer(AF_INET6));
    const Bytes bytes(65528);
    EXPECT_TRUE(socket->SendTo(L"127.0.0.1", v4, bytes.data(), 65507));
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", v4, bytes.data(), 65508));
    EXPECT_TRUE(socket->SendTo(L"::1", v6, bytes.data(), 65527));
    EXPECT_FALSE(socket->SendTo(L"::1", v6, bytes.data(), 65528));
}

TEST_P(UdpConformance, NothingWaitingAnswersFalseAtOnce) {
    SocketPtr socket = NewSocket();
    SUdpDatagram datagram{};
    EXPECT_FALSE(socket->ReceiveFrom(&datagram)) << "not open";
    ASSERT_TRUE(socket->Open(0));
    EXPECT_FALSE(socket->ReceiveFrom(&datagram));
    EXPECT_FALSE(socket->ReceiveFrom(nullptr));
}

TEST_P(UdpConformance, RefusesWhatItCannotOpenOrSendWithoutWaiting) {
    SocketPtr socket = NewSocket();
    const UINT port = driver->PeerPort(driver->NewPeer(AF_INET));
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", port, "x", 1)) << "not open";
    EXPECT_FALSE(socket->Open(65536));
    ASSERT_TRUE(socket->Open(0));
    EXPECT_FALSE(socket->Open(0)) << "already open";

    struct Bad {
        const wchar_t* address;
        UINT port;
    };
    for (const Bad& bad : {Bad{nullptr, port}, Bad{L"", port}, Bad{L"game.example", port},
                           Bad{L"127.1", port}, Bad{L"127.0.0.1", 0}, Bad{L"127.0.0.1", 70000}}) {
        EXPECT_FALSE(socket->SendTo(bad.address, bad.port, "x", 1))
            << (bad.address ? std::wstring(bad.address).size() : 0) << " port " << bad.port;
    }
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", port, nullptr, 1));
    const Bytes tooLong(70000);
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", port, tooLong.data(), tooLong.size()));
}

}  // namespace
}  // namespace conformance

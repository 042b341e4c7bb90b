// IUdpSocket: where datagrams go, how their senders read, and what is refused.
#include <netinet/in.h>

#include <chrono>
#include <thread>
#include <utility>

#include <network/udp_socket.h>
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
    for (const Destination& d : {Destination{L"127.0.0.1", AF_INET, L"127.0.0.1"},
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
    for (const Bad& bad :
         {Bad{nullptr, port}, Bad{L"", port}, Bad{L"bad name", port}, Bad{L"\x4E2D.test", port},
          Bad{L"127.0.0.1", 0}, Bad{L"127.0.0.1", 70000}}) {
        EXPECT_FALSE(socket->SendTo(bad.address, bad.port, "x", 1))
            << (bad.address ? std::wstring(bad.address).size() : 0) << " port " << bad.port;
    }
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", port, nullptr, 1));
    const Bytes tooLong(70000);
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", port, tooLong.data(), tooLong.size()));
}

// Waits, calling the socket's ReceiveFrom (which moves what waits for a name), until `done`.
template <typename Done>
bool Eventually(IUdpSocket& socket, Done done) {
    const auto end = std::chrono::steady_clock::now() + nettest::kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        SUdpDatagram ignored{};
        socket.ReceiveFrom(&ignored);
        std::this_thread::yield();
    }
    return true;
}

TEST_P(UdpConformance, ANamesDatagramsWaitForItsLookupAndThenGoInOrder) {
    driver->SetHost(L"game.test", {L"127.0.0.1"});
    driver->HoldLookup(L"game.test", true);
    SocketPtr socket = NewSocket();
    ASSERT_TRUE(socket->Open(0));
    const int peer = driver->NewPeer(AF_INET);
    ASSERT_TRUE(socket->SendTo(L"game.test", driver->PeerPort(peer), "1", 1));
    ASSERT_TRUE(socket->SendTo(L"Game.Test", driver->PeerPort(peer), "2", 1));
    wchar_t text[kUdpAddressUnits];
    EXPECT_FALSE(socket->LookupAddress(L"game.test", text, kUdpAddressUnits)) << "still held";

    // Released, the lookup ends by itself; what waited goes with the socket's next call.
    driver->HoldLookup(L"game.test", false);
    std::optional<Bytes> first;
    ASSERT_TRUE(Eventually(*socket, [&] {
        return (first = driver->PeerReceives(peer, std::chrono::milliseconds(1))).has_value();
    }));
    EXPECT_EQ(first, Bytes{'1'});
    EXPECT_EQ(driver->PeerReceives(peer), Bytes{'2'});
    ASSERT_TRUE(socket->LookupAddress(L"game.test", text, kUdpAddressUnits));
    EXPECT_STREQ(text, L"127.0.0.1");
    ASSERT_TRUE(socket->SendTo(L"game.test", driver->PeerPort(peer), "3", 1));
    EXPECT_EQ(driver->PeerReceives(peer), Bytes{'3'});
}

TEST_P(UdpConformance, OnlySoManyDatagramsWaitForNames) {
    driver->HoldLookup(L"slow.test", true);
    SocketPtr socket = NewSocket();
    ASSERT_TRUE(socket->Open(0));
    const Bytes big(60000);
    std::size_t bytes = 0;
    int taken = 0;
    while (taken < 1000 && socket->SendTo(L"slow.test", 7000, big.data(), big.size())) {
        ++taken;
        bytes += big.size();
    }
    EXPECT_LE(bytes, network::UdpSocket::kMaxWaitingBytes);
    EXPECT_GT(bytes + big.size(), network::UdpSocket::kMaxWaitingBytes) << "refused too early";
    int small = 0;
    while (small < 1000 && socket->SendTo(L"slow.test", 7000, "x", 1)) ++small;
    EXPECT_EQ(static_cast<std::size_t>(taken + small), network::UdpSocket::kMaxWaiting);
}

TEST_P(UdpConformance, ANameNotFoundLosesItsDatagramsAndIsThenRefused) {
    SocketPtr socket = NewSocket();
    ASSERT_TRUE(socket->Open(0));
    EXPECT_TRUE(socket->SendTo(L"nowhere.test", 7000, "x", 1)) << "not known yet: it waits";
    EXPECT_TRUE(
        Eventually(*socket, [&] { return !socket->SendTo(L"nowhere.test", 7000, "x", 1); }));
    wchar_t text[kUdpAddressUnits];
    EXPECT_FALSE(socket->LookupAddress(L"nowhere.test", text, kUdpAddressUnits));
    EXPECT_STREQ(text, L"");
}

TEST_P(UdpConformance, LookupAddressGivesNumericAddressesCanonicallyAndNeverMoreThanFits) {
    SocketPtr socket = NewSocket();
    wchar_t text[kUdpAddressUnits];
    EXPECT_FALSE(socket->LookupAddress(L"127.0.0.1", text, kUdpAddressUnits)) << "not open";
    ASSERT_TRUE(socket->Open(0));
    for (const auto& [given, canonical] :
         {std::pair{L"127.0.0.1", L"127.0.0.1"}, std::pair{L"::FFFF:127.0.0.1", L"127.0.0.1"},
          std::pair{L"0:0:0:0:0:0:0:1", L"::1"}, std::pair{L"2001:DB8::A", L"2001:db8::a"}}) {
        ASSERT_TRUE(socket->LookupAddress(given, text, kUdpAddressUnits));
        EXPECT_STREQ(text, canonical);
    }
    wchar_t small[5];
    EXPECT_FALSE(socket->LookupAddress(L"127.0.0.1", small, 5));
    EXPECT_STREQ(small, L"127.");
    EXPECT_FALSE(socket->LookupAddress(nullptr, text, kUdpAddressUnits));
    EXPECT_FALSE(socket->LookupAddress(L"127.0.0.1", nullptr, kUdpAddressUnits));
}

}  // namespace
}  // namespace conformance

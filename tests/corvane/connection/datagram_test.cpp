// Session datagrams: numbered sending and the receive filter.
#include "connection_fixture.h"

namespace connection_test {
namespace {

constexpr DWORD kId = 0x01020304;
constexpr WORD kTag = 0x0A0B;

Bytes Cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

TEST_F(ConnectionTest, SendUdpDataNumbersAndFramesEachDatagram) {
    ConnectWithSession(kId, kTag);
    link->SendUdpData("xyz", 3);
    link->SendUdpData(nullptr, 0);
    const auto& sends = fake::Net().udpSends;
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].address, kServer);
    EXPECT_EQ(sends[0].port, kServerPort);
    EXPECT_EQ(sends[0].bytes, (Bytes{1, 0, 0, 0, 4, 3, 2, 1, 0x0B, 0x0A, 'x', 'y', 'z'}));
    EXPECT_EQ(sends[1].bytes, (Bytes{2, 0, 0, 0, 4, 3, 2, 1, 0x0B, 0x0A}));
}

TEST_F(ConnectionTest, SendUdpDataLimitsAndPreconditions) {
    std::vector<std::uint8_t> payload(32758, 0x11);
    ConnectWithSession(kId, kTag);
    link->SendUdpData(payload.data(), 32758);
    EXPECT_TRUE(fake::Net().udpSends.empty()) << "one byte over the limit";
    link->SendUdpData(payload.data(), 32757);
    ASSERT_EQ(fake::Net().udpSends.size(), 1u);
    EXPECT_EQ(fake::Net().udpSends[0].bytes.size(), 32767u);
    EXPECT_EQ(link->SendSeq(), 1u);

    // A failed send still uses up its number.
    link->SendUdpData("a", 1);
    EXPECT_EQ(link->SendSeq(), 2u);

    // After ConnectToServer there is no session until new session info.
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);
    link->SendUdpData("a", 1);
    EXPECT_EQ(fake::Net().udpSends.size(), 2u);
    PushTcp(SessionInfo(kId + 1, kTag));
    link->CorvaneTick(1);
    link->SendUdpData("a", 1);
    ASSERT_EQ(fake::Net().udpSends.size(), 3u);
    EXPECT_EQ(fake::Net().udpSends[2].bytes[0], 1) << "session info restarts the numbering";

    // A connection the server closed sends nothing.
    fake::LastConnection()->Push(TCP_EVENT_CLOSED);
    link->CorvaneTick(1);
    link->SendUdpData("a", 1);
    EXPECT_EQ(fake::Net().udpSends.size(), 3u);
}

TEST_F(ConnectionTest, NothingIsSentBeforeAnySession) {
    Connect();
    link->SendUdpData("a", 1);
    EXPECT_TRUE(fake::Net().udpSends.empty());
}

// One datagram per tick through the filter: what reaches OnReceiveUdpData, tick by tick.
TEST_F(ConnectionTest, ReceiveFilter) {
    struct Arrival {
        Bytes bytes;
        std::wstring from = kServer;
        UINT port = kServerPort;
    };
    struct Case {
        const char* name;
        bool session;  // kId/kTag given, else none yet (id 0, tag 0x7FFF)
        std::vector<Arrival> arrivals;
        std::vector<std::wstring> events;
        DWORD recvSeq;
    };
    const Case cases[] = {
        {"1, 2, 5 then 3, 4 and 5 again",
         true,
         {{Datagram(1, kId, kTag)},
          {Datagram(2, kId, kTag)},
          {Datagram(5, kId, kTag)},
          {Datagram(3, kId, kTag)},
          {Datagram(4, kId, kTag)},
          {Datagram(5, kId, kTag)}},
         {L"udp 3", L"udp 3", L"udp 3"},
         5},
        {"exactly 10 bytes", true, {{Datagram(1, kId, kTag, 0)}}, {L"udp 0"}, 1},
        {"9 bytes", true, {{Cut(Datagram(1, kId, kTag, 0), 9)}}, {}, 0},
        {"number 0", true, {{Datagram(0, kId, kTag)}}, {}, 0},
        {"number 0xFFFFFFFF is above everything",
         true,
         {{Datagram(0xFFFFFFFF, kId, kTag)}, {Datagram(7, kId, kTag)}},
         {L"udp 3"},
         0xFFFFFFFF},
        {"another tag", true, {{Datagram(1, kId, kTag + 1)}}, {}, 0},
        {"another id", true, {{Datagram(1, kId + 1, kTag)}}, {}, 0},
        {"largest payload", true, {{Datagram(1, kId, kTag, 32757)}}, {L"udp 32757"}, 1},
        {"before any session: id 0, tag 0x7FFF", false, {{Datagram(1, 0, 0x7FFF)}}, {L"udp 3"}, 1},
        {"before any session: number 0", false, {{Datagram(0, 0, 0x7FFF)}}, {}, 0},
        {"from another host", true, {{Datagram(1, kId, kTag), L"10.0.0.9"}}, {}, 0},
        {"from another port", true, {{Datagram(1, kId, kTag), kServer, kServerPort + 1}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.session) {
            ConnectWithSession(kId, kTag);
        } else {
            Connect();
        }
        for (const Arrival& a : c.arrivals) PushUdp(a.bytes, a.from, a.port);
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) link->CorvaneTick(1);
        EXPECT_EQ(fake::LastSocket()->Pending(), 0u) << "one datagram per tick";
        EXPECT_EQ(link->events, c.events);
        EXPECT_EQ(link->RecvSeq(), c.recvSeq);
    }
}

TEST_F(ConnectionTest, TwoWaitingDatagramsArriveOnTwoTicksWithTheirPayloads) {
    ConnectWithSession(kId, kTag);
    Bytes first = Datagram(1, kId, kTag, 2), second = Datagram(2, kId, kTag, 1);
    first[10] = 'h';
    first[11] = 'i';
    second[10] = '!';
    PushUdp(first);
    PushUdp(second);
    link->CorvaneTick(1);
    ASSERT_EQ(link->udpPayloads.size(), 1u);
    EXPECT_EQ(link->udpPayloads[0], (Bytes{'h', 'i'}));
    link->CorvaneTick(1);
    ASSERT_EQ(link->udpPayloads.size(), 2u);
    EXPECT_EQ(link->udpPayloads[1], (Bytes{'!'}));
}

// A server named by a host name with several addresses: its datagrams go where the connection
// reached it, and only datagrams from that address and the server's port are its.
TEST_F(ConnectionTest, ANamedServersDatagramsFollowTheAddressItsConnectionReached) {
    fake::Net().hosts[L"game.test"] = {L"::1", L"10.0.0.1"};
    link->ConnectToServer(nullptr, L"game.test", kServerPort);
    fake::LastConnection()->SetReached(L"10.0.0.1");  // ::1 did not answer
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);
    PushTcp(SessionInfo(kId, kTag));
    link->CorvaneTick(1);

    link->SendUdpData("x", 1);
    ASSERT_EQ(fake::Net().udpSends.size(), 1u);
    EXPECT_EQ(fake::Net().udpSends[0].destination, L"10.0.0.1");

    PushUdp(Datagram(1, kId, kTag), L"::1");  // the name's other address
    PushUdp(Datagram(2, kId, kTag), L"::ffff:10.0.0.1", kServerPort + 1);  // another port
    PushUdp(Datagram(3, kId, kTag), L"::ffff:10.0.0.1");  // as a dual-stack socket hears it
    for (int i = 0; i < 3; ++i) link->CorvaneTick(1);
    EXPECT_EQ(link->udpPayloads.size(), 1u);
    EXPECT_EQ(link->RecvSeq(), 3u);
}

}  // namespace
}  // namespace connection_test

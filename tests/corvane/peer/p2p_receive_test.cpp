// Incoming datagrams: introductions, keep-alives and program data, and who may send them.
#include "p2p_fixture.h"

namespace peer_test {
namespace {

using ReceiveTest = P2PTest;

TEST_F(ReceiveTest, NewIntroductionSendsKeepAliveFirstThenOpensOnce) {
    std::size_t sendsAtOpen = 0;
    p2p.onOpen = [&](DWORD) { sendsAtOpen = Sends().size(); };
    Push(kServer, kServerPort, Introduction(42, L"10.0.0.42", 5555));
    EXPECT_EQ(ReceiveOne(), 0);

    ASSERT_EQ(Sends().size(), 1u);
    EXPECT_EQ(Sends()[0].address, L"10.0.0.42");
    EXPECT_EQ(Sends()[0].port, 5555u);
    EXPECT_EQ(Sends()[0].bytes, KeepAlive(kOwnId));
    EXPECT_EQ(sendsAtOpen, 1u);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 42"}));
    const SP2PPeer* peer = p2p.Peer(42);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->dwPeerId, 42u);
    EXPECT_STREQ(peer->szAddress, L"10.0.0.42");
    EXPECT_EQ(peer->nPort, 5555u);
    EXPECT_EQ(peer->dwIdleTime, 0u);
}

TEST_F(ReceiveTest, IntroductionOfAKnownIdRefreshesWithoutAHook) {
    Introduce(42);
    p2p.Tick(4000);
    Push(kServer, kServerPort, Introduction(42, L"10.0.0.99", 6000));
    EXPECT_EQ(ReceiveOne(), 0);

    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 42"}));
    EXPECT_EQ(Sends().back().address, L"10.0.0.99");
    EXPECT_EQ(Sends().back().port, 6000u);
    const SP2PPeer* peer = p2p.Peer(42);
    EXPECT_STREQ(peer->szAddress, L"10.0.0.99");
    EXPECT_EQ(peer->nPort, 6000u);
    EXPECT_EQ(peer->dwIdleTime, 0u);
}

TEST_F(ReceiveTest, LongerIntroductionIsReadUpToItsFields) {
    Bytes intro = Introduction(7, L"::1", 4000);
    intro.resize(120, 0xAB);
    Push(kServer, kServerPort, intro);
    ReceiveOne();
    ASSERT_NE(p2p.Peer(7), nullptr);
    EXPECT_STREQ(p2p.Peer(7)->szAddress, L"::1");
}

TEST_F(ReceiveTest, IntroducedAddressIsKeptInTheFormSendersAreReportedIn) {
    Push(kServer, kServerPort, Introduction(7, L"::FFFF:10.0.0.9", 4000));
    ReceiveOne();
    ASSERT_NE(p2p.Peer(7), nullptr);
    EXPECT_STREQ(p2p.Peer(7)->szAddress, L"10.0.0.9");
    EXPECT_EQ(Sends().back().address, L"10.0.0.9");

    SCorvaneUdpPacket packet{};
    Push(L"10.0.0.9", 4000, Bytes{1, 2, 3});
    EXPECT_EQ(ReceiveOne(&packet), 1);
    EXPECT_EQ(packet.dwPeerId, 7u);
}

// Datagrams that must change nothing: no send, no hook, no entry, no refresh, packet untouched.
struct IgnoredCase {
    const char* name;
    std::wstring address;
    UINT port;
    Bytes bytes;
};

Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}
Bytes UnterminatedIntroduction() {
    Bytes b = Introduction(8, L"", 4000);
    for (std::size_t unit = 0; unit < 33; ++unit) PutU16(b, 6 + 2 * unit, L'1');
    return b;
}

class IgnoredTest : public P2PTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredTest, ChangesNothing) {
    const IgnoredCase& c = GetParam();
    Introduce(5);  // known peer at PeerAddress(5), PeerPort(5)
    p2p.Tick(2000);
    Sends().clear();
    SCorvaneUdpPacket packet{};
    packet.dwPeerId = 0xDEAD;

    Push(c.address, c.port, c.bytes);
    EXPECT_EQ(ReceiveOne(&packet), 0);

    EXPECT_TRUE(Sends().empty());
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5"}));
    EXPECT_EQ(p2p.Peers().size(), 1u);
    EXPECT_EQ(p2p.Peer(5)->dwIdleTime, 2000u);
    EXPECT_EQ(packet.dwPeerId, 0xDEADu);
    EXPECT_EQ(packet.pData, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, IgnoredTest,
    ::testing::Values(
        IgnoredCase{"short203", kServer, kServerPort, Cut(Introduction(8, L"10.0.0.8", 1), 75)},
        IgnoredCase{"short300", PeerAddress(5), PeerPort(5), Cut(KeepAlive(5), 5)},
        IgnoredCase{"keepAliveOfUnknownId", PeerAddress(5), PeerPort(5), KeepAlive(6)},
        // Program data that reads as a control message never reaches the caller.
        IgnoredCase{"dataReading203", PeerAddress(5), PeerPort(5), Bytes{203, 0, 'h', 'i'}},
        IgnoredCase{"dataReading300", PeerAddress(5), PeerPort(5), Bytes{44, 1, 'h', 'i'}},
        // The safe forms: introductions only from the server, keep-alives only from the peer.
        IgnoredCase{"introFromOtherAddress", L"10.0.0.66", kServerPort,
                    Introduction(8, L"10.0.0.8", 4000)},
        IgnoredCase{"introFromOtherPort", kServer, kServerPort + 1,
                    Introduction(8, L"10.0.0.8", 4000)},
        IgnoredCase{"introFromAPeer", PeerAddress(5), PeerPort(5),
                    Introduction(5, L"10.0.0.66", 4000)},
        IgnoredCase{"keepAliveFromOtherPort", PeerAddress(5), PeerPort(5) + 1, KeepAlive(5)},
        IgnoredCase{"keepAliveFromOtherAddress", L"10.0.0.66", PeerPort(5), KeepAlive(5)},
        // Introductions no datagram could follow.
        IgnoredCase{"introUnterminatedAddress", kServer, kServerPort, UnterminatedIntroduction()},
        IgnoredCase{"introHostName", kServer, kServerPort, Introduction(8, L"peer.example", 4000)},
        IgnoredCase{"introEmptyAddress", kServer, kServerPort, Introduction(8, L"", 4000)},
        IgnoredCase{"introPortZero", kServer, kServerPort, Introduction(8, L"10.0.0.8", 0)},
        IgnoredCase{"introPortTooLarge", kServer, kServerPort, Introduction(8, L"10.0.0.8", 65536)},
        // A client that asked for its own id is not introduced to itself.
        IgnoredCase{"introOfOwnId", kServer, kServerPort, Introduction(kOwnId, L"10.0.0.8", 4000)},
        // The server's own endpoint is never a peer's: its datagrams are the server's.
        IgnoredCase{"introOfTheServer", kServer, kServerPort,
                    Introduction(8, kServer, kServerPort)},
        // Relayed datagrams hold only what a peer in session may send straight.
        IgnoredCase{"relayedShort", kServer, kServerPort, Cut(Relayed(5, {}), 5)},
        IgnoredCase{"relayedOfUnknownId", kServer, kServerPort, Relayed(6, Bytes{1, 2})},
        IgnoredCase{"relayedIntroduction", kServer, kServerPort,
                    Relayed(5, Introduction(8, L"10.0.0.8", 4000))},
        IgnoredCase{"relayedKeepAliveOfOtherId", kServer, kServerPort, Relayed(5, KeepAlive(6))},
        IgnoredCase{"relayedShortKeepAlive", kServer, kServerPort,
                    Relayed(5, Cut(KeepAlive(5), 5))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiveTest, KeepAliveFromThePeerResetsItsIdleTime) {
    Introduce(5);
    p2p.Tick(9000);
    Push(PeerAddress(5), PeerPort(5), KeepAlive(5));
    EXPECT_EQ(ReceiveOne(), 0);
    EXPECT_EQ(p2p.Peer(5)->dwIdleTime, 0u);
}

TEST_F(ReceiveTest, LongerKeepAliveIsAccepted) {
    Introduce(5);
    p2p.Tick(9000);
    Bytes longer = KeepAlive(5);
    longer.push_back(0);
    Push(PeerAddress(5), PeerPort(5), longer);
    ReceiveOne();
    EXPECT_EQ(p2p.Peer(5)->dwIdleTime, 0u);
}

struct DataCase {
    const char* name;
    std::wstring address;
    UINT port;
    Bytes bytes;
    int result;
};

class DataTest : public P2PTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(DataTest, FillsThePacketAndNamesOnlyAKnownSender) {
    const DataCase& c = GetParam();
    Introduce(5);
    SCorvaneUdpPacket packet{};
    packet.dwPeerId = 0xDEAD;
    Push(c.address, c.port, c.bytes);

    EXPECT_EQ(ReceiveOne(&packet), c.result);
    EXPECT_EQ(packet.dwPeerId, c.result ? 5u : 0xDEADu);
    EXPECT_STREQ(packet.szAddress, c.address.c_str());
    EXPECT_EQ(packet.nPort, c.port);
    ASSERT_EQ(packet.dwLength, c.bytes.size());
    const auto* data = static_cast<const std::uint8_t*>(packet.pData);
    EXPECT_EQ(Bytes(data, data + packet.dwLength), c.bytes);
    EXPECT_EQ(p2p.Peer(5)->dwIdleTime, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, DataTest,
    ::testing::Values(DataCase{"fromPeer", PeerAddress(5), PeerPort(5), Bytes{1, 2, 3, 4}, 1},
                      DataCase{"oneByte", PeerAddress(5), PeerPort(5), Bytes{203}, 1},
                      DataCase{"empty", PeerAddress(5), PeerPort(5), Bytes{}, 1},
                      // Only the server hands on relayed datagrams: from a peer, 204 is data.
                      DataCase{"reading204", PeerAddress(5), PeerPort(5), Bytes{204, 0, 5, 0}, 1},
                      DataCase{"otherPort", PeerAddress(5), PeerPort(5) + 1, Bytes{1, 2}, 0},
                      DataCase{"otherAddress", L"10.0.0.66", PeerPort(5), Bytes{1, 2}, 0},
                      DataCase{"fromServer", kServer, kServerPort, Bytes{1, 2}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Data is named by the address and port each peer has now: one that moved is no longer found
// where it was, and of two peers introduced at one address and port the lower id is named, then
// the other once the first is gone.
TEST_F(ReceiveTest, DataIsNamedByThePeersPresentAddressAndPort) {
    const auto sender = [&](const std::wstring& address, UINT port) -> DWORD {
        SCorvaneUdpPacket packet{};
        Push(address, port, Bytes{1, 2});
        return ReceiveOne(&packet) == 1 ? packet.dwPeerId : 0;
    };
    for (DWORD id = 1; id <= 40; ++id) Introduce(id);
    EXPECT_EQ(sender(PeerAddress(17), PeerPort(17)), 17u);

    Push(kServer, kServerPort, Introduction(17, L"10.9.9.9", 4444));
    ReceiveOne();
    EXPECT_EQ(sender(PeerAddress(17), PeerPort(17)), 0u);
    EXPECT_EQ(sender(L"10.9.9.9", 4444), 17u);

    Push(kServer, kServerPort, Introduction(50, L"10.9.9.9", 4444));
    ReceiveOne();
    Push(kServer, kServerPort, Introduction(9, L"10.9.9.9", 4444));
    ReceiveOne();
    EXPECT_EQ(sender(L"10.9.9.9", 4444), 9u);
    EXPECT_EQ(sender(PeerAddress(9), PeerPort(9)), 0u);

    // 9 falls silent; 17 and 50 are kept alive from the shared address.
    for (int i = 0; i < 11; ++i) {
        p2p.Tick(1000);
        for (DWORD id : {17u, 50u}) {
            Push(L"10.9.9.9", 4444, KeepAlive(id));
            ReceiveOne();
        }
    }
    ASSERT_EQ(p2p.Peer(9), nullptr);
    EXPECT_EQ(sender(L"10.9.9.9", 4444), 17u);
}

TEST_F(ReceiveTest, DataDoesNotKeepASessionAlive) {
    Introduce(5);
    for (int i = 0; i < 10; ++i) {
        p2p.Tick(1000);
        Push(PeerAddress(5), PeerPort(5), Bytes{1, 2});
        ReceiveOne();
    }
    p2p.Tick(1000);
    EXPECT_EQ(p2p.Peer(5), nullptr);
}

TEST_F(ReceiveTest, LongSenderTextNeverMatchesAPeerItsCutFormEquals) {
    const std::wstring stored = L"2001:db8:1111:2222:3333:4444:5:6";  // 32 characters
    const std::wstring sender = stored + L"6";                        // another host, 33
    Push(kServer, kServerPort, Introduction(5, stored, 4000));
    ReceiveOne();
    ASSERT_NE(p2p.Peer(5), nullptr);

    SCorvaneUdpPacket packet{};
    Push(sender, 4000, Bytes{1, 2});
    EXPECT_EQ(ReceiveOne(&packet), 0);
    EXPECT_EQ(std::wstring(packet.szAddress), stored);
}

TEST_F(ReceiveTest, NothingWaitingOrNoPacketAnswersZeroAndKeepsTheDatagram) {
    SCorvaneUdpPacket packet{};
    EXPECT_EQ(p2p.Receive(&packet), 0);
    Introduce(5);
    Push(PeerAddress(5), PeerPort(5), Bytes{1, 2});
    EXPECT_EQ(p2p.Receive(nullptr), 0);
    EXPECT_EQ(p2p.Receive(&packet), 1);
}

TEST_F(ReceiveTest, SendToAKnownPeerPassesTheBytesAsTheyAre) {
    Introduce(5);
    Sends().clear();
    const Bytes data{203, 0, 9, 9};
    EXPECT_EQ(p2p.Send(5, data.data(), static_cast<DWORD>(data.size())), 1);
    ASSERT_EQ(Sends().size(), 1u);
    EXPECT_EQ(Sends()[0].address, PeerAddress(5));
    EXPECT_EQ(Sends()[0].port, PeerPort(5));
    EXPECT_EQ(Sends()[0].bytes, data);
}

TEST_F(ReceiveTest, SendToAnUnknownPeerAsksTheServerAndDropsTheData) {
    const Bytes data{1, 2, 3};
    EXPECT_EQ(p2p.Send(0x0A0B0C0D, data.data(), 3), 0);
    ASSERT_EQ(Sends().size(), 1u);
    EXPECT_EQ(Sends()[0].address, kServer);
    EXPECT_EQ(Sends()[0].port, kServerPort);
    EXPECT_EQ(Sends()[0].bytes, (Bytes{102, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01}));
}

}  // namespace
}  // namespace peer_test

// The ways to a peer: straight, or through the server's relay when the server offers it and the
// peer is not heard from straight; what a program can ask of it; and the end of asking for a
// peer whose introductions bring nothing.
#include <map>

#include "p2p_fixture.h"

namespace peer_test {
namespace {

class PathsTest : public P2PTest {
protected:
    // Introduces `id` with the server's offer of the relay (or a plain 76-byte 203).
    void IntroduceOffering(DWORD id, bool offered = true) {
        const Bytes plain = Introduction(id, PeerAddress(id), PeerPort(id));
        Push(kServer, kServerPort, offered ? Offering(plain) : plain);
        EXPECT_EQ(ReceiveOne(), 0);
    }
    void FromServer(Bytes bytes) { Push(kServer, kServerPort, std::move(bytes)); }
    void FromPeer(DWORD id, Bytes bytes) { Push(PeerAddress(id), PeerPort(id), std::move(bytes)); }
    // The datagrams sent to `address`, `port` since the last clear, in order.
    std::vector<Bytes> SentTo(const std::wstring& address, UINT port) {
        std::vector<Bytes> found;
        for (const fake::UdpSend& s : Sends())
            if (s.address == address && s.port == port) found.push_back(s.bytes);
        return found;
    }
    std::vector<Bytes> SentToServer() { return SentTo(kServer, kServerPort); }
    int SendData(DWORD id, const Bytes& data) {
        return p2p.Send(id, data.data(), static_cast<DWORD>(data.size()));
    }
};

const Bytes kData{'d', 'a', 't', 'a'};

TEST_F(PathsTest, APeerNotHeardStraightIsRelayedAfterFourSecondsAndHeardBack) {
    IntroduceOffering(5);
    EXPECT_EQ(SendData(5, kData), 1);
    EXPECT_EQ(SentTo(PeerAddress(5), PeerPort(5)).back(), kData) << "straight at first";
    EXPECT_FALSE(p2p.IsRelayed(5));
    EXPECT_FALSE(p2p.HasHeardFrom(5));
    for (int i = 0; i < 3; ++i) p2p.Tick(1000);  // the burst on tick 3 is straight only
    Sends().clear();

    p2p.Tick(1000);  // 4000 ms with no word: relayed, and told so at once
    EXPECT_TRUE(p2p.IsRelayed(5));
    EXPECT_EQ(SentToServer(),
              (std::vector<Bytes>{RelayOf(5, kOwnId, RelayKeepAlive(kOwnId, false))}));
    Sends().clear();
    EXPECT_EQ(SendData(5, kData), 1);
    EXPECT_EQ(SentToServer(), (std::vector<Bytes>{RelayOf(5, kOwnId, kData)}));
    EXPECT_TRUE(SentTo(PeerAddress(5), PeerPort(5)).empty());

    p2p.Tick(1000);
    EXPECT_EQ(SentToServer().size(), 1u) << "the next relayed keep-alive is 1500 ms off";
    FromServer(Relayed(5, KeepAlive(5)));  // 6 bytes: no word of how it hears us
    EXPECT_EQ(ReceiveOne(), 0);
    EXPECT_EQ(p2p.Peer(5)->dwIdleTime, 0u) << "a relayed keep-alive holds the session";
    EXPECT_TRUE(p2p.HasHeardFrom(5));

    SCorvaneUdpPacket packet{};
    FromServer(Relayed(5, kData));
    ASSERT_EQ(ReceiveOne(&packet), 1);
    EXPECT_EQ(packet.dwPeerId, 5u);
    EXPECT_EQ(std::wstring(packet.szAddress), PeerAddress(5)) << "named as the peer";
    EXPECT_EQ(packet.nPort, PeerPort(5));
    const auto* bytes = static_cast<const std::uint8_t*>(packet.pData);
    EXPECT_EQ(Bytes(bytes, bytes + packet.dwLength), kData);

    Sends().clear();
    p2p.Tick(1000);  // tick 6: the burst goes straight, and a relayed keep-alive is due
    EXPECT_EQ(
        SentToServer(),
        (std::vector<Bytes>{Register(kOwnId), RelayOf(5, kOwnId, RelayKeepAlive(kOwnId, false))}));
    EXPECT_EQ(SentTo(PeerAddress(5), PeerPort(5)), (std::vector<Bytes>{KeepAlive(kOwnId)}));
}

// Relayed keep-alives keep their own time: with ticks whose length varies (a timer under
// load), each goes out on the first tick 1500 ms after the last, for every relayed peer.
TEST_F(PathsTest, RelayedKeepAlivesFollowTickTimeWhateverTheTicksLength) {
    for (DWORD id : {5u, 6u, 7u}) IntroduceOffering(id);
    const DWORD pattern[] = {48, 52, 50, 61, 17, 230};
    std::map<DWORD, DWORD> since;  // tick time since each peer's last relayed keep-alive
    std::map<DWORD, int> count;
    for (int tick = 1; tick <= 400; ++tick) {  // about 30 s
        const DWORD elapsed = pattern[tick % 6];
        Sends().clear();
        p2p.Tick(elapsed);
        for (DWORD id : {5u, 6u, 7u}) {
            since[id] += elapsed;
            if (tick % 40 == 0) {  // the peers keep the sessions alive through the relay
                FromServer(Relayed(id, KeepAlive(id)));
                EXPECT_EQ(ReceiveOne(), 0);
            }
        }
        for (const Bytes& sent : SentToServer()) {
            if (sent.size() < 10 || sent[0] != 103) continue;
            const DWORD id = sent[2];
            EXPECT_GE(since[id], 1500u) << "peer " << id << ", tick " << tick;
            since[id] = 0;
            ++count[id];
        }
        for (DWORD id : {5u, 6u, 7u}) {
            if (p2p.IsRelayed(id)) {
                ASSERT_LT(since[id], 1500u) << "peer " << id << " waits, tick " << tick;
            }
        }
    }
    for (DWORD id : {5u, 6u, 7u}) EXPECT_GE(count[id], 15) << id;
}

TEST_F(PathsTest, HeardStraightItGoesStraightAgainOnceThePeerStopsRelaying) {
    IntroduceOffering(5);
    for (int i = 0; i < 4; ++i) p2p.Tick(1000);
    ASSERT_TRUE(p2p.IsRelayed(5));
    FromServer(Relayed(5, RelayKeepAlive(5, false)));
    ReceiveOne();
    FromPeer(5, KeepAlive(5));  // a way straight has opened
    ReceiveOne();
    EXPECT_TRUE(p2p.IsRelayed(5)) << "the peer still relays: it has not heard this side";
    for (int i = 0; i < 6; ++i) {
        p2p.Tick(1000);
        FromPeer(5, KeepAlive(5));
        ReceiveOne();
    }
    EXPECT_TRUE(p2p.IsRelayed(5)) << "6000 ms since its relayed word";
    p2p.Tick(1000);
    EXPECT_FALSE(p2p.IsRelayed(5));
    Sends().clear();
    EXPECT_EQ(SendData(5, kData), 1);
    EXPECT_EQ(SentTo(PeerAddress(5), PeerPort(5)), (std::vector<Bytes>{kData}));
}

// A peer that says through the relay that it does not hear us straight is relayed to, though
// we hear it straight; one that says it does hear us holds nobody on the relay.
TEST_F(PathsTest, APeerThatCannotHearUsStraightIsRelayedToAtOnce) {
    IntroduceOffering(5);
    FromPeer(5, KeepAlive(5));
    ReceiveOne();
    EXPECT_TRUE(p2p.HasHeardFrom(5));
    FromServer(Relayed(5, RelayKeepAlive(5, true)));
    ReceiveOne();
    EXPECT_FALSE(p2p.IsRelayed(5));
    Sends().clear();
    FromServer(Relayed(5, RelayKeepAlive(5, false)));
    ReceiveOne();
    EXPECT_TRUE(p2p.IsRelayed(5));
    EXPECT_EQ(SentToServer(),
              (std::vector<Bytes>{RelayOf(5, kOwnId, RelayKeepAlive(kOwnId, true))}))
        << "and told at once that it is heard straight";

    // The 6000 ms pass with the peer heard straight; relaying ends. Said again later, the peer
    // is told at once again, however recently the last relayed keep-alive went.
    for (int i = 0; i < 7; ++i) {
        p2p.Tick(1000);
        FromPeer(5, KeepAlive(5));
        ReceiveOne();
    }
    EXPECT_FALSE(p2p.IsRelayed(5));
    Sends().clear();
    FromServer(Relayed(5, RelayKeepAlive(5, false)));
    ReceiveOne();
    EXPECT_EQ(SentToServer(),
              (std::vector<Bytes>{RelayOf(5, kOwnId, RelayKeepAlive(kOwnId, true))}));
}

TEST_F(PathsTest, WithoutTheServersOfferNothingIsRelayed) {
    for (const bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "offers 0" : "a 76-byte introduction");
        const Bytes plain = Introduction(5, PeerAddress(5), PeerPort(5));
        FromServer(offered ? Offering(plain, 0) : plain);
        ReceiveOne();
        for (int i = 0; i < 9; ++i) p2p.Tick(1000);
        EXPECT_FALSE(p2p.IsRelayed(5));
        EXPECT_EQ(SendData(5, kData), 1);
        for (const fake::UdpSend& s : Sends())
            EXPECT_FALSE(s.address == kServer && s.bytes.size() >= 2 && s.bytes[0] == 103);
        p2p.Tick(2000);  // closed
        ASSERT_EQ(p2p.Peer(5), nullptr);
        Sends().clear();
    }
}

TEST_F(PathsTest, AfterASessionWithNoStraightWordTheNextIsRelayedFromItsIntroduction) {
    IntroduceOffering(5);
    for (int i = 0; i < 4; ++i) p2p.Tick(1000);
    FromServer(Relayed(5, RelayKeepAlive(5, false)));
    ReceiveOne();
    p2p.Tick(11000);  // the peer left
    ASSERT_EQ(p2p.Peer(5), nullptr);

    Sends().clear();
    IntroduceOffering(5);
    EXPECT_TRUE(p2p.IsRelayed(5));
    EXPECT_EQ(SentTo(PeerAddress(5), PeerPort(5)), (std::vector<Bytes>{KeepAlive(kOwnId)}));
    EXPECT_EQ(SentToServer(),
              (std::vector<Bytes>{RelayOf(5, kOwnId, RelayKeepAlive(kOwnId, false))}));
}

TEST_F(PathsTest, ARelayedDatagramIsAtMostWhatTheServerTakes) {
    IntroduceOffering(5);
    for (int i = 0; i < 4; ++i) p2p.Tick(1000);
    Sends().clear();
    const Bytes most(32757, 7), over(32758, 7);
    EXPECT_EQ(SendData(5, over), 0);
    EXPECT_TRUE(Sends().empty());
    EXPECT_EQ(SendData(5, most), 1);
    ASSERT_EQ(Sends().size(), 1u);
    EXPECT_EQ(Sends()[0].bytes.size(), 32767u);
}

// The flap of two peers that cannot meet: each introduction opens a session that hears nothing
// and closes 10 s later. After three, the server is no longer asked; a peer that is introduced
// anyway and heard from is asked for again, and so is any peer after a new Create.
TEST_F(PathsTest, StopsAskingForAPeerAfterThreeSessionsThatHeardNothing) {
    std::vector<BOOL> heardAtClose;
    p2p.onClose = [&](DWORD id) { heardAtClose.push_back(p2p.HasHeardFrom(id)); };
    auto requestsFor = [&](DWORD id) {
        std::size_t n = 0;
        for (const Bytes& b : SentToServer()) n += b == Request(id, kOwnId);
        return n;
    };
    auto fruitlessSessions = [&](DWORD id) {
        for (int session = 0; session < 3; ++session) {
            Sends().clear();
            EXPECT_EQ(SendData(id, kData), 0);
            EXPECT_EQ(requestsFor(id), 1u) << "session " << session;
            IntroduceOffering(id, false);
            EXPECT_EQ(SendData(id, kData), 1) << "sent, though it never arrives";
            for (int i = 0; i < 11; ++i) p2p.Tick(1000);
            ASSERT_EQ(p2p.Peer(id), nullptr);
        }
        Sends().clear();
        EXPECT_EQ(SendData(id, kData), 0);
        EXPECT_EQ(requestsFor(id), 0u) << "given up";
    };
    fruitlessSessions(5);
    EXPECT_EQ(heardAtClose, (std::vector<BOOL>{0, 0, 0}));

    IntroduceOffering(5, false);  // it asked for us
    FromPeer(5, kData);           // and its data came straight
    SCorvaneUdpPacket packet{};
    EXPECT_EQ(p2p.Receive(&packet), 1);
    EXPECT_TRUE(p2p.HasHeardFrom(5));
    for (int i = 0; i < 11; ++i) p2p.Tick(1000);
    EXPECT_EQ(heardAtClose.back(), 1);
    Sends().clear();
    EXPECT_EQ(SendData(5, kData), 0);
    EXPECT_EQ(requestsFor(5), 1u) << "asked again";

    fruitlessSessions(6);
    p2p.Destroy();
    ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
    Sends().clear();
    EXPECT_EQ(SendData(6, kData), 0);
    EXPECT_EQ(requestsFor(6), 1u) << "a new Create asks afresh";
}

}  // namespace
}  // namespace peer_test

// Time-keeping: idle times, time-outs and the keep-alive burst.
#include <limits>

#include "p2p_fixture.h"

namespace peer_test {
namespace {

using TickTest = P2PTest;

TEST_F(TickTest, PeerIdleForExactlyTheLimitStaysAndIsClosedOnTheNextTick) {
    Introduce(5);
    for (int i = 0; i < 10; ++i) p2p.Tick(1000);
    ASSERT_NE(p2p.Peer(5), nullptr);
    EXPECT_EQ(p2p.Peer(5)->dwIdleTime, 10000u);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5"}));

    p2p.Tick(1000);
    EXPECT_EQ(p2p.Peer(5), nullptr);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5", "close 5"}));
}

TEST_F(TickTest, PeersTimingOutTogetherCloseInAscendingIdOrder) {
    for (DWORD id : {30u, 10u, 20u}) Introduce(id);
    Introduce(15);  // refreshed below, so it stays
    p2p.events.clear();
    p2p.Tick(3000);
    p2p.Tick(3000);
    p2p.Tick(3000);
    Push(PeerAddress(15), PeerPort(15), KeepAlive(15));
    ReceiveOne();
    p2p.Tick(3000);

    EXPECT_EQ(p2p.events, (std::vector<std::string>{"close 10", "close 20", "close 30"}));
    ASSERT_EQ(p2p.Peers().size(), 1u);
    EXPECT_EQ(p2p.Peers().begin()->first, 15u);
}

// Each peer closes on the tick that passes its own limit, however the order in which they were
// last heard from differs from the order of their ids and introductions.
TEST_F(TickTest, EachPeerClosesWhenItsOwnSilencePassesTheLimit) {
    for (DWORD id : {7u, 3u, 5u}) Introduce(id);
    p2p.Tick(2000);
    Push(PeerAddress(7), PeerPort(7), KeepAlive(7));  // 7 heard at 2000
    ReceiveOne();
    p2p.Tick(2000);
    Push(kServer, kServerPort, Introduction(3, PeerAddress(3), PeerPort(3)));  // 3 at 4000
    ReceiveOne();
    p2p.events.clear();
    for (DWORD now = 5000; now <= 15000; now += 1000) {
        p2p.Tick(1000);
        EXPECT_EQ(p2p.Peer(5) == nullptr, now > 10000) << now;
        EXPECT_EQ(p2p.Peer(7) == nullptr, now > 12000) << now;
        EXPECT_EQ(p2p.Peer(3) == nullptr, now > 14000) << now;
        if (p2p.Peer(3)) {
            EXPECT_EQ(p2p.Peer(3)->dwIdleTime, now - 4000);
        }
    }
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"close 5", "close 7", "close 3"}));
}

TEST_F(TickTest, IdleTimeSaturatesInsteadOfWrappingPastTheLimit) {
    Introduce(5);
    p2p.Tick(5000);
    p2p.Tick(std::numeric_limits<DWORD>::max() - 1000);  // a wrapped sum would read 3999
    EXPECT_EQ(p2p.Peer(5), nullptr);
    EXPECT_EQ(p2p.events.back(), "close 5");
}

struct BurstCase {
    const char* name;
    std::vector<DWORD> elapsed;           // one Tick per value
    std::vector<std::size_t> burstTicks;  // 1-based ticks on which the burst goes out
};

std::vector<DWORD> Repeat(DWORD value, std::size_t times) {
    return std::vector<DWORD>(times, value);
}

class BurstTest : public P2PTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, GoesOutOnTheExpectedTicks) {
    const BurstCase& c = GetParam();
    std::vector<std::size_t> seen;
    for (std::size_t tick = 1; tick <= c.elapsed.size(); ++tick) {
        Sends().clear();
        p2p.Tick(c.elapsed[tick - 1]);
        if (!Sends().empty()) {
            EXPECT_TRUE(IsServerRegister(Sends().front())) << "tick " << tick;
            seen.push_back(tick);
        }
    }
    EXPECT_EQ(seen, c.burstTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, BurstTest,
    ::testing::Values(BurstCase{"ms1000", Repeat(1000, 10), {3, 6, 9}},
                      BurstCase{"ms16", Repeat(16, 400), {187, 374}},
                      BurstCase{"ms1501", Repeat(1501, 3), {1, 2, 3}},
                      BurstCase{"ms3000", Repeat(3000, 3), {1, 2, 3}},
                      BurstCase{"over3000", Repeat(3001, 3), {1, 2, 3}},
                      BurstCase{"zeroNeverBursts", Repeat(0, 6), {}},
                      // A tick of 0 ms still counts: the third call is the third tick.
                      BurstCase{"zeroCounts", {1000, 0, 1000, 1000}, {3}},
                      // Tick 3 makes no multiple of its period (3000 / 1001 = 2), but 3001 ms
                      // have passed since Create; tick 6 is a multiple again.
                      BurstCase{"byTickTime", {1000, 1000, 1001, 1000, 1000, 1000}, {3, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// A game ticking from its window timer under load passes times that vary from tick to tick;
// the period 3000 / elapsed then changes every tick and the tick count may not meet it for
// longer than a peer waits, so a burst also goes out once 3000 ms have passed since the last.
TEST_F(TickTest, IrregularTicksBurstAtLeastEvery3000MsOfTickTime) {
    Introduce(5);
    const DWORD pattern[] = {48, 52, 50, 61};
    DWORD sinceBurst = 0;  // tick time since the last burst (or Create), this tick's included
    int bursts = 0;
    for (int tick = 1; tick <= 1200; ++tick) {  // about 63 s of tick time
        const DWORD elapsed = pattern[tick % 4];
        Sends().clear();
        p2p.Tick(elapsed);
        sinceBurst += elapsed;
        if (Sends().empty()) {
            ASSERT_LT(sinceBurst, 3000u) << "no burst by tick " << tick;
            continue;
        }
        ++bursts;
        sinceBurst = 0;
        EXPECT_TRUE(IsServerRegister(Sends().front())) << "tick " << tick;
        ASSERT_EQ(Sends().size(), 2u) << "tick " << tick;
        EXPECT_EQ(Sends()[1].bytes, KeepAlive(kOwnId));
        // The peer's keep-alive answers ours, as a live peer's would.
        Push(PeerAddress(5), PeerPort(5), KeepAlive(5));
        ReceiveOne();
    }
    EXPECT_GE(bursts, 20);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5"}));
}

TEST_F(TickTest, BurstRegistersThenSendsKeepAlivesInAscendingIdOrder) {
    for (DWORD id : {9u, 4u}) Introduce(id);
    Sends().clear();
    p2p.Tick(3000);

    ASSERT_EQ(Sends().size(), 3u);
    EXPECT_TRUE(IsServerRegister(Sends()[0]));
    for (std::size_t i = 1; i < 3; ++i) {
        const DWORD id = i == 1 ? 4 : 9;
        EXPECT_EQ(Sends()[i].address, PeerAddress(id));
        EXPECT_EQ(Sends()[i].port, PeerPort(id));
        EXPECT_EQ(Sends()[i].bytes, KeepAlive(kOwnId));
    }
}

TEST_F(TickTest, TimedOutPeersGetNoKeepAliveInTheSameTick) {
    Introduce(4);
    for (int i = 0; i < 3; ++i) p2p.Tick(3000);
    Introduce(9);
    Sends().clear();
    p2p.Tick(3000);  // 4 is now at 12000 ms
    ASSERT_EQ(Sends().size(), 2u);
    EXPECT_EQ(Sends()[1].address, PeerAddress(9));
}

}  // namespace
}  // namespace peer_test

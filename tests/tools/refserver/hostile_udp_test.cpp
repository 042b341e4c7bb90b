// Hostile traffic on the server's UDP port, each beside a normal client and a pair of normal
// peers that must be served before, during and after: a flood of random ids from one address,
// a flood from many forged sources, forged requests and relayed datagrams aimed at a third
// address, oversized session datagrams.
#include <gtest/gtest.h>
#include <tests/support/forged_source.h>

#include <chrono>
#include <functional>
#include <random>

#include <tools/refserver/options.h>
#include <tools/refserver/server.h>
#include <tools/refserver/server_limits.h>
#include <tools/refserver/testing/refserver_process.h>

#include "normal_client.h"
#include "raw_sockets.h"
#include "server_stats.h"
#include "wire_messages.h"

namespace {

using raw_test::Bytes;
using raw_test::GetU16;
using raw_test::GetU32;
using raw_test::NormalClient;
using raw_test::Register;
using raw_test::Request;
using raw_test::Stat;
using raw_test::UdpClient;
using refserver_test::RefServer;

std::unique_ptr<RefServer> StartInProcess(std::vector<std::string> options = {}) {
    std::string error;
    auto server = RefServer::Start(RefServer::Mode::kInProcess, std::move(options), &error);
    EXPECT_NE(server, nullptr) << error;
    return server;
}

bool IntroductionOf(UdpClient& to, std::uint32_t id) {
    const auto intro = to.Receive();
    return intro && intro->size() >= 76 && GetU16(*intro, 0) == 203 && GetU32(*intro, 2) == id;
}

// Two peers on addresses of their own: each request of one for the other must introduce both.
// Datagrams are handled in the order they arrive, so an introduction also shows that whatever
// was sent before it has been handled.
class NormalPeers {
public:
    explicit NormalPeers(std::uint16_t port) : port_(port), a_("127.0.0.5"), b_("127.0.0.6") {
        a_.SendTo(port_, Register(kA));
        b_.SendTo(port_, Register(kB));
    }
    bool Meet() {
        a_.SendTo(port_, Request(kB, kA));
        return IntroductionOf(a_, kB) && IntroductionOf(b_, kA);
    }

private:
    static constexpr std::uint32_t kA = 0xA1, kB = 0xB2;
    std::uint16_t port_;
    UdpClient a_, b_;
};

// Every datagram waiting on `client`'s socket, in bytes.
std::size_t DrainBytes(UdpClient& client) {
    std::size_t total = 0;
    while (auto datagram = client.Receive(0)) total += datagram->size();
    return total;
}

// Random ids flooded from one socket (players behind one NAT share its address): the flood
// takes only its own places at the address, and a player there, arriving mid-flood, registers,
// meets its partner and stays registered while the flood goes on.
TEST(HostileUdp, AFloodOfRandomIdsFromOneAddressLeavesRoomForItsOtherPlayers) {
    auto server = StartInProcess({"--peers-per-address", "16"});
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    NormalPeers peers(server->UdpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    ASSERT_TRUE(peers.Meet());

    constexpr std::uint32_t kPlayer = 0xC1, kPartner = 0xC2;
    UdpClient flooder, player, partner("127.0.0.7");  // flooder and player on 127.0.0.1
    std::mt19937 random(26);
    for (std::uint32_t batch = 0; batch < 10; ++batch) {
        for (int i = 0; i < 200; ++i) flooder.SendTo(server->UdpPort(), Register(random()));
        if (batch == 1) {  // the address is long full
            player.SendTo(server->UdpPort(), Register(kPlayer));
            partner.SendTo(server->UdpPort(), Register(kPartner));
        }
        if (batch >= 1) {
            player.SendTo(server->UdpPort(), Register(kPlayer));  // as every few seconds
            player.SendTo(server->UdpPort(), Request(kPartner, kPlayer));
            ASSERT_TRUE(IntroductionOf(player, kPartner)) << "batch " << batch;
            ASSERT_TRUE(IntroductionOf(partner, kPlayer)) << "batch " << batch;
        }
        ASSERT_TRUE(peers.Meet()) << "batch " << batch;
    }
    EXPECT_TRUE(normal.RoundTrips("during"));
    const auto stats = server->Command("stats");
    EXPECT_EQ(Stat(stats, "peers"), 16 + 3) << "the address keeps its share";
    EXPECT_GT(Stat(stats, "displaced_peers"), 0);

    EXPECT_TRUE(peers.Meet());
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// Datagrams from many loopback sources at once, as a forger would send them: one socket bound to
// the wildcard gives each datagram a source address of its own in 127.0.0.0/8. They go in batches
// the server's socket holds, each followed by a session datagram of the flood's own session from
// 127.0.0.1, whose echo shows that the server has handled the batch.
class ForgedFlood {
public:
    ForgedFlood(std::uint16_t tcpPort, std::uint16_t udpPort)
        : udpPort_(udpPort), link_(tcpPort), socket_("0.0.0.0") {
        if (!link_.Send(raw_test::Hello(20111028)) || !link_.Receive()) return;
        const auto info = link_.Receive();
        if (!info || info->size() != 8) return;
        sessionId_ = GetU32(*info, 2);
        sessionTag_ = GetU16(*info, 6);
    }

    // Sends datagram(i) from 127.1.0.0 + i for every i below `sources`; false when the server
    // stops answering.
    bool Send(std::uint32_t sources, const std::function<Bytes(std::uint32_t)>& datagram) {
        constexpr std::uint32_t kBatch = 64;
        for (std::uint32_t i = 0; i < sources; ++i) {
            const Bytes bytes = datagram(i);
            test_support::SendFrom(socket_.Fd(), test_support::ForgedSource(i),
                                   raw_test::Loopback(udpPort_), bytes.data(), bytes.size());
            if ((i + 1) % kBatch == 0 || i + 1 == sources) {
                if (!Handled()) return false;
            }
        }
        return true;
    }

private:
    bool Handled() {
        const Bytes mark{static_cast<std::uint8_t>(++marks_)};
        socket_.SendTo(udpPort_, raw_test::SessionDatagram(marks_, sessionId_, sessionTag_, mark));
        for (;;) {
            const auto echo = socket_.Receive();
            if (!echo) return false;
            if (echo->size() == 11 && echo->back() == mark[0]) return true;
        }
    }

    std::uint16_t udpPort_;
    raw_test::TcpClient link_;
    UdpClient socket_;
    std::uint32_t sessionId_ = 0;
    std::uint16_t sessionTag_ = 0;
    std::uint32_t marks_ = 0;
};

// 70,000 forged sources within one budget window (the clock stands still), each sending one
// datagram: a byte, or a register of its own id. A pair of players arriving after them is
// introduced at once.
TEST(HostileUdp, AFloodFromManyForgedSourcesLeavesTheBudgetToNewPlayers) {
    struct Case {
        const char* name;
        std::function<Bytes(std::uint32_t)> datagram;
    };
    const Case cases[] = {
        {"one byte each", [](std::uint32_t) { return Bytes{0x5A}; }},
        {"one register each", [](std::uint32_t i) { return Register(0x10000000u + i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        refserver::Options options;
        options.clock = [start] { return start; };
        refserver::Server server(options);
        ASSERT_TRUE(server.Start());
        server.StartThread();
        ForgedFlood flood(server.TcpPort(), server.UdpPort());
        ASSERT_TRUE(flood.Send(70000, c.datagram));

        UdpClient a("127.0.0.8"), b("127.0.0.9");
        a.SendTo(server.UdpPort(), Register(0xA8));
        b.SendTo(server.UdpPort(), Register(0xB9));
        a.SendTo(server.UdpPort(), Request(0xB9, 0xA8));
        EXPECT_TRUE(IntroductionOf(a, 0xB9));
        EXPECT_TRUE(IntroductionOf(b, 0xA8));
        EXPECT_EQ(Stat(server.Command("stats"), "withheld_introductions"), 0);
        server.Stop();
    }
}

// A peer registered from a third address (as a forged register would make it), and 1,000
// requests for it, or datagrams relayed to it, from an attacker registered as itself: the third
// address is sent no more than it sent plus the allowance, and the normal peers still meet.
TEST(HostileUdp, NeitherRequestsNorTheRelayCanTurnTheServerAgainstAnAddress) {
    struct Case {
        const char* name;
        Bytes attack;
        const char* withheld;
    };
    const Case cases[] = {
        {"requests", Request(7, 8), "withheld_introductions"},
        {"relayed datagrams", raw_test::Relay(7, 8, Bytes(200, 0xEE)), "withheld_relays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = StartInProcess();
        ASSERT_TRUE(server);
        NormalClient normal(server->TcpPort());
        NormalPeers peers(server->UdpPort());
        ASSERT_TRUE(normal.RoundTrips("before"));
        ASSERT_TRUE(peers.Meet());

        UdpClient victim("127.0.0.3"), attacker("127.0.0.4");
        victim.SendTo(server->UdpPort(), Register(7));
        attacker.SendTo(server->UdpPort(), Register(8));
        const std::size_t victimSent = 6;
        // In batches, each followed by the normal peers' meeting, so that no datagram is lost
        // for want of room in the server's socket.
        for (int batch = 0; batch < 10; ++batch) {
            for (int i = 0; i < 100; ++i) attacker.SendTo(server->UdpPort(), c.attack);
            ASSERT_TRUE(peers.Meet()) << "batch " << batch;
        }
        EXPECT_TRUE(normal.RoundTrips("during"));

        const std::size_t victimReceived = DrainBytes(victim);
        EXPECT_GT(victimReceived, 0u) << "some still go out";
        EXPECT_LE(victimReceived, victimSent + refserver::kSendAllowance);
        EXPECT_GT(Stat(server->Command("stats"), c.withheld), 0);

        EXPECT_TRUE(peers.Meet());
        EXPECT_TRUE(normal.RoundTrips("after"));
        normal.PrintTimings();
    }
}

// Session datagrams longer than clients ever send are dropped, not echoed; one of exactly
// 32,767 bytes comes back.
TEST(HostileUdp, SessionDatagramsOverTheLimitAreNotEchoed) {
    auto server = StartInProcess();
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));

    raw_test::TcpClient link(server->TcpPort());
    ASSERT_TRUE(link.Send(raw_test::Hello(20111028)));
    ASSERT_TRUE(link.Receive());
    const auto info = link.Receive();
    ASSERT_TRUE(info && info->size() == 8);
    const std::uint32_t id = GetU32(*info, 2);
    const std::uint16_t tag = GetU16(*info, 6);
    UdpClient hostile;
    auto datagram = [&](std::size_t size, std::uint8_t fill) {
        return raw_test::SessionDatagram(1, id, tag, Bytes(size - 10, fill));
    };
    for (const auto& [size, fill] : {std::pair{32768u, 1}, {60000u, 2}, {32767u, 3}, {11u, 4}})
        hostile.SendTo(server->UdpPort(), datagram(size, static_cast<std::uint8_t>(fill)));
    const auto first = hostile.Receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 32767u);
    EXPECT_EQ(GetU32(*first, 0), 1u) << "the first echo";
    const auto second = hostile.Receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 11u);
    EXPECT_EQ(GetU32(*second, 0), 2u);
    EXPECT_EQ(Stat(server->Command("stats"), "dropped_datagrams"), 2);
    EXPECT_TRUE(normal.RoundTrips("during"));
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

}  // namespace

// Hostile traffic on the server's UDP port, each beside a normal client and a pair of normal
// peers that must be served before, during and after: a flood of registrations, forged
// requests aimed at a third address, oversized session datagrams.
#include <gtest/gtest.h>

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
    return intro && intro->size() == 76 && GetU16(*intro, 0) == 203 && GetU32(*intro, 2) == id;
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

TEST(HostileUdp, ARegistrationFloodFromOneAddressIsCapped) {
    auto server = StartInProcess({"--peers-per-address", "16"});
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    NormalPeers peers(server->UdpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    ASSERT_TRUE(peers.Meet());

    UdpClient flooder;  // 127.0.0.1
    for (std::uint32_t batch = 0; batch < 10; ++batch) {
        for (std::uint32_t i = 0; i < 200; ++i)
            flooder.SendTo(server->UdpPort(), Register(1000 + 200 * batch + i));
        ASSERT_TRUE(peers.Meet()) << "batch " << batch;
    }
    EXPECT_TRUE(normal.RoundTrips("during"));
    const auto stats = server->Command("stats");
    EXPECT_EQ(Stat(stats, "peers"), 16 + 2);
    EXPECT_GT(Stat(stats, "refused_peers"), 0);

    EXPECT_TRUE(peers.Meet());
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// A peer registered from a third address (as a forged register would make it), and 1,000
// requests for it from an attacker registered as itself: the third address is sent no more
// than it sent plus the allowance, and the normal peers still meet.
TEST(HostileUdp, ForgedRequestsCannotTurnTheServerAgainstAnAddress) {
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
    // In batches, each followed by the normal peers' meeting, so that no request is lost for
    // want of room in the server's socket.
    for (int batch = 0; batch < 10; ++batch) {
        for (int i = 0; i < 100; ++i) attacker.SendTo(server->UdpPort(), Request(7, 8));
        ASSERT_TRUE(peers.Meet()) << "batch " << batch;
    }
    EXPECT_TRUE(normal.RoundTrips("during"));

    const std::size_t victimReceived = DrainBytes(victim);
    EXPECT_GT(victimReceived, 0u) << "some introductions still go out";
    EXPECT_LE(victimReceived, victimSent + refserver::kSendAllowance);
    EXPECT_GT(Stat(server->Command("stats"), "withheld_introductions"), 0);

    EXPECT_TRUE(peers.Meet());
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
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

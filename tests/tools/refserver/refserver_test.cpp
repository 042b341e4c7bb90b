// The reference server spoken to byte by byte over loopback, in process and as the program.
#include <gtest/gtest.h>

#include <tools/refserver/options.h>
#include <tools/refserver/server.h>
#include <tools/refserver/testing/refserver_process.h>

#include "raw_sockets.h"
#include "server_stats.h"
#include "wire_messages.h"

namespace {

using raw_test::Bytes;
using raw_test::GetU16;
using raw_test::GetU32;
using raw_test::Hello;
using raw_test::Register;
using raw_test::Request;
using raw_test::SessionDatagram;
using raw_test::Stat;
using refserver_test::RefServer;

class RefServerModes : public ::testing::TestWithParam<RefServer::Mode> {
protected:
    std::unique_ptr<RefServer> StartServer(std::vector<std::string> options = {}) {
        std::string error;
        auto server = RefServer::Start(GetParam(), std::move(options), &error);
        EXPECT_NE(server, nullptr) << error;
        return server;
    }
};

TEST_P(RefServerModes, GreetsEchoesAndObeysCommands) {
    auto server = StartServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->UdpPort(), server->TcpPort()) << "datagrams go to the TCP port's number";

    raw_test::TcpClient client(server->TcpPort());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(Hello(20111028)));
    const auto init = client.Receive();
    ASSERT_TRUE(init);
    EXPECT_EQ(*init, (Bytes{200, 0, 0, 0}));
    const auto info = client.Receive();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->size(), 8u);
    EXPECT_EQ(GetU16(*info, 0), 202);
    const std::uint32_t id = GetU32(*info, 2);
    const std::uint16_t tag = GetU16(*info, 6);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(server->WaitForLine("session client=1 id=" + std::to_string(id)));

    for (const Bytes& message : {Bytes{7, 0, 'a', 'b'}, Bytes{}, Bytes{9}, Bytes(70000, 0x33)}) {
        ASSERT_TRUE(client.Send(message));
        EXPECT_EQ(client.Receive(), message) << "game messages come back as they are";
    }

    // Session datagrams come back with the server's own numbers.
    raw_test::UdpClient udp;
    for (std::uint32_t clientSeq : {1u, 2u, 2u, 9u}) {
        udp.SendTo(server->UdpPort(), SessionDatagram(clientSeq, id, tag, {'x'}));
    }
    for (std::uint32_t serverSeq = 1; serverSeq <= 4; ++serverSeq) {
        EXPECT_EQ(udp.Receive(), SessionDatagram(serverSeq, id, tag, {'x'}));
    }
    // Another tag is no session datagram, and no control message either: dropped. The reply
    // to the next one shows that nothing came in between.
    udp.SendTo(server->UdpPort(), SessionDatagram(1, id, tag ^ 1, {'x'}));
    udp.SendTo(server->UdpPort(), SessionDatagram(1, id, tag, {}));
    EXPECT_EQ(udp.Receive(), SessionDatagram(5, id, tag, {}));

    const auto list = server->Command("list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rfind("client=1 from=127.0.0.1:", 0), 0u) << list[0];
    EXPECT_NE(list[0].find("session=" + std::to_string(id)), std::string::npos);
    EXPECT_EQ(list[1], "ok");
    const auto stats = server->Command("stats");
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(raw_test::Stat(stats, "clients"), 1);
    EXPECT_EQ(raw_test::Stat(stats, "udp_in"), 5 * 11 + 10) << "the datagrams above";

    EXPECT_EQ(server->Command("elsewhere 1"), std::vector<std::string>{"ok"});
    EXPECT_EQ(client.Receive(), (Bytes{0x82, 0x04}));
    EXPECT_EQ(server->Command("elsewhere 2"), std::vector<std::string>{"error: no client 2"});
    EXPECT_EQ(server->Command("close 1"), std::vector<std::string>{"ok"});
    EXPECT_TRUE(client.ClosedByServer());
    EXPECT_TRUE(server->WaitForLine("close client=1"));
    EXPECT_EQ(server->Command("list"), std::vector<std::string>{"ok"});
    EXPECT_EQ(server->Command("fly away"),
              std::vector<std::string>{"error: unknown command 'fly' (see --help)"});
    server->Stop();
}

TEST_P(RefServerModes, RefusesOrIsFullWhenAsked) {
    struct Case {
        std::vector<std::string> options;
        Bytes answer;
    };
    const Case cases[] = {{{"--refuse-version"}, {200, 0, 1, 0}},
                          {{"--server-full", "7"}, {201, 0, 7, 0}},
                          {{"--server-full", "-1"}, {201, 0, 0xFF, 0xFF}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front());
        auto server = StartServer(c.options);
        ASSERT_TRUE(server);
        raw_test::TcpClient client(server->TcpPort());
        ASSERT_TRUE(client.Send(Hello(20111028)));
        EXPECT_EQ(client.Receive(), c.answer);
        // No session info follows: the next message is the echo.
        ASSERT_TRUE(client.Send({5, 0}));
        EXPECT_EQ(client.Receive(), (Bytes{5, 0}));
    }
}

TEST_P(RefServerModes, IntroducesRegisteredPeersToEachOther) {
    auto server = StartServer();
    ASSERT_TRUE(server);
    raw_test::UdpClient a, b, stranger;
    a.SendTo(server->UdpPort(), Register(11));
    b.SendTo(server->UdpPort(), Register(22));
    ASSERT_TRUE(server->WaitForLine("register peer=22"));

    // An unknown wanted id and a requester that is not who it claims get no answer; the answer
    // to the good request that follows shows that nothing came before it.
    a.SendTo(server->UdpPort(), Request(99, 11));
    stranger.SendTo(server->UdpPort(), Request(22, 11));
    a.SendTo(server->UdpPort(), Request(22, 11));

    auto expectIntroduction = [](raw_test::UdpClient& to, std::uint32_t id, std::uint16_t port) {
        const auto intro = to.Receive();
        ASSERT_TRUE(intro);
        ASSERT_EQ(intro->size(), 80u);
        EXPECT_EQ(GetU16(*intro, 0), 203);
        EXPECT_EQ(GetU32(*intro, 76), 1u) << "the server offers its relay";
        EXPECT_EQ(GetU32(*intro, 2), id);
        const std::string address = "127.0.0.1";
        for (std::size_t i = 0; i < 33; ++i) {
            const unsigned expected = i < address.size() ? address[i] : 0;
            EXPECT_EQ(GetU16(*intro, 6 + 2 * i), expected) << "unit " << i;
        }
        EXPECT_EQ(GetU32(*intro, 72), port);
    };
    expectIntroduction(a, 22, b.Port());
    expectIntroduction(b, 11, a.Port());
    EXPECT_FALSE(raw_test::WaitReadable(stranger.Fd(), 0));

    const auto peers = server->Command("peers");
    ASSERT_EQ(peers.size(), 3u);
    EXPECT_EQ(peers[0], "peer=11 from=127.0.0.1:" + std::to_string(a.Port()));
}

// The relay hands a 103's datagram to the peer it names, as a 204 with the sender's id in
// front, only between registered peers and only from where the sender registered.
TEST_P(RefServerModes, RelaysBetweenRegisteredPeersOnly) {
    auto server = StartServer();
    ASSERT_TRUE(server);
    raw_test::UdpClient a, b, stranger;
    a.SendTo(server->UdpPort(), Register(11));
    b.SendTo(server->UdpPort(), Register(22));
    ASSERT_TRUE(server->WaitForLine("register peer=22"));

    const Bytes payload{'h', 'i', 0, 1};
    stranger.SendTo(server->UdpPort(), raw_test::Relay(22, 11, payload));  // not where 11 is
    a.SendTo(server->UdpPort(), raw_test::Relay(99, 11, payload));         // an unknown peer
    a.SendTo(server->UdpPort(), raw_test::Relay(11, 11, payload));         // itself
    a.SendTo(server->UdpPort(), Bytes{103, 0, 22, 0, 0, 0, 11, 0, 0});     // too short
    a.SendTo(server->UdpPort(), raw_test::Relay(22, 11, payload));
    b.SendTo(server->UdpPort(), raw_test::Relay(11, 22, {}));
    EXPECT_EQ(b.Receive(), (Bytes{204, 0, 11, 0, 0, 0, 'h', 'i', 0, 1}))
        << "the first datagram b is sent";
    EXPECT_EQ(a.Receive(), (Bytes{204, 0, 22, 0, 0, 0}));
    EXPECT_FALSE(raw_test::WaitReadable(a.Fd(), 0)) << "nothing of the bad ones";
    EXPECT_FALSE(raw_test::WaitReadable(stranger.Fd(), 0));
    EXPECT_EQ(Stat(server->Command("stats"), "relayed"), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, RefServerModes,
                         ::testing::Values(RefServer::Mode::kInProcess, RefServer::Mode::kProgram),
                         [](const auto& info) {
                             return info.param == RefServer::Mode::kInProcess ? "InProcess"
                                                                              : "Program";
                         });

// Driven by the caller with a clock of the test's own: a peer is forgotten after the time-out
// and kept by a register that comes in time, or by a datagram it relays from where it
// registered.
TEST(RefServerRendezvous, ForgetsPeersThatStopRegistering) {
    auto now = std::chrono::steady_clock::time_point{};
    const auto parsed = refserver::ParseOptions({"--peer-timeout", "1000"});
    ASSERT_TRUE(parsed.options);
    refserver::Options options = *parsed.options;
    options.clock = [&now] { return now; };
    refserver::Server server(options);
    ASSERT_TRUE(server.Start());
    raw_test::UdpClient a, b;
    auto deliver = [&](raw_test::UdpClient& from, const Bytes& bytes) {
        from.SendTo(server.UdpPort(), bytes);
        server.RunOnce(raw_test::kWaitMs);
    };
    deliver(a, Register(1));
    deliver(b, Register(2));
    now += std::chrono::milliseconds(1000);
    deliver(a, Register(1));  // in time: 1 stays
    deliver(a, Request(2, 1));
    ASSERT_TRUE(a.Receive()) << "2 registered exactly 1000 ms ago is still known";
    ASSERT_TRUE(b.Receive());
    now += std::chrono::milliseconds(1);
    deliver(a, Request(2, 1));
    EXPECT_FALSE(raw_test::WaitReadable(a.Fd(), 0)) << "2 is forgotten";
    EXPECT_EQ(
        server.Command("peers"),
        (std::vector<std::string>{"peer=1 from=127.0.0.1:" + std::to_string(a.Port()), "ok"}));

    deliver(b, Register(2));
    now += std::chrono::milliseconds(600);
    deliver(a, raw_test::Relay(2, 1, {}));
    ASSERT_TRUE(b.Receive());
    now += std::chrono::milliseconds(600);  // 1201 ms since 1 last registered
    EXPECT_EQ(
        server.Command("peers"),
        (std::vector<std::string>{"peer=1 from=127.0.0.1:" + std::to_string(a.Port()), "ok"}));
}

TEST(RefServerOptions, ExplainsBadWords) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--port", "65536"}, "--port takes a port from 0 to 65535, not '65536'"},
        {{"--port"}, "--port needs a value"},
        {{"--bind", "localhost"}, "--bind takes a numeric IPv4 or IPv6 address, not 'localhost'"},
        {{"--server-full", "40000"},
         "--server-full takes a count from -32768 to 32767, not '40000'"},
        {{"--peer-timeout", "0"}, "--peer-timeout takes milliseconds above 0, not '0'"},
        {{"--idle-timeout", "-1"}, "--idle-timeout takes milliseconds from 0, not '-1'"},
        {{"--max-clients", "0"}, "--max-clients takes a count above 0, not '0'"},
        {{"--peers-per-address", "4294967296"},
         "--peers-per-address takes a count above 0, not '4294967296'"},
        {{"--loud"}, "unknown option '--loud' (see --help)"},
    };
    for (const Case& c : cases) {
        const auto parsed = refserver::ParseOptions(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, c.error);
    }
    const auto parsed = refserver::ParseOptions(
        {"--bind", "::1", "--port", "0", "--udp-port", "0", "--server-full", "3"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->bindAddress, "::1");
    EXPECT_EQ(parsed.options->udpPort, 0);
    EXPECT_EQ(parsed.options->serverFull, 3);
    EXPECT_TRUE(refserver::ParseOptions({"--help"}).help);

    // The defaults: a peer is forgotten when clients drop it; the limits are on.
    const refserver::Options defaults = *refserver::ParseOptions({}).options;
    EXPECT_EQ(defaults.peerTimeoutMs, 10000u);
    EXPECT_EQ(defaults.maxClients, 1000u);
    EXPECT_EQ(defaults.idleTimeoutMs, 300000u);
    EXPECT_EQ(defaults.peersPerAddress, 256u);
    const auto set = refserver::ParseOptions(
        {"--idle-timeout", "0", "--max-clients", "6000", "--peers-per-address", "1"});
    ASSERT_TRUE(set.options);
    EXPECT_EQ(set.options->idleTimeoutMs, 0u);
    EXPECT_EQ(set.options->maxClients, 6000u);
    EXPECT_EQ(set.options->peersPerAddress, 1u);
}

}  // namespace

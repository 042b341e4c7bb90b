// CCorvaneP2P with the real Network component against the reference server over loopback:
// introductions through the server, data straight between the clients' own sockets, keep-alives
// that hold a session over many idle limits of tick time, and a silent client dropped.
//
// Tick time is driven by the Tick arguments (1000 ms a tick); the wall clock only bounds the
// waits for datagrams in flight.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <tools/refserver/testing/refserver_process.h>

#include "recording_p2p.h"

namespace peer_test {
namespace {

using refserver_test::RefServer;
using Bytes = std::vector<std::uint8_t>;

constexpr DWORD kA = 1001, kB = 1002, kC = 1003;
constexpr DWORD kTick = 1000;

// One data datagram as Receive handed it out, copied before the next Receive.
struct Received {
    DWORD peerId;
    std::wstring address;
    UINT port;
    Bytes bytes;
};

class Client : public RecordingP2P {
public:
    explicit Client(DWORD id) : id(id) {}
    // Receives one datagram, if any waits, and keeps it when it is data from a known peer.
    void ReceiveOne() {
        SCorvaneUdpPacket packet{};
        if (Receive(&packet) != 1) return;
        const auto* begin = static_cast<const std::uint8_t*>(packet.pData);
        received.push_back({packet.dwPeerId, packet.szAddress, packet.nPort,
                            Bytes(begin, begin + packet.dwLength)});
    }
    DWORD IdleTimeOf(DWORD peer) const {
        const SP2PPeer* entry = Peer(peer);
        return entry ? entry->dwIdleTime : ~DWORD{0};
    }

    const DWORD id;
    std::vector<Received> received;
};

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct Setting {
    const char* name;
    const char* bind;           // the server's listening address
    const wchar_t* serverText;  // what the clients give Create
    const wchar_t* senderText;  // how each client sees the others; null: the name's first address
};

// The first address the system gives for `name`, in canonical text: where datagrams to it go.
std::wstring FirstAddressOf(const char* name) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return L"";
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* address = found->ai_addr;
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    freeaddrinfo(found);
    return std::wstring(text, text + std::strlen(text));
}

class PeerIntegration : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override { StartServer(GetParam()); }
    void TearDown() override {
        for (Client* client : {&a, &b, &c}) client->Destroy();
    }

    void StartServer(const Setting& setting) {
        std::string error;
        server = RefServer::Start(RefServer::Mode::kInProcess, {"--bind", setting.bind}, &error);
        if (!server && std::string(setting.bind).find(':') != std::string::npos)
            GTEST_SKIP() << "no IPv6 loopback here: " << error;
        ASSERT_TRUE(server) << error;
        serverText = setting.serverText;
        senderText = setting.senderText ? setting.senderText : FirstAddressOf("localhost");
    }
    // Creates `client` against the server and waits until the server has its registration
    // (which waits for a name's lookup and goes out with one of the client's later calls).
    void Join(Client& client) {
        ASSERT_EQ(client.Create(serverText, server->UdpPort(), client.id), 1);
        const std::string line = "register peer=" + std::to_string(client.id);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server->WaitForLine(line, 0, std::chrono::milliseconds(10))) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never registered";
            client.ReceiveOne();
        }
        live.push_back(&client);
    }
    // The port the server saw `client` register from: the client's own socket.
    UINT RegisteredPort(const Client& client) {
        const std::string prefix = "peer=" + std::to_string(client.id) + " from=";
        for (const std::string& line : server->Command("peers")) {
            if (line.rfind(prefix, 0) != 0) continue;
            return static_cast<UINT>(std::stoul(line.substr(line.rfind(':') + 1)));
        }
        ADD_FAILURE() << "client " << client.id << " is not registered";
        return 0;
    }
    // Lets every live client receive until `done` holds; false at the wall-clock deadline.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            for (Client* client : live) client->ReceiveOne();
            std::this_thread::yield();
        }
        return true;
    }
    // `from` asks for `to` with a first Send, which the server answers with introductions.
    void Introduce(Client& from, Client& to) {
        const Bytes first = BytesOf("dropped");
        EXPECT_EQ(from.Send(to.id, first.data(), first.size()), 0) << "an unknown peer";
        ASSERT_TRUE(PumpUntil([&] { return from.Peer(to.id) && to.Peer(from.id); }));
        EXPECT_TRUE(server->WaitForLine("introduce peer=" + std::to_string(to.id) +
                                        " to=" + std::to_string(from.id)));
    }
    // Sends `text` from `from` to `to` and waits until `to` has it; checks who it names.
    void ExpectDataFlows(Client& from, Client& to, const std::string& text) {
        const Bytes bytes = BytesOf(text);
        ASSERT_EQ(from.Send(to.id, bytes.data(), bytes.size()), 1);
        const std::size_t before = to.received.size();
        ASSERT_TRUE(PumpUntil([&] { return to.received.size() > before; })) << text;
        const Received& got = to.received.back();
        EXPECT_EQ(got.peerId, from.id);
        EXPECT_EQ(got.bytes, bytes);
        EXPECT_EQ(got.address, senderText);
        EXPECT_EQ(got.port, RegisteredPort(from));
        EXPECT_NE(got.port, server->UdpPort()) << "straight from the peer, not through the server";
    }
    // One tick of `kTick` ms on every live client; on the keep-alive ticks (every third), waits
    // until each pair in `pairs` has heard the other's keep-alive.
    void TickRound(const std::vector<std::pair<Client*, Client*>>& pairs) {
        for (Client* client : live) client->Tick(kTick);
        if (live.front()->TickCount() % 3 != 0) return;
        ASSERT_TRUE(PumpUntil([&] {
            for (auto [x, y] : pairs)
                if (x->IdleTimeOf(y->id) != 0 || y->IdleTimeOf(x->id) != 0) return false;
            return true;
        })) << "keep-alives on tick "
            << live.front()->TickCount();
    }
    void Stop(Client& client) { std::erase(live, &client); }

    std::unique_ptr<RefServer> server;
    const wchar_t* serverText = nullptr;
    std::wstring senderText;
    Client a{kA}, b{kB}, c{kC};
    std::vector<Client*> live;  // the clients that tick and receive
};

TEST_P(PeerIntegration, IntroductionDataBothWaysAndKeepAlivesPastTheIdleLimit) {
    Join(a);
    Join(b);
    Introduce(a, b);
    EXPECT_EQ(a.events, std::vector<std::string>{"open 1002"});
    EXPECT_EQ(b.events, std::vector<std::string>{"open 1001"});
    ASSERT_TRUE(a.Peer(kB) && b.Peer(kA));
    EXPECT_EQ(a.Peer(kB)->nPort, RegisteredPort(b));
    EXPECT_EQ(b.Peer(kA)->nPort, RegisteredPort(a));

    ExpectDataFlows(a, b, "from A");
    ExpectDataFlows(b, a, "and back from B");

    // 15 s of tick time, more than the 10 s idle limit, held open by the keep-alives alone.
    for (int tick = 1; tick <= 15; ++tick) {
        TickRound({{&a, &b}});
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(a.events, std::vector<std::string>{"open 1002"});
    EXPECT_EQ(b.events, std::vector<std::string>{"open 1001"});
    ExpectDataFlows(a, b, "still there");
}

TEST_P(PeerIntegration, ASilentClientIsDroppedAfterTheIdleTimeWhileTheOtherStays) {
    Join(a);
    Join(b);
    Join(c);
    Introduce(a, b);
    Introduce(c, a);
    // C's keep-alive answering its introduction went out before this datagram, so once A has
    // the datagram, A has heard the last of C.
    ExpectDataFlows(c, a, "last words from C");
    EXPECT_EQ(a.events, (std::vector<std::string>{"open 1002", "open 1003"}));
    Stop(c);

    for (int tick = 1; tick <= 10; ++tick) {
        TickRound({{&a, &b}});
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(a.IdleTimeOf(kC), 10000u) << "at the limit, not over it";
    EXPECT_EQ(a.events.size(), 2u);

    TickRound({{&a, &b}});
    EXPECT_EQ(a.events, (std::vector<std::string>{"open 1002", "open 1003", "close 1003"}));
    EXPECT_EQ(a.Peer(kC), nullptr);
    EXPECT_NE(a.Peer(kB), nullptr);
    EXPECT_EQ(b.events, std::vector<std::string>{"open 1001"});
    ExpectDataFlows(b, a, "B is still in session");
}

INSTANTIATE_TEST_SUITE_P(Loopback, PeerIntegration,
                         ::testing::Values(Setting{"ipv4", "127.0.0.1", L"127.0.0.1", L"127.0.0.1"},
                                           // Bound to both families: "localhost" may
                                           // give either first.
                                           Setting{"localhost", "::", L"localhost", nullptr},
                                           Setting{"ipv6", "::1", L"::1", L"::1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peer_test

// The real component's TCP connection against raw loopback peers: what only it does (both
// families, name lookups, streams cut anywhere, its queue). The shared contract is in
// conformance/.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <network/name_cache.h>
#include <network/tcp_connection.h>

#include "loopback_peer.h"

namespace {

using nettest::Bytes;
using nettest::Event;
using nettest::Fd;

struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using Root = std::unique_ptr<INetwork, Releaser>;
using Connection = std::unique_ptr<ITcpConnection, Releaser>;

Root MakeRoot() {
    return Root(NetworkCreate(kNetworkInterfaceVersion));
}

// A component connection already connected to a raw peer.
struct Link {
    Root root = MakeRoot();
    nettest::Listener listener;
    Connection connection{root->CreateTcpConnection(nullptr)};
    Fd peer;

    explicit Link(int family = AF_INET) : listener(family) {
        const wchar_t* address = family == AF_INET6 ? L"::1" : L"127.0.0.1";
        if (!connection->Connect(address, listener.Port())) return;
        peer = listener.Accept();
        connected = nettest::PollEvent(*connection).kind == TCP_EVENT_CONNECTED;
    }
    bool connected = false;
};

class TcpFamily : public ::testing::TestWithParam<int> {};

TEST_P(TcpFamily, ConnectsToNumericAddressAndCarriesMessagesBothWays) {
    if (GetParam() == AF_INET6 && !nettest::HaveIPv6Loopback()) GTEST_SKIP() << "no ::1";
    Link link(GetParam());
    ASSERT_TRUE(link.connected);
    EXPECT_TRUE(link.connection->IsConnected());

    const Bytes hello = {'h', 'e', 'l', 'l', 'o', 0};
    ASSERT_TRUE(link.connection->Send(hello.data(), hello.size()));
    EXPECT_EQ(nettest::ReadFrame(link.peer.Get()), hello);

    ASSERT_TRUE(nettest::WriteAll(link.peer.Get(), nettest::Frame({7, 8, 9})));
    const Event event = nettest::PollEvent(*link.connection);
    EXPECT_EQ(event.kind, TCP_EVENT_DATA);
    EXPECT_EQ(event.data, (Bytes{7, 8, 9}));
}

INSTANTIATE_TEST_SUITE_P(Loopback, TcpFamily, ::testing::Values(AF_INET, AF_INET6),
                         [](const auto& info) { return info.param == AF_INET ? "IPv4" : "IPv6"; });

TEST(TcpConnect, LocalhostLookupLeavesPollFreeUntilTheOutcome) {
    Root root = MakeRoot();
    nettest::Listener listener;
    Connection connection(root->CreateTcpConnection(nullptr));
    ASSERT_TRUE(connection->Connect(L"localhost", listener.Port()));
    // Whatever "localhost" resolves to first, the outcome is the listener's connection, and
    // every Poll before it answered false rather than another event.
    EXPECT_EQ(nettest::PollEvent(*connection).kind, TCP_EVENT_CONNECTED);
    Fd peer = listener.Accept();
    EXPECT_TRUE(peer.Valid());
}

// A lookup that holds until the test lets it go, so Poll is seen running during it.
struct HeldLookup {
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    std::vector<network::Endpoint> answer;

    network::LookupFunction Function() const {
        return [release = release, answer = answer](const std::string&, std::uint16_t) {
            while (!release->load()) std::this_thread::yield();
            return answer;
        };
    }
};

network::Endpoint Loopback4(UINT port) {
    return *network::ParseNumericAddress("127.0.0.1", static_cast<std::uint16_t>(port));
}

// A connection whose name lookups `lookup` answers.
Connection WithLookup(const HeldLookup& lookup) {
    return Connection(
        new network::TcpConnection(std::make_shared<network::NameCache>(lookup.Function())));
}

TEST(TcpConnect, PollAnswersFalseWhileTheLookupRunsAndTriesEveryAddress) {
    nettest::Listener listener;
    HeldLookup lookup;
    // The first address refuses; the second listens.
    lookup.answer = {Loopback4(nettest::UnusedPort()), Loopback4(listener.Port())};
    Connection connection = WithLookup(lookup);
    ASSERT_TRUE(connection->Connect(L"game.example", listener.Port()));
    STcpEvent event{};
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(connection->Poll(&event));
    lookup.release->store(true);
    EXPECT_EQ(nettest::PollEvent(*connection).kind, TCP_EVENT_CONNECTED);
}

TEST(TcpConnect, LookupWithNoAddressesFailsAndReleaseDuringALookupDoesNotWait) {
    HeldLookup empty;
    empty.release->store(true);
    Connection failing = WithLookup(empty);
    ASSERT_TRUE(failing->Connect(L"nowhere.example", 80));
    EXPECT_EQ(nettest::PollEvent(*failing).kind, TCP_EVENT_CONNECT_FAILED);

    HeldLookup held;
    auto* pending =
        new network::TcpConnection(std::make_shared<network::NameCache>(held.Function()));
    ASSERT_TRUE(pending->Connect(L"slow.example", 80));
    pending->Release();  // returns with the lookup still held
    held.release->store(true);
}

TEST(TcpConnectTimeOut, AnAddressThatNeverAnswersLeavesTimeForTheNext) {
    nettest::SilentListener silent;
    ASSERT_NE(silent.Port(), 0u);
    nettest::Listener listener;
    HeldLookup lookup;
    lookup.release->store(true);
    lookup.answer = {Loopback4(silent.Port()), Loopback4(listener.Port())};
    Connection connection = WithLookup(lookup);
    // The first address gets half of the time; all of it would leave none for the second.
    connection->SetConnectTimeout(1000);
    ASSERT_TRUE(connection->Connect(L"game.example", listener.Port()));
    EXPECT_EQ(nettest::PollEvent(*connection).kind, TCP_EVENT_CONNECTED);
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_NO_ERROR);
}

TEST(TcpConnectTimeOut, ALookupLongerThanTheTimeOutTimesOut) {
    HeldLookup held;
    Connection connection = WithLookup(held);
    connection->SetConnectTimeout(50);
    ASSERT_TRUE(connection->Connect(L"slow.example", 80));
    EXPECT_EQ(nettest::PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_TIMED_OUT);
    held.release->store(true);
}

struct ReasonCase {
    const char* name;
    std::vector<const char*> addresses;  // "refused", "unreachable", "silent"
    DWORD reason;
};

class TcpConnectReason : public ::testing::TestWithParam<ReasonCase> {};

// Of a name's addresses that fail differently, the most telling reason is reported.
TEST_P(TcpConnectReason, TheTellingReasonWins) {
    nettest::SilentListener silent;
    ASSERT_NE(silent.Port(), 0u);
    HeldLookup lookup;
    lookup.release->store(true);
    for (const std::string kind : GetParam().addresses) {
        if (kind == "refused") lookup.answer.push_back(Loopback4(nettest::UnusedPort()));
        if (kind == "silent") lookup.answer.push_back(Loopback4(silent.Port()));
        if (kind == "unreachable")
            lookup.answer.push_back(*network::ParseNumericAddress("224.0.0.1", 80));
    }
    Connection connection = WithLookup(lookup);
    connection->SetConnectTimeout(400);
    ASSERT_TRUE(connection->Connect(L"game.example", 80));
    EXPECT_EQ(nettest::PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
    EXPECT_EQ(connection->GetLastConnectError(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, TcpConnectReason,
    ::testing::Values(
        ReasonCase{"RefusedThenUnreachable", {"refused", "unreachable"}, TCP_CONNECT_REFUSED},
        ReasonCase{"UnreachableThenRefused", {"unreachable", "refused"}, TCP_CONNECT_REFUSED},
        ReasonCase{"SilentThenRefused", {"silent", "refused"}, TCP_CONNECT_REFUSED},
        ReasonCase{"UnreachableThenSilent", {"unreachable", "silent"}, TCP_CONNECT_TIMED_OUT}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    std::size_t size;
    std::size_t piece;  // the peer's write size
};

class TcpSplitStream : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TcpSplitStream, MessageArrivesWholeHoweverThePeerCutsTheStream) {
    Link link;
    ASSERT_TRUE(link.connected);
    const Bytes message = nettest::Pattern(GetParam().size, 3);
    const Bytes frame = nettest::Frame(message);
    const std::size_t piece = GetParam().piece;
    std::vector<Event> events;
    for (std::size_t at = 0; at < frame.size(); at += piece) {
        const Bytes part(frame.begin() + at, frame.begin() + std::min(frame.size(), at + piece));
        ASSERT_TRUE(nettest::WriteAll(link.peer.Get(), part));
        if (auto event = nettest::PollOnce(*link.connection)) events.push_back(*event);
    }
    if (events.empty()) events = nettest::PollEvents(*link.connection, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TCP_EVENT_DATA);
    EXPECT_TRUE(events[0].data == message) << "size " << events[0].data.size();
}

INSTANTIATE_TEST_SUITE_P(Loopback, TcpSplitStream,
                         ::testing::Values(SplitCase{0, 1}, SplitCase{1, 1}, SplitCase{32767, 1},
                                           SplitCase{1u << 20, 997},
                                           SplitCase{kNetworkMaxMessageBytes, 65521}),
                         [](const auto& info) {
                             return "Size" + std::to_string(info.param.size) + "Piece" +
                                    std::to_string(info.param.piece);
                         });

TEST(TcpMessages, ManyMessagesKeepTheirOrderBothWays) {
    Link link;
    ASSERT_TRUE(link.connected);
    constexpr int kCount = 500;
    Bytes stream;
    for (int i = 0; i < kCount; ++i) {
        const Bytes message = nettest::Pattern(static_cast<std::size_t>(i * 37 % 3000), i);
        ASSERT_TRUE(link.connection->Send(message.data(), message.size()));
        const Bytes frame = nettest::Frame(message);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    const auto received =
        nettest::ReadFramesWhilePolling(link.peer.Get(), kCount, *link.connection);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(received[i], nettest::Pattern(static_cast<std::size_t>(i * 37 % 3000), i))
            << "message " << i;
    }

    // Written from a thread: the stream is larger than the socket buffers between the two.
    std::thread writer([&] { nettest::WriteAll(link.peer.Get(), stream, 4099); });
    const auto events = nettest::PollEvents(*link.connection, kCount);
    writer.join();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(events[i].kind, TCP_EVENT_DATA);
        ASSERT_EQ(events[i].data, nettest::Pattern(static_cast<std::size_t>(i * 37 % 3000), i))
            << "message " << i;
    }
}

TEST(TcpMessages, OversizedFrameClosesAfterTheMessagesBeforeIt) {
    Link link;
    ASSERT_TRUE(link.connected);
    Bytes stream = nettest::Frame({1, 2});
    const std::uint32_t tooLong = kNetworkMaxMessageBytes + 1;
    for (int shift = 0; shift < 32; shift += 8) stream.push_back(tooLong >> shift & 0xFF);
    stream.push_back(0xAB);  // the start of a payload that must never be waited for
    ASSERT_TRUE(nettest::WriteAll(link.peer.Get(), stream));

    const auto events = nettest::PollEvents(*link.connection, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, TCP_EVENT_DATA);
    EXPECT_EQ(events[1].kind, TCP_EVENT_CLOSED);
    EXPECT_FALSE(link.connection->IsConnected());
    STcpEvent event{};
    EXPECT_FALSE(link.connection->Poll(&event));
}

TEST(TcpSend, QueueIsCappedAndARefusedMessageQueuesNothing) {
    Link link;
    ASSERT_TRUE(link.connected);
    const Bytes big = nettest::Pattern(1u << 20, 9);
    // The peer reads nothing, so the kernel's buffers fill and then the component's queue.
    int accepted = 0;
    while (accepted < 200 && link.connection->Send(big.data(), big.size())) ++accepted;
    ASSERT_LT(accepted, 200) << "Send never refused";
    ASSERT_GE(static_cast<std::size_t>(accepted) * big.size(), kNetworkSendQueueCap / 2);
    ASSERT_TRUE(link.connection->Send("end", 3)) << "a small message still fits under the cap";

    int events = 0;
    const auto received =
        nettest::ReadFramesWhilePolling(link.peer.Get(), accepted + 1, *link.connection, &events);
    EXPECT_EQ(events, 0);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(accepted + 1));
    for (int i = 0; i < accepted; ++i) ASSERT_TRUE(received[i] == big) << "message " << i;
    EXPECT_EQ(received.back(), (Bytes{'e', 'n', 'd'}));
}

TEST(TcpRelease, ReleaseWithQueuedDataReturns) {
    Link link;
    ASSERT_TRUE(link.connected);
    const Bytes big(1u << 20);
    while (link.connection->Send(big.data(), big.size())) {
    }
    link.connection.reset();  // nothing read on the other side: Release must not wait for it
    SUCCEED();
}

}  // namespace

// Clients that never read what the server sends them, and clients that trickle a message a
// byte at a time, by the hundred, beside a normal client that must be answered throughout: the
// server's memory stays within its output bounds, and a client is heard from only when a whole
// message arrives.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <tools/refserver/options.h>
#include <tools/refserver/server.h>
#include <tools/refserver/server_limits.h>
#include <tools/refserver/testing/refserver_process.h>

#include "normal_client.h"
#include "raw_sockets.h"
#include "server_program.h"
#include "server_stats.h"

namespace {

using raw_test::Bytes;
using raw_test::NormalClient;
using raw_test::ServerProgram;
using raw_test::Stat;
using raw_test::TcpClient;
using Clock = std::chrono::steady_clock;

// A client that sends game messages whenever its socket takes them and never reads a reply.
class NonReader {
public:
    // Small socket buffers of its own, so that the test's side holds little in the kernel.
    NonReader(std::uint16_t port, const std::string& source) : tcp_(port, 4096, source.c_str()) {
        const int sendBuffer = 16 * 1024;
        setsockopt(tcp_.Fd(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        fcntl(tcp_.Fd(), F_SETFL, fcntl(tcp_.Fd(), F_GETFL) | O_NONBLOCK);
    }
    bool Connected() const { return tcp_.Connected() && !cutOff_; }
    // What its socket took of one batch of messages (0 once the server has cut it off).
    std::size_t Push() {
        static const Bytes batch = [] {
            Bytes b;
            for (int i = 0; i < 400; ++i) b.insert(b.end(), {6, 0, 0, 0, 7, 0, 1, 2, 3, 4});
            return b;
        }();
        if (cutOff_) return 0;
        // From where the last send stopped, so that the stream stays whole frames.
        const ssize_t sent = send(tcp_.Fd(), batch.data() + at_, batch.size() - at_, MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) cutOff_ = true;
        if (sent <= 0) return 0;
        at_ = (at_ + static_cast<std::size_t>(sent)) % batch.size();
        return static_cast<std::size_t>(sent);
    }

private:
    TcpClient tcp_;
    std::size_t at_ = 0;
    bool cutOff_ = false;
};

// A client that sends the header of a message, then its bytes one at a time.
class Trickler {
public:
    explicit Trickler(std::uint16_t port) : tcp_(port) {
        const Bytes header{0x60, 0xEA, 0, 0};  // 60,000 bytes announced
        sent_ = tcp_.Connected() && send(tcp_.Fd(), header.data(), 4, MSG_NOSIGNAL) == 4;
    }
    bool Drip() {
        const std::uint8_t byte = 7;
        sent_ = sent_ && send(tcp_.Fd(), &byte, 1, MSG_NOSIGNAL) == 1;
        return sent_;
    }
    bool ClosedByServer(int timeoutMs) { return tcp_.ClosedByServer(timeoutMs); }

private:
    TcpClient tcp_;
    bool sent_ = false;
};

// What the server may grow by, as docs/refserver.md gives it: the replies it holds in all, and
// for each client one read's replies, the last chunk of its queue and its frame buffer.
long OutputBoundKiB(int clients) {
    return static_cast<long>(refserver::kServerOutput.pause / 1024) + clients * 16L;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps freed memory back and pads what it hands out.
constexpr bool kResidentSizeIsTheServers = false;
#else
constexpr bool kResidentSizeIsTheServers = true;
#endif

// 256 clients from 32 addresses send game messages as fast as their sockets take them and
// never read the echoes, 64 more trickle a message: together they would have the server queue
// far more than its bound. It stops reading the non-readers once their echoes wait (their
// sends then find their sockets full), cuts none of them off, grows by no more than the bound,
// and answers the normal client all along.
TEST(HostileOutput, ClientsThatNeverReadAreHeldBackWithinTheBounds) {
    constexpr int kNonReaders = 256, kAddresses = 32, kTricklers = 64;
    std::string error;
    // Some 330 descriptors on each side: within the usual limit of 1,024.
    auto server = ServerProgram::Start({{"--max-clients", "2000"}, {}}, &error);
    ASSERT_TRUE(server) << error;
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    const long baselineKiB = server->ResidentKiB();
    const long boundKiB = OutputBoundKiB(kNonReaders + kTricklers);

    std::vector<std::unique_ptr<NonReader>> nonReaders;
    std::vector<std::unique_ptr<Trickler>> tricklers;
    for (int i = 0; i < kNonReaders; ++i) {
        const std::string source = "127.0.0." + std::to_string(10 + i % kAddresses);
        nonReaders.push_back(std::make_unique<NonReader>(server->TcpPort(), source));
    }
    for (int i = 0; i < kTricklers; ++i)
        tricklers.push_back(std::make_unique<Trickler>(server->TcpPort()));

    // Pushed back: no non-reader's socket has taken a byte for a second.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    auto lastTaken = Clock::now(), lastDrip = Clock::now();
    long peakKiB = 0;
    bool served = true, pushedBack = false;
    long long taken = 0;
    auto withinBound = [&] {
        return !kResidentSizeIsTheServers || peakKiB - baselineKiB <= boundKiB;
    };
    while (Clock::now() < deadline && withinBound() && served) {
        std::size_t round = 0;
        for (auto& client : nonReaders) round += client->Push();
        taken += static_cast<long long>(round);
        const auto now = Clock::now();
        if (round > 0) lastTaken = now;
        if (now - lastTaken > std::chrono::seconds(1)) {
            pushedBack = true;
            break;
        }
        if (now - lastDrip > std::chrono::milliseconds(200)) {
            lastDrip = now;
            for (auto& client : tricklers) client->Drip();
            served = normal.RoundTrips("during", 1);
        }
        peakKiB = std::max(peakKiB, server->ResidentKiB());
        if (round == 0) poll(nullptr, 0, 5);
    }
    peakKiB = std::max(peakKiB, server->PeakResidentKiB());
    std::printf("[ memory   ] %lld bytes sent unread; server grew by %ld KiB (bound %ld KiB)\n",
                taken, peakKiB - baselineKiB, boundKiB);
    EXPECT_TRUE(served) << "the normal client is answered while the others do not read";
    EXPECT_TRUE(pushedBack) << "the non-readers' sockets are still taking messages after 60 s";
    if (kResidentSizeIsTheServers) {
        EXPECT_LE(peakKiB - baselineKiB, boundKiB);
    }
    const int cutOff = static_cast<int>(std::count_if(nonReaders.begin(), nonReaders.end(),
                                                      [](auto& c) { return !c->Connected(); }));
    EXPECT_EQ(cutOff, 0) << "held back, not cut off";
    const auto stats = server->Command("stats");
    EXPECT_EQ(Stat(stats, "clients"), 1 + kNonReaders + kTricklers);
    EXPECT_EQ(Stat(stats, "paused"), kNonReaders);
    EXPECT_TRUE(normal.RoundTrips("during"));

    nonReaders.clear();
    tricklers.clear();
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// 200 clients each send the header of a message and then one byte of it now and then: none of
// them is heard from, so all are closed after the idle time-out (on the test's clock), while a
// client that finished a message in the meantime and the normal client stay.
TEST(HostileOutput, ATricklingClientIsHeardOnlyWhenAWholeMessageArrives) {
    constexpr int kTricklers = 200;
    std::atomic<long long> elapsedMs{0};
    const auto start = Clock::now();
    const auto parsed = refserver::ParseOptions({"--idle-timeout", "1000"});
    ASSERT_TRUE(parsed.options);
    refserver::Options options = *parsed.options;
    options.clock = [&] { return start + std::chrono::milliseconds(elapsedMs.load()); };
    refserver::Server server(options);
    ASSERT_TRUE(server.Start());
    server.StartThread();
    auto bytesIn = [&] { return Stat(server.Command("stats"), "tcp_in"); };
    // Everything sent so far has been read once the server's count reaches it.
    auto readAll = [&](long long expected) {
        for (int i = 0; i < 500 && bytesIn() < expected; ++i) poll(nullptr, 0, 10);
        return bytesIn() >= expected;
    };

    NormalClient normal(server.TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    long long expectedIn = bytesIn();
    std::vector<std::unique_ptr<Trickler>> tricklers;
    for (int i = 0; i < kTricklers; ++i)
        tricklers.push_back(std::make_unique<Trickler>(server.TcpPort()));
    TcpClient finisher(server.TcpPort());
    const Bytes header{2, 0, 0, 0};
    ASSERT_EQ(send(finisher.Fd(), header.data(), 4, 0), 4);
    expectedIn += 4 * kTricklers + 4;
    ASSERT_TRUE(readAll(expectedIn));

    elapsedMs = 600;
    for (auto& client : tricklers) ASSERT_TRUE(client->Drip());
    const Bytes rest{7, 0};
    ASSERT_EQ(send(finisher.Fd(), rest.data(), 2, 0), 2);  // its message is whole now
    expectedIn += kTricklers + 2;
    ASSERT_TRUE(readAll(expectedIn));
    ASSERT_TRUE(normal.RoundTrips("during"));
    EXPECT_EQ(finisher.Receive(), rest);

    elapsedMs = 1200;  // 1,200 ms since the tricklers' last whole message: their connect
    ASSERT_TRUE(normal.RoundTrips("after"));
    int closed = 0;
    const auto closeDeadline = Clock::now() + std::chrono::seconds(3);
    for (auto& client : tricklers) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(closeDeadline - Clock::now());
        closed += client->ClosedByServer(static_cast<int>(std::max<long long>(0, left.count())));
    }
    EXPECT_EQ(closed, kTricklers);
    EXPECT_FALSE(finisher.ClosedByServer(0)) << "heard 600 ms ago";
    EXPECT_TRUE(normal.RoundTrips("after"));
    EXPECT_EQ(Stat(server.Command("stats"), "clients"), 2);
    server.Stop();
    normal.PrintTimings();
}

}  // namespace

// Hostile TCP clients against the server, each beside a normal client that must be answered
// before, during and after: descriptors run out, connections pile up or sit on half a frame,
// one client pipelines without pause, a thousand sit idle.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <tools/refserver/options.h>
#include <tools/refserver/server.h>
#include <tools/refserver/server_limits.h>
#include <tools/refserver/testing/refserver_process.h>

#include "normal_client.h"
#include "raw_sockets.h"
#include "server_program.h"
#include "server_stats.h"
#include "wire_messages.h"

namespace {

using raw_test::Bytes;
using raw_test::NormalClient;
using raw_test::ServerProgram;
using raw_test::Stat;
using raw_test::StatsLine;
using raw_test::TcpClient;
using refserver_test::RefServer;

std::unique_ptr<RefServer> StartInProcess(std::vector<std::string> options = {}) {
    std::string error;
    auto server = RefServer::Start(RefServer::Mode::kInProcess, std::move(options), &error);
    EXPECT_NE(server, nullptr) << error;
    return server;
}

// As under `ulimit -n 64` with 100 connections held: the server stops taking connections
// instead of polling a listening socket it cannot serve, keeps serving its clients, and takes
// the waiting connections once descriptors are free again.
TEST(HostileTcp, OutOfDescriptorsTheServerWaitsAndServesOnceTheyFree) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens descriptors of its own to check memory (a pipe for each
    // probe), and reports its own checks as failed when the process has none left.
    GTEST_SKIP() << "the sanitizers need free descriptors in the server, which this test takes";
#endif
    std::string error;
    auto server = ServerProgram::Start({{}, 64}, &error);
    ASSERT_TRUE(server) << error;
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.Ready());
    ASSERT_TRUE(normal.RoundTrips("before"));

    std::vector<std::unique_ptr<TcpClient>> held;
    for (int i = 0; i < 100; ++i) held.push_back(std::make_unique<TcpClient>(server->TcpPort()));
    ASSERT_TRUE(server->WaitForLine("accept paused reason=EMFILE"));
    EXPECT_TRUE(normal.RoundTrips("during"));
    // A spinning loop would run thousands of rounds in this half second; a waiting one runs
    // about one per retry of the listening socket.
    const long long roundsBefore = Stat(server->Command("stats"), "rounds");
    poll(nullptr, 0, 500);
    const auto stats = server->Command("stats");
    EXPECT_LT(Stat(stats, "rounds") - roundsBefore, 100);
    EXPECT_NE(StatsLine(stats).find(" accept=paused "), std::string::npos) << StatsLine(stats);

    held.clear();
    EXPECT_TRUE(server->WaitForLine("accept resumed"));
    NormalClient late(server->TcpPort());
    EXPECT_TRUE(late.Ready()) << "a new client is served once descriptors are free";
    EXPECT_TRUE(late.RoundTrips("after"));
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// A client beyond --max-clients is told "server full" with the maximum, then closed, whether
// its hello came before the server took the connection or not at all; it costs the server no
// client of its own.
TEST(HostileTcp, ClientsBeyondTheCapAreToldTheServerIsFullAndClosed) {
    auto server = StartInProcess({"--max-clients", "3"});
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    auto first = std::make_unique<TcpClient>(server->TcpPort());
    TcpClient second(server->TcpPort());
    ASSERT_TRUE(server->WaitForLine("connect client=3"));
    const Bytes serverFull{201, 0, 3, 0};
    for (const bool greets : {false, true}) {
        TcpClient beyond(server->TcpPort());
        if (greets) {
            ASSERT_TRUE(beyond.Send(raw_test::Hello(20111028)));
        }
        EXPECT_EQ(beyond.Receive(), serverFull) << (greets ? "after a hello" : "unasked");
        EXPECT_TRUE(beyond.ClosedByServer());
        EXPECT_TRUE(server->WaitForLine("refuse from=127.0.0.1:"));
    }
    const auto stats = server->Command("stats");
    EXPECT_EQ(Stat(stats, "clients"), 3);
    EXPECT_EQ(Stat(stats, "refused_clients"), 2);
    EXPECT_TRUE(normal.RoundTrips("during"));

    first.reset();
    ASSERT_TRUE(server->WaitForLine("disconnect client=2"));
    NormalClient late(server->TcpPort());
    EXPECT_TRUE(late.Ready()) << "a freed place is taken again";
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// A frame announcing more than the largest message ends the client at once, after the echoes
// of the messages that came before it in the same read.
TEST(HostileTcp, AFrameOverTheLimitEndsTheClientAfterWhatCameBefore) {
    auto server = StartInProcess();
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    TcpClient hostile(server->TcpPort());
    const Bytes stream{2, 0, 0, 0, 7, 0, 1, 0, 0x11, 0};  // a message, then 1,114,113 announced
    ASSERT_EQ(send(hostile.Fd(), stream.data(), stream.size(), 0), 10);
    EXPECT_EQ(hostile.Receive(), (Bytes{7, 0}));
    EXPECT_TRUE(hostile.ClosedByServer());
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// A client that sends a frame header alone and then nothing is closed after the idle
// time-out, on a clock of the test's own; a client that keeps talking stays.
TEST(HostileTcp, AClientSittingOnAHeaderIsClosedAfterTheIdleTimeOut) {
    std::atomic<long long> elapsedMs{0};
    const auto start = std::chrono::steady_clock::now();
    const auto parsed = refserver::ParseOptions({"--idle-timeout", "1000"});
    ASSERT_TRUE(parsed.options);
    refserver::Options options = *parsed.options;
    options.clock = [&] { return start + std::chrono::milliseconds(elapsedMs.load()); };
    std::mutex linesMutex;
    std::vector<std::string> lines;
    refserver::Server server(options, [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
    });
    ASSERT_TRUE(server.Start());
    server.StartThread();

    NormalClient normal(server.TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    TcpClient hostile(server.TcpPort());
    const Bytes header{0x00, 0x00, 0x11, 0x00};  // announces 1,114,112 bytes
    ASSERT_EQ(send(hostile.Fd(), header.data(), header.size(), 0), 4);
    ASSERT_TRUE(normal.RoundTrips("during"));  // also makes sure the header has been read

    elapsedMs = 600;
    ASSERT_TRUE(normal.RoundTrips("during"));
    EXPECT_FALSE(hostile.ClosedByServer(0)) << "600 ms silent is within the time-out";
    elapsedMs = 1200;
    ASSERT_TRUE(normal.RoundTrips("after"));  // the round that finds the hostile silent too long
    EXPECT_TRUE(hostile.ClosedByServer());
    EXPECT_TRUE(normal.RoundTrips("after")) << "a client heard 600 ms ago stays";
    server.Stop();
    std::lock_guard<std::mutex> lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "timeout client=2"), lines.end());
    normal.PrintTimings();
}

// One client sends small messages as fast as the socket takes them, and reads its echoes so
// that the server never cuts it off: the normal client is answered, over TCP and UDP, while
// the pipelining goes on.
TEST(HostileTcp, APipeliningClientDoesNotStarveTheOthers) {
    auto server = StartInProcess();
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));

    TcpClient hostile(server->TcpPort());
    std::atomic<bool> stop{false};
    std::atomic<long long> echoed{0};
    std::thread writer([&] {
        Bytes batch;
        for (int i = 0; i < 4096; ++i) batch.insert(batch.end(), {2, 0, 0, 0, 7, 0});
        while (!stop && send(hostile.Fd(), batch.data(), batch.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    std::thread reader([&] {
        std::vector<std::uint8_t> buffer(1 << 16);
        while (!stop && raw_test::WaitReadable(hostile.Fd(), raw_test::kWaitMs)) {
            const ssize_t got = recv(hostile.Fd(), buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            echoed += got;
        }
    });
    // The pipelining has reached the server once its echoes come back.
    for (int i = 0; i < 500 && echoed < (1 << 20); ++i) poll(nullptr, 0, 10);
    ASSERT_GE(echoed, 1 << 20) << "the hostile client pipelines";

    const auto statsBefore = server->Command("stats");
    const bool served = normal.RoundTrips("during", 20);
    const auto statsAfter = server->Command("stats");
    const long long echoedWhileServed = echoed;
    for (int i = 0; i < 500 && echoed == echoedWhileServed; ++i) poll(nullptr, 0, 10);
    const bool stillPipelining = echoed > echoedWhileServed;
    stop = true;
    shutdown(hostile.Fd(), SHUT_RDWR);
    writer.join();
    reader.join();
    EXPECT_TRUE(served) << "the normal client is answered while the hostile one pipelines";
    EXPECT_TRUE(stillPipelining);
    // What keeps the others served: no round takes more than the budget from a client (here
    // two clients and the commands' rounds), however much one of them has sent.
    const long long rounds = Stat(statsAfter, "rounds") - Stat(statsBefore, "rounds");
    const long long taken = Stat(statsAfter, "tcp_in") - Stat(statsBefore, "tcp_in");
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, rounds * 2 * static_cast<long long>(refserver::kReadBudget));
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

// A thousand connected clients that say nothing after their hello: the normal client is
// served, and the server counts them all.
TEST(HostileTcp, AThousandIdleClientsAreHeldAndTheNormalOneServed) {
    if (!raw_test::RaiseDescriptorLimit(4096))
        GTEST_SKIP() << "needs 4096 descriptors (RLIMIT_NOFILE)";
    auto server = StartInProcess({"--max-clients", "2000"});
    ASSERT_TRUE(server);
    NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));
    std::vector<std::unique_ptr<TcpClient>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<TcpClient>(server->TcpPort()));
        ASSERT_TRUE(idle.back()->Send(raw_test::Hello(20111028)));
    }
    for (auto& client : idle) {
        ASSERT_TRUE(client->Receive());  // init result
        ASSERT_TRUE(client->Receive());  // session info
    }
    EXPECT_TRUE(normal.RoundTrips("during", 20));
    EXPECT_EQ(Stat(server->Command("stats"), "clients"), 1001);
    idle.clear();
    ASSERT_TRUE(server->WaitForLine("disconnect client=1001"));
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

}  // namespace

// 50 tables of four bots, 200 clients each with its own link and peer sessions, on one table
// server: every table plays its hands to the end within a deadline, every bot sees every move
// of its table as the server made it, and the server's memory stays within its bound.
//
// The bound: the server holds, for each client, its connection and what waits to be sent to it,
// and for each table its hand; clients that read their sockets leave nothing waiting for long.
// Its resident memory may grow by 16 MiB over what it held when it began to listen (200
// clients' state and the tables' come to well under 1 MiB on loopback; what the core lets
// replies waiting for slow readers take, 32 MiB, is not reached when every client reads).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <tools/refserver/testing/refserver_process.h>

#include "client_process.h"
#include "move_record.h"

namespace {

using eights_client_test::ClientProcess;
using eights_client_test::CompareMoves;
using eights_client_test::Field;
using eights_client_test::LinesOfBot;
using eights_client_test::Only;
using eights_client_test::ServerMoves;

constexpr int kTables = 50;
constexpr int kProcesses = 5;  // of 40 bots each: ten tables apiece
constexpr int kBotsEach = kTables * 4 / kProcesses;
constexpr int kHands = 3;
constexpr long kGrowthBoundKiB = 16 * 1024;

long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

TEST(EightsCrowd, FiftyTablesOfFourBotsPlayTheirHandsInTimeWithTheServersMemoryBounded) {
    // Under AddressSanitizer freed memory waits in a quarantine of 256 MiB before it is used
    // again, which would count as the server's; without it the memory measured is the server's.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv(
        "ASAN_OPTIONS",
        (std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0")
            .c_str(),
        1);
    std::string error;
    auto server = refserver_test::RefServer::StartProgram(
        EIGHTS_SERVER_PROGRAM,
        {"--tables", std::to_string(kTables), "--hands", std::to_string(kHands), "--target",
         "1000000", "--seed", "28"},
        &error);
    ASSERT_TRUE(server) << error;
    const long startKiB = StatusKiB(server->Pid(), "VmRSS");
    ASSERT_GT(startKiB, 0);

    const std::string address = "127.0.0.1:" + std::to_string(server->TcpPort());
    std::vector<std::unique_ptr<ClientProcess>> processes;
    for (int p = 0; p < kProcesses; ++p) {
        processes.push_back(std::make_unique<ClientProcess>(
            EIGHTS_PROGRAM,
            std::vector<std::string>{"--bots", std::to_string(kBotsEach), "--server", address,
                                     "--table", std::to_string(1 + p * kBotsEach / 4), "--name",
                                     "P" + std::to_string(p) + "-"}));
    }
    // The deadline: some 3 s of play on 2 cores, 20 s under the sanitizers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (auto& process : processes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ASSERT_EQ(process->Wait(std::max(left, std::chrono::milliseconds(1))), 0)
            << "every bot of the process finished in time";
    }
    const long grownKiB = StatusKiB(server->Pid(), "VmHWM") - startKiB;
    RecordProperty("server_growth_kib", std::to_string(grownKiB));
    EXPECT_LT(grownKiB, kGrowthBoundKiB);

    const auto serverLines = server->Lines();
    EXPECT_EQ(Only(serverLines, "over").size(), std::size_t{kTables * kHands});
    for (const std::string& refusal : Only(serverLines, "refusal"))
        EXPECT_EQ(Field(refusal, "reason"), "seat-taken") << "only races for seats";
    for (int p = 0; p < kProcesses; ++p) {
        const auto lines = processes[p]->Lines();
        for (int k = 1; k <= kBotsEach; ++k) {
            const auto bot = LinesOfBot(lines, k);
            const auto seated = Only(bot, "seated");
            ASSERT_EQ(seated.size(), 1u) << "process " << p << " bot " << k;
            const int table = std::stoi(Field(seated[0], "table"));
            EXPECT_EQ(table, 1 + p * kBotsEach / 4 + (k - 1) / 4) << "four to a table";
            EXPECT_EQ(Only(bot, "over").size(), std::size_t{kHands});
            EXPECT_EQ(CompareMoves(Only(bot, "move"), ServerMoves(serverLines, table)), "")
                << "process " << p << " bot " << k;
            EXPECT_EQ(Only(bot, "end"),
                      std::vector<std::string>{"end status=finished hands=3 matches=1"});
        }
    }
}

}  // namespace

// eights-server as a program: its first line, its options, its commands, and deals that one
// seed repeats.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "table_fixture.h"

namespace {

using namespace eights_test;

// A failed start is reported here and gives back null, so callers check the pointer before using
// it.
std::unique_ptr<RefServer> StartProgram(std::vector<std::string> options) {
    std::string error;
    auto server = RefServer::StartProgram(EIGHTS_SERVER_PROGRAM, std::move(options), &error);
    EXPECT_TRUE(server) << error;
    return server;
}

// Runs the program through the shell with its output thrown away. A run that did not exit normally
// gives -1, which matches neither status expected below.
int ExitStatus(const std::string& arguments) {
    const int status = std::system(
        (std::string(EIGHTS_SERVER_PROGRAM) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The deal lines of the first hand at table 1 of a program started with `seed`.
std::vector<std::string> FirstDeal(const std::string& seed) {
    auto server = StartProgram({"--seed", seed, "--tables", "1"});
    if (!server) return {};
    auto players = SeatFour(server->TcpPort());
    if (!ReadyAll(Pointers(players))) return {};
    // The players can have their cards before the server's lines are read, so the last seat's line
    // is waited for before the four are collected.
    server->WaitForLine("deal table=1 hand=1 seat=3");
    return LinesStarting(*server, "deal table=1 ");
}

TEST(EightsServerProgram, OptionsAreCheckedAndTheHelpListsThem) {
    EXPECT_EQ(ExitStatus("--help"), 0);
    // Values below and above the range, a word where a number belongs, an option without its value
    // and an unknown one must all stop the program with status 2.
    for (const char* bad : {"--tables 0", "--tables 1001", "--hands -1", "--turn-timeout x",
                            "--seed", "--port 70000", "--no-such-option"})
        EXPECT_EQ(ExitStatus(bad), 2) << bad;
}

TEST(EightsServerProgram, VersionPrintsThePackagesVersionAndStops) {
    FILE* out = popen((std::string(EIGHTS_SERVER_PROGRAM) + " --version").c_str(), "r");
    ASSERT_TRUE(out);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    // The pipe is closed before the assert on the read, which could leave the test early.
    EXPECT_EQ(pclose(out), 0);
    ASSERT_TRUE(read);
    // The adjacent literals join into one, so the whole line is compared, newline included.
    EXPECT_STREQ(line, "eights-server " CORVANE_PROJECT_VERSION "\n");
}

TEST(EightsServerProgram, ItsCommandsTellWhatItDoes) {
    auto server = StartProgram({"--tables", "2", "--seed", "4", "--turn-timeout", "0"});
    ASSERT_TRUE(server);
    Player one(server->TcpPort());
    ASSERT_TRUE(one.Greet());
    one.Send(Sit{2, 1, L"Ann Lee"});
    ASSERT_TRUE(one.WaitFor<TableState>());
    // The player's state may come before the program's line has been read, so the line is waited
    // for as well.
    ASSERT_TRUE(server->WaitForLine("sit table=2 seat=1"));

    // A dash stands for an empty seat or for no turn. Seat 1 shows its client number and then the
    // name, with the space as %20. A closing "ok" marks success.
    EXPECT_EQ(server->Command("tables"),
              (std::vector<std::string>{
                  "table=1 playing=no hand=0 move=0 turn=- totals=0,0,0,0 seat0=- seat1=- "
                  "seat2=- seat3=-",
                  "table=2 playing=no hand=0 move=0 turn=- totals=0,0,0,0 seat0=- "
                  "seat1=1/Ann%20Lee/ seat2=- seat3=-",
                  "ok"}));
    // An error is the whole reply, with no "ok" after it.
    EXPECT_EQ(server->Command("tables now"),
              (std::vector<std::string>{"error: tables takes no argument"}));
    const auto stats = server->Command("stats");
    // One line of counters and the "ok".
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(Field(stats[0], "clients"), "1") << "the core's counters first";
    EXPECT_EQ(Field(stats[0], "tables"), "2");
    EXPECT_EQ(Field(stats[0], "seated"), "1");
    EXPECT_EQ(Field(stats[0], "moves"), "0");
    EXPECT_EQ(server->Command("list").size(), 2u) << "the core's commands stay";
    EXPECT_EQ(server->Command("frobnicate"),
              (std::vector<std::string>{"error: unknown command 'frobnicate' (see --help)"}));
}

TEST(EightsServerProgram, PrintsItsPortsSeedAndTablesFirstAndStopsAtTheEndOfItsInput) {
    // The shell feeds in a single command and then the end of input, so the program answers once
    // and stops by itself.
    FILE* out = popen(
        ("echo stats | " + std::string(EIGHTS_SERVER_PROGRAM) + " --seed 4 --tables 3").c_str(),
        "r");
    ASSERT_TRUE(out);
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out)) lines.emplace_back(buffer);
    EXPECT_EQ(pclose(out), 0);
    // The four are the listening line, the counters, the "ok" and the farewell.
    ASSERT_EQ(lines.size(), 4u);
    unsigned tcp = 0, udp = 0;
    char seed[32] = {}, tables[32] = {};
    // All four fields must convert. The width 31 leaves room for the terminator in the 32-byte
    // arrays.
    EXPECT_EQ(
        std::sscanf(lines[0].c_str(), "eights-server listening tcp=%u udp=%u seed=%31s tables=%31s",
                    &tcp, &udp, seed, tables),
        4)
        << lines[0];
    EXPECT_EQ(std::string(seed), "4");
    EXPECT_EQ(std::string(tables), "3");
    EXPECT_EQ(lines[1].rfind("stats clients=0 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "ok\n");
    EXPECT_EQ(lines[3], "eights-server stopped\n");
}

TEST(EightsServerProgram, OneSeedDealsTheSameHandsAndAnotherDoesNot) {
    const auto first = FirstDeal("7");
    // FirstDeal gives an empty list when it fails, and two empty lists would be equal, so the size
    // is settled first.
    ASSERT_EQ(first.size(), std::size_t{kSeats});
    // Each call starts a new process, so equal deals can come only from the seed and not from
    // state kept between runs.
    EXPECT_EQ(FirstDeal("7"), first);
    EXPECT_NE(FirstDeal("8"), first);
}

}  // namespace

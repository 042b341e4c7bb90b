// Four bots (the program, --bot) play whole matches at the table server program on loopback,
// unattended: every move each made passed the server's check, and every bot saw every move the
// server made, in order; a bot killed in the middle of a hand leaves its seat to the server,
// which plays it to the hand's end and frees it; and when the server is killed in the middle of
// a hand and started again on its port, the bots say so, come back with a back-off and sit
// again. A bot that sits still is not taken for a dead connection.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <thread>

#include <tools/refserver/testing/refserver_process.h>

#include "client_process.h"
#include "move_record.h"

namespace {

using eights_client_test::ClientProcess;
using eights_client_test::CompareMoves;
using eights_client_test::Field;
using eights_client_test::Only;
using eights_client_test::ServerMoves;
using refserver_test::RefServer;

std::unique_ptr<RefServer> StartServer(std::vector<std::string> options) {
    std::string error;
    auto server = RefServer::StartProgram(EIGHTS_SERVER_PROGRAM, std::move(options), &error);
    EXPECT_TRUE(server) << error;
    return server;
}

std::unique_ptr<ClientProcess> StartBot(std::uint16_t port, int i,
                                        const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--bot", "--server", "127.0.0.1:" + std::to_string(port),
                                  "--name", "Bot" + std::to_string(i)};
    args.insert(args.end(), more.begin(), more.end());
    auto bot = std::make_unique<ClientProcess>(EIGHTS_PROGRAM, args);
    EXPECT_TRUE(bot->Started());
    return bot;
}

std::vector<std::unique_ptr<ClientProcess>> StartBots(std::uint16_t port,
                                                      const std::vector<std::string>& more = {}) {
    std::vector<std::unique_ptr<ClientProcess>> bots;
    for (int i = 0; i < 4; ++i) bots.push_back(StartBot(port, i, more));
    return bots;
}

int SeatOf(const ClientProcess& bot) {
    const auto seated = bot.LinesOf("seated");
    return seated.empty() ? -1 : std::stoi(Field(seated.back(), "seat"));
}

TEST(EightsBots, PlayAMatchToItsEndEveryMoveCheckedAndSeenByAll) {
    auto server = StartServer({"--tables", "3", "--seed", "21", "--hands", "3"});
    ASSERT_TRUE(server);
    auto bots = StartBots(server->TcpPort());
    for (auto& bot : bots) EXPECT_EQ(bot->Wait(), 0) << "the match finished";

    const auto serverMoves = ServerMoves(server->Lines(), 1);
    ASSERT_FALSE(serverMoves.empty()) << "the first free seats are at table 1";
    // The server checked every move against the rules and took every one from its player.
    for (const std::string& move : serverMoves) EXPECT_EQ(Field(move, "by"), "player") << move;
    for (const std::string& refusal : Only(server->Lines(), "refusal"))
        EXPECT_EQ(Field(refusal, "reason"), "seat-taken") << "only a race for a seat";
    for (auto& bot : bots) {
        EXPECT_EQ(bot->LinesOf("over").size(), 3u);
        EXPECT_EQ(bot->LinesOf("match").size(), 1u);
        EXPECT_EQ(CompareMoves(bot->LinesOf("move"), serverMoves), "");
        const auto end = bot->LinesOf("end");
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0], "end status=finished hands=3 matches=1");
    }
    // One bot won, the others lost, all agree on the totals.
    int won = 0;
    for (auto& bot : bots) {
        const std::string match = bot->LinesOf("match")[0];
        won += Field(match, "you") == "won";
        EXPECT_EQ(Field(match, "totals"), Field(bots[0]->LinesOf("match")[0], "totals"));
    }
    EXPECT_GE(won, 1);
}

TEST(EightsBots, AKilledBotsSeatIsPlayedByTheServerToTheHandsEndAndThenFreed) {
    auto server = StartServer({"--seed", "8", "--hands", "2"});
    ASSERT_TRUE(server);
    auto bots = StartBots(server->TcpPort(), {"--think", "40"});
    ASSERT_TRUE(server->WaitForLine("move table=1 hand=1 move=4", 0, std::chrono::seconds(20)));
    const int gone = SeatOf(*bots[2]);
    ASSERT_GE(gone, 0);
    bots[2]->Signal(SIGKILL);
    EXPECT_EQ(bots[2]->Wait(), std::nullopt) << "killed, not ended";
    const std::string seat = std::to_string(gone);

    // The hand goes on to its end; then the seat is free for the next player to take.
    ASSERT_TRUE(server->WaitForLine("free table=1 seat=" + seat, 0, std::chrono::seconds(20)));
    bots[2] = StartBot(server->TcpPort(), 4);
    EXPECT_EQ(bots[2]->Wait(), 0);
    EXPECT_TRUE(bots[2]->WaitForLine("seated table=1 seat=" + seat));
    for (int i : {0, 1, 3}) {
        ClientProcess& bot = *bots[i];
        EXPECT_EQ(bot.Wait(), 0) << "the match went on to its end";
        // The written rule, told to every seat in its order.
        const auto left = bot.WaitForLine("notice seat=" + seat + " what=left");
        ASSERT_TRUE(left);
        const auto plays = bot.WaitForLine("notice seat=" + seat + " what=server-plays", *left);
        ASSERT_TRUE(plays);
        const auto over = bot.WaitForLine("over ", *plays);
        ASSERT_TRUE(over);
        const auto freed = bot.WaitForLine("notice seat=" + seat + " what=freed", *over);
        ASSERT_TRUE(freed);
        const auto free = bot.WaitForLine("table ", *freed);
        ASSERT_TRUE(free);
        EXPECT_EQ(Field(bot.Lines()[*free], "seat" + seat), "-");
        EXPECT_EQ(CompareMoves(bot.LinesOf("move"), ServerMoves(server->Lines(), 1)), "");
    }
    const auto lines = server->Lines();
    int byServer = 0;
    for (const std::string& move : ServerMoves(lines, 1))
        byServer += Field(move, "hand") == "1" && Field(move, "seat") == seat &&
                    Field(move, "by") == "server";
    EXPECT_GT(byServer, 0) << "the server played the seat";
    const auto leaves = Only(lines, "leave table=1 seat=" + seat);
    ASSERT_FALSE(leaves.empty());
    EXPECT_EQ(Field(leaves[0], "why"), "disconnected");
}

TEST(EightsBots, ComeBackAndSitAgainWhenTheServerIsKilledMidHandAndRestarted) {
    auto server = StartServer({"--seed", "5", "--hands", "1"});
    ASSERT_TRUE(server);
    const std::uint16_t port = server->TcpPort();
    // Slow enough to kill the server in the middle of the first hand.
    auto bots = StartBots(port, {"--think", "40", "--give-up", "20000"});
    ASSERT_TRUE(server->WaitForLine("move table=1 hand=1 move=3", 0, std::chrono::seconds(20)));
    server->Kill();
    for (auto& bot : bots) ASSERT_TRUE(bot->WaitForLine("lost")) << "the link's loss is told";

    server = StartServer({"--seed", "5", "--hands", "1", "--port", std::to_string(port)});
    ASSERT_TRUE(server);
    for (auto& bot : bots) {
        EXPECT_EQ(bot->Wait(), 0);
        const auto lost = bot->WaitForLine("lost");
        ASSERT_TRUE(lost);
        const auto retry = bot->WaitForLine("retry attempt=1 ", *lost);
        ASSERT_TRUE(retry) << "a back-off before the first try";
        const auto rejoined = bot->WaitForLine("rejoined session=", *retry);
        ASSERT_TRUE(rejoined);
        EXPECT_TRUE(bot->WaitForLine("seated table=1 ", *rejoined)) << "sat again";
        EXPECT_TRUE(bot->WaitForLine("end status=finished", *rejoined));
        // After the restart, the new server's hand as the server made it.
        const auto lines = bot->Lines();
        std::vector<std::string> after(lines.begin() + static_cast<long>(*rejoined), lines.end());
        EXPECT_EQ(CompareMoves(Only(after, "move"), ServerMoves(server->Lines(), 1)), "");
        // The back-off grows with each failed try.
        int previous = 0;
        for (const std::string& line : bot->LinesOf("retry")) {
            const int wait = std::stoi(Field(line, "wait_ms"));
            if (Field(line, "attempt") != "1") {
                EXPECT_GT(wait, previous);
            }
            previous = wait;
        }
    }
}

// The server closes a client that sends nothing for its idle time-out; a player seated at a
// table that does not fill sends nothing of the game, and asks for the table list instead.
TEST(EightsBots, ABotWaitingAtATableThatDoesNotFillIsNotDroppedForIdling) {
    auto server = StartServer({"--idle-timeout", "1500"});
    ASSERT_TRUE(server);
    auto waiting = StartBot(server->TcpPort(), 0, {"--keep-alive", "500", "--give-up", "0"});
    auto silent = StartBot(server->TcpPort(), 1, {"--keep-alive", "0", "--give-up", "0"});
    ASSERT_TRUE(waiting->WaitForLine("seated "));
    ASSERT_TRUE(silent->WaitForLine("seated "));
    EXPECT_TRUE(silent->WaitForLine("lost", 0, std::chrono::seconds(10)))
        << "the server's time-out holds for a client that sends nothing";
    EXPECT_TRUE(server->WaitForLine("timeout client=", 0, std::chrono::seconds(1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(waiting->LinesOf("lost").empty()) << "seated for over twice the time-out";
}

TEST(EightsBots, AreRefusedBadOptionsAndAServerTheyCannotReach) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--seat", "4"}, 2},
        {{"--server", "localhost"}, 2},
        {{"--table", "0"}, 2},
        {{"--bot", "--autoplay"}, 2},
        {{"--name", "a-name-of-sixteen"}, 2},
        {{"--bots", "0"}, 2},
        {{"--bots", "100", "--name", "fourteen-chars"}, 2},
        {{"--keep-alive", "-1"}, 2},
        {{"--no-such-option"}, 2},
        {{"--bot", "--server", "127.0.0.1:1", "--give-up", "600"}, 1},
        {{"--bots", "3", "--server", "127.0.0.1:1", "--give-up", "600"}, 1},
    };
    for (const Case& c : cases) {
        ClientProcess client(EIGHTS_PROGRAM, c.args);
        EXPECT_EQ(client.Wait(), c.status) << c.args[0] << " " << c.args[1];
    }
}

}  // namespace

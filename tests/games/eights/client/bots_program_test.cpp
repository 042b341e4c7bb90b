// Four bots (the program, --bot) play whole matches at the table server program on loopback,
// unattended: every bot sees every move the server made, none is refused, each ends when the
// match ends; and when the server goes away in the middle of a hand and comes back on its port,
// the bots say so, come back with a back-off and sit again.
#include <gtest/gtest.h>

#include <memory>

#include <tools/refserver/testing/refserver_process.h>

#include "client_process.h"

namespace {

using eights_client_test::ClientProcess;
using eights_client_test::Field;
using refserver_test::RefServer;

std::unique_ptr<RefServer> StartServer(std::vector<std::string> options) {
    std::string error;
    auto server = RefServer::StartProgram(EIGHTS_SERVER_PROGRAM, std::move(options), &error);
    EXPECT_TRUE(server) << error;
    return server;
}

std::vector<std::unique_ptr<ClientProcess>> StartBots(std::uint16_t port,
                                                      std::vector<std::string> more = {}) {
    std::vector<std::unique_ptr<ClientProcess>> bots;
    for (int i = 0; i < 4; ++i) {
        std::vector<std::string> args{"--bot", "--server", "127.0.0.1:" + std::to_string(port),
                                      "--name", "Bot" + std::to_string(i)};
        args.insert(args.end(), more.begin(), more.end());
        bots.push_back(std::make_unique<ClientProcess>(EIGHTS_PROGRAM, args));
        EXPECT_TRUE(bots.back()->Started());
    }
    return bots;
}

std::vector<std::string> ServerLines(const RefServer& server, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& line : server.Lines())
        if (line.rfind(what, 0) == 0) out.push_back(line);
    return out;
}

TEST(EightsBots, PlayAMatchToItsEndAndSeeEveryMoveTheServerMade) {
    auto server = StartServer({"--tables", "3", "--seed", "21", "--hands", "3"});
    ASSERT_TRUE(server);
    auto bots = StartBots(server->TcpPort());
    for (auto& bot : bots) EXPECT_EQ(bot->Wait(), 0) << "the match finished";

    const auto serverMoves = ServerLines(*server, "move table=1 ");
    ASSERT_FALSE(serverMoves.empty()) << "the first free seats are at table 1";
    for (auto& bot : bots) {
        EXPECT_EQ(bot->LinesOf("over").size(), 3u);
        EXPECT_EQ(bot->LinesOf("match").size(), 1u);
        for (const std::string& refusal : bot->LinesOf("refusal"))
            EXPECT_EQ(Field(refusal, "reason"), "seat-taken") << "only a race for a seat";
        const auto moves = bot->LinesOf("move");
        ASSERT_EQ(moves.size(), serverMoves.size());
        for (std::size_t i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(Field(moves[i], "move"), Field(serverMoves[i], "move"));
            EXPECT_EQ(Field(moves[i], "seat"), Field(serverMoves[i], "seat"));
            EXPECT_EQ(Field(moves[i], "counts"), Field(serverMoves[i], "counts"));
        }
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

TEST(EightsBots, ComeBackAndSitAgainWhenTheServerRestartsMidHand) {
    auto server = StartServer({"--seed", "5", "--hands", "1"});
    ASSERT_TRUE(server);
    const std::uint16_t port = server->TcpPort();
    // Slow enough to stop the server in the middle of the first hand.
    auto bots = StartBots(port, {"--think", "40", "--give-up", "20000"});
    ASSERT_TRUE(server->WaitForLine("move table=1 hand=1 move=3", 0, std::chrono::seconds(20)));
    server->Stop();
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
        {{"--no-such-option"}, 2},
        {{"--bot", "--server", "127.0.0.1:1", "--give-up", "600"}, 1},
    };
    for (const Case& c : cases) {
        ClientProcess client(EIGHTS_PROGRAM, c.args);
        EXPECT_EQ(client.Wait(), c.status) << c.args[0];
    }
}

}  // namespace

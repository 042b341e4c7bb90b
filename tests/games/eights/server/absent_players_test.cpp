// The written rule for absent players: a player who leaves or is cut off mid-hand is played by
// the server to the hand's end and its seat then freed; between hands its seat is freed at
// once; a player silent past the turn time-out is moved for, and after two time-outs in a row
// counts as gone. Every seat is told each time.
#include <gtest/gtest.h>

#include <algorithm>

#include "table_fixture.h"

namespace {

using namespace eights_test;

eights::server::LobbyRules Rules(std::chrono::milliseconds turnTimeout = std::chrono::seconds(20)) {
    eights::server::LobbyRules rules;
    rules.tables = 1;
    rules.seed = 21;
    rules.table.turnTimeout = turnTimeout;
    return rules;
}

bool Told(const View& v, int seat, SeatEvent what) {
    return std::find(v.notices.begin(), v.notices.end(),
                     SeatNotice{static_cast<std::uint8_t>(seat), what}) != v.notices.end();
}

std::uint8_t FlagsOf(const View& v, int seat) {
    return v.state ? v.state->seats[seat].flags : 0;
}

enum class Going { kCloses, kSaysLeave };

class EightsAbsentPlayer : public ::testing::TestWithParam<Going> {};

TEST_P(EightsAbsentPlayer, MidHandIsPlayedByTheServerAndFreedWhenTheHandEnds) {
    auto server = StartServer(Rules());
    ASSERT_TRUE(server);
    auto players = SeatFour(server->TcpPort());
    ASSERT_TRUE(ReadyAll(Pointers(players)));
    // Seat 1 leads: the leaver is the seat on turn, so the server moves for it at once.
    Player& leaver = *players[1];
    if (GetParam() == Going::kCloses) {
        leaver.Close();
    } else {
        leaver.Send(Leave{});
        ASSERT_TRUE(leaver.WaitUntil([](const View& v) { return v.seat < 0; }))
            << "a player who says it leaves is told it sits no more";
        EXPECT_EQ(leaver.view().state->seats[1].flags, kSeatTaken | kSeatServerPlays);
    }
    const std::vector<Player*> stayers{players[0].get(), players[2].get(), players[3].get()};
    for (Player* p : stayers) {
        ASSERT_TRUE(p->WaitUntil([](const View& v) {
            return Told(v, 1, SeatEvent::kLeft) && Told(v, 1, SeatEvent::kServerPlays) &&
                   FlagsOf(v, 1) == (kSeatTaken | kSeatServerPlays) && !v.moves.empty();
        }));
        EXPECT_EQ(p->view().moves[0].seat, 1);
        EXPECT_EQ(p->view().moves[0].by, MoveBy::kServerForGone) << "the server moved at once";
    }
    const char* why = GetParam() == Going::kCloses ? "disconnected" : "left";
    EXPECT_TRUE(server->WaitForLine(std::string("leave table=1 seat=1 client=2 why=") + why));

    ASSERT_TRUE(PlayHand(stayers));
    const View& v = players[0]->view();
    for (const MoveReport& m : v.moves)
        EXPECT_EQ(m.seat == 1, m.by == MoveBy::kServerForGone) << "move " << m.number;
    for (Player* p : stayers) {
        ASSERT_TRUE(p->WaitUntil([](const View& v) {
            return Told(v, 1, SeatEvent::kFreed) && FlagsOf(v, 1) == 0;
        })) << "the seat is freed when the hand ends";
        EXPECT_FALSE(p->view().moveGap);
    }
    EXPECT_TRUE(server->WaitForLine("free table=1 seat=1"));
    // And someone else may sit there for the next hand.
    Player next(server->TcpPort());
    ASSERT_TRUE(next.Greet());
    next.Send(Sit{1, 1, L"Next"});
    ASSERT_TRUE(next.WaitUntil([](const View& v) { return v.seat == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Going, EightsAbsentPlayer,
                         ::testing::Values(Going::kCloses, Going::kSaysLeave),
                         [](const auto& info) {
                             return info.param == Going::kCloses ? "Closes" : "SaysLeave";
                         });

TEST(EightsAbsentPlayers, BetweenHandsALeaverFreesItsSeatAtOnce) {
    auto server = StartServer(Rules());
    ASSERT_TRUE(server);
    auto players = SeatFour(server->TcpPort());
    players[3]->Send(Leave{});
    for (int seat = 0; seat < 3; ++seat) {
        ASSERT_TRUE(players[seat]->WaitUntil([](const View& v) { return FlagsOf(v, 3) == 0; }));
        EXPECT_TRUE(players[seat]->view().notices.empty()) << "no hand: nobody plays for it";
    }
    players[2]->Close();
    ASSERT_TRUE(players[0]->WaitUntil([](const View& v) { return FlagsOf(v, 2) == 0; }));
    EXPECT_TRUE(server->WaitForLine("leave table=1 seat=2 client=3 why=disconnected"));
}

TEST(EightsAbsentPlayers, ASilentPlayerIsMovedForAndAfterTwoTimeOutsCountsAsGone) {
    auto server = StartServer(Rules(std::chrono::milliseconds(250)));
    ASSERT_TRUE(server);
    auto players = SeatFour(server->TcpPort());
    const auto all = Pointers(players);
    ASSERT_TRUE(ReadyAll(all));
    Player& silent = *players[1];  // it leads, and never moves

    // The others play on; the silent seat's turns come round by themselves.
    ASSERT_TRUE(PlayHand(all, {&silent}));
    const View& v = players[0]->view();
    ASSERT_TRUE(Told(v, 1, SeatEvent::kTimedOut));
    int timedOut = 0;
    for (const MoveReport& m : v.moves) {
        if (m.seat != 1) {
            EXPECT_EQ(m.by, MoveBy::kPlayer);
            continue;
        }
        EXPECT_NE(m.by, MoveBy::kPlayer) << "move " << m.number;
        timedOut += m.by == MoveBy::kServerOnTimeout;
    }
    EXPECT_GE(timedOut, 2) << "two turns timed out";
    EXPECT_TRUE(server->WaitForLine("timeout table=1 hand=1 seat=1 count=1"));
    EXPECT_TRUE(server->WaitForLine("timeout table=1 hand=1 seat=1 count=2"));
    EXPECT_TRUE(server->WaitForLine("leave table=1 seat=1 client=2 why=timeouts"));
    ASSERT_TRUE(silent.WaitUntil([](const View& v) { return v.seat < 0; }))
        << "the silent player is told it sits no more";
    EXPECT_TRUE(Told(silent.view(), 1, SeatEvent::kTimedOut));

    silent.Send(Draw{});
    const auto refusal = silent.WaitFor<Refusal>();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->reason, Reason::kNotSeated);
    const auto stats = server->Command("stats");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(Field(stats[0], "timeouts"), "2");
}

}  // namespace

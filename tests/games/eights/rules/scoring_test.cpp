// What a hand scores, and when a match is over and who leads it.
#include <gtest/gtest.h>

#include <games/eights/rules/scoring.h>

#include "card_names.h"

namespace {

using namespace eights;
using eights_test::C;
using eights_test::Cards;

// The position is given just before its last move, which is made for whichever seat is on turn.
// The hand returned is ready to be scored.
Hand Played(Position p, Move last) {
    auto hand = Hand::FromPosition(p, DealRandom(1));
    EXPECT_TRUE(hand);
    hand->Apply(hand->Turn(), last);
    return *hand;
}

TEST(EightsScoring, TheWinnerScoresThePenaltiesLeftInTheOtherHands) {
    Position p;
    p.turn = 2;
    p.hands = {Cards("8C KD"), Cards("AS 7C"), Cards("3H"), Cards("QS TD 2D")};
    p.discard = Cards("7H");
    const HandResult out = Score(Played(p, Move::Play(C("3H"))));
    EXPECT_EQ(out.end, HandEnd::kWentOut);
    EXPECT_EQ(out.winner, 2);
    // 8C and KD make 50 + 10, AS and 7C make 1 + 8 - 1 = 8, and QS, TD and 2D make 10 + 10 + 2.
    // Seat 2 has no cards left, and its points are 60 + 8 + 22 = 90.
    EXPECT_EQ(out.penalties, (std::array<int, kSeats>{60, 8, 0, 22}));
    EXPECT_EQ(out.points, (std::array<int, kSeats>{0, 0, 90, 0}));

    // Blocked: the lowest count wins and scores the others' penalties too.
    p.hands = {Cards("KC"), Cards("2C 3C"), Cards("9S"), Cards("QC")};
    p.turn = 1;
    auto blocked = Hand::FromPosition(p, DealRandom(1));
    // No seat can play on 7H and there is no stock, so one forced pass from each seat blocks the
    // hand.
    for (int i = 0; i < kSeats; ++i) blocked->Apply(blocked->Turn(), Move::Pass());
    const HandResult stuck = Score(*blocked);
    EXPECT_EQ(stuck.winner, 1);
    // The winner's own 5 are left out: 10 + 9 + 10 = 29.
    EXPECT_EQ(stuck.points, (std::array<int, kSeats>{0, 29, 0, 0}));

    // The hand above is over, so the same position is set up again to be abandoned while still in
    // play.
    blocked = Hand::FromPosition(p, DealRandom(1));
    blocked->Abandon();
    const HandResult abandoned = Score(*blocked);
    EXPECT_EQ(abandoned.end, HandEnd::kAbandoned);
    EXPECT_FALSE(abandoned.winner);
    EXPECT_EQ(abandoned.points, (std::array<int, kSeats>{}));
}

TEST(EightsScoring, AMatchEndsAtTheTargetOrAfterItsHands) {
    auto result = [](int seat, int points) {
        HandResult r;
        r.winner = seat;
        r.points[seat] = points;
        return r;
    };
    // Zero hands sets no limit: the match goes on after two hands and ends only when seat 1 has 60
    // + 40 = 100.
    Match target({.target = 100, .hands = 0});
    target.Record(result(1, 60));
    target.Record(result(3, 60));
    EXPECT_FALSE(target.Over());
    EXPECT_EQ(target.Leaders(), (std::vector<int>{1, 3})) << "equal totals share the lead";
    target.Record(result(1, 40));
    EXPECT_TRUE(target.Over()) << "100 reached";
    EXPECT_EQ(target.Leaders(), (std::vector<int>{1}));
    EXPECT_EQ(target.HandsPlayed(), 3);

    // Neither seat comes near 100 here, so only the count of hands can end this match.
    Match hands({.target = 100, .hands = 2});
    hands.Record(result(0, 5));
    EXPECT_FALSE(hands.Over());
    hands.Record(result(2, 7));
    EXPECT_TRUE(hands.Over()) << "two hands played";
    EXPECT_EQ(hands.Leaders(), (std::vector<int>{2}));
    hands.ResetSeat(2);
    // Only seat 2's total is cleared; seat 0 keeps its 5.
    EXPECT_EQ(hands.Totals(), (std::array<int, kSeats>{5, 0, 0, 0}));
    hands.Restart();
    // Restart must clear the count of hands as well as the totals, or the match would still be
    // over.
    EXPECT_FALSE(hands.Over());
    EXPECT_EQ(hands.Totals(), (std::array<int, kSeats>{}));
}

}  // namespace

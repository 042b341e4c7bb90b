// The server's bot: its choices, and whole hands played by four of them from seeded deals,
// checked against the rules move by move.
#include <gtest/gtest.h>

#include <set>

#include <games/eights/rules/bot.h>
#include <games/eights/rules/scoring.h>

#include "card_names.h"

namespace {

using namespace eights;
using eights_test::C;
using eights_test::Cards;

// Seat 0 is on turn with the given cards. A position may not hold a card twice, so the cards
// passed in must avoid 2D, 3D and 4D, held by the other seats, as well as the stock and the top.
Move Choice(const char* cards, const char* top, const char* stock = "9C") {
    Position p;
    p.turn = 0;
    p.hands = {Cards(cards), Cards("2D"), Cards("3D"), Cards("4D")};
    p.stock = Cards(stock);
    p.discard = Cards(top);
    return ChooseMove(*Hand::FromPosition(p, DealRandom(1)), 0);
}

TEST(EightsBot, ShedsTheDearestLegalCardAndKeepsItsEightsForLast) {
    // 3H, KH and 7S may go on 7H, worth 3, 10 and 7 points. QC is worth 10 too but matches neither
    // suit nor rank.
    EXPECT_EQ(Choice("3H KH 7S QC", "7H"), Move::Play(C("KH"))) << "the dearest legal card";
    EXPECT_EQ(Choice("8C 2H", "7H"), Move::Play(C("2H"))) << "an 8 only when nothing else";
    // Nothing but the 8 goes on 7H. The cards left would be two spades and one diamond, so it
    // names suit 3.
    EXPECT_EQ(Choice("8C 2S 9S KD", "7H"), Move::Play(C("8C"), 3)) << "naming its longest suit";
    EXPECT_EQ(Choice("KD 2C", "7H"), Move::Draw());
    EXPECT_EQ(Choice("KD 2C", "7H", ""), Move::Pass()) << "nothing to draw";
}

TEST(EightsBot, FourBotsPlaySeededHandsToTheirEndWithinTheRules) {
    std::set<HandEnd> ends;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        // The deal moves round the table with the seed, so each seat gets to lead.
        Hand hand = Hand::Deal(static_cast<int>(seed % kSeats), DealRandom(seed));
        int expectedNumber = 0;
        while (!hand.Over()) {
            const int seat = hand.Turn();
            const Move move = ChooseMove(hand, seat);
            ASSERT_EQ(hand.Check(seat, move), MoveError::kNone) << "seed " << seed;
            const MoveOutcome out = hand.Apply(seat, move);
            ASSERT_EQ(out.number, ++expectedNumber);
            std::set<Card> held;
            // Cards only move between hands, stock and discard pile, so the sum must stay at the
            // whole deck after every move, refills included.
            std::size_t count = hand.StockCount() + hand.DiscardCount();
            for (int s = 0; s < kSeats; ++s) {
                held.insert(hand.Cards(s).begin(), hand.Cards(s).end());
                count += hand.Cards(s).size();
            }
            ASSERT_EQ(count, std::size_t{kDeckSize}) << "seed " << seed;
            // The set keeps one of each card, so a card held twice would make this sum fall below
            // the count.
            ASSERT_EQ(held.size() + hand.StockCount() + hand.DiscardCount(), count);
        }
        const HandResult result = Score(hand);
        // A blocked hand has a winner too, so every seed must give one.
        ASSERT_TRUE(result.winner) << "seed " << seed;
        ends.insert(result.end);
    }
    EXPECT_TRUE(ends.count(HandEnd::kWentOut));
}

}  // namespace

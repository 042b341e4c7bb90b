// A hand: the deal, every move checked against the rules with the reason of a refusal, and
// what each move does to the position, up to the hand's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <games/eights/rules/bot.h>
#include <games/eights/rules/hand.h>

#include "card_names.h"

namespace {

using namespace eights;
using eights_test::C;
using eights_test::Cards;

// A refused position is reported as a failure first; value() then throws, so no test goes on with
// a hand that does not exist.
Hand At(const Position& position, std::uint64_t seed = 1) {
    auto hand = Hand::FromPosition(position, DealRandom(seed));
    EXPECT_TRUE(hand);
    return hand.value();
}

TEST(EightsHand, ASeededDealIsRepeatableAndFollowsTheRules) {
    const Hand a = Hand::Deal(2, DealRandom(42));
    const Hand b = Hand::Deal(2, DealRandom(42));
    const Hand c = Hand::Deal(2, DealRandom(43));
    for (int seat = 0; seat < kSeats; ++seat) {
        EXPECT_TRUE(std::ranges::equal(a.Cards(seat), b.Cards(seat)));
        EXPECT_EQ(a.Cards(seat).size(), std::size_t{kCardsDealt});
    }
    // Another seed must change the deal; comparing one seat's cards is enough to show it.
    EXPECT_FALSE(std::ranges::equal(a.Cards(0), c.Cards(0)));
    EXPECT_EQ(a.Dealer(), 2);
    EXPECT_EQ(a.Turn(), 3) << "the seat after the dealer leads";
    // The last 1 is the card turned up to start the discard pile.
    EXPECT_EQ(a.StockCount(), std::size_t{kDeckSize - kSeats * kCardsDealt - 1});
    EXPECT_EQ(a.SuitToFollow(), SuitOf(a.Top()));

    // About one deal in thirteen turns up an 8 first, which goes back into the stock.
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        const Hand hand = Hand::Deal(static_cast<int>(seed % kSeats), DealRandom(seed));
        ASSERT_FALSE(IsWild(hand.Top())) << "seed " << seed;
        std::set<Card> seen;
        for (int seat = 0; seat < kSeats; ++seat)
            seen.insert(hand.Cards(seat).begin(), hand.Cards(seat).end());
        seen.insert(hand.Top());
        // The set drops repeats, so it reaches this size only if every card dealt and the top card
        // are different.
        ASSERT_EQ(seen.size(), std::size_t{kSeats * kCardsDealt + 1}) << "seed " << seed;
    }
}

TEST(EightsHand, FromPositionRefusesWhatIsNoPosition) {
    // This position must itself be accepted, or the refusals below would prove nothing about the
    // changes made to it.
    Position good;
    good.hands = {Cards("2C"), Cards("3C"), Cards("4C"), Cards("5C")};
    good.discard = Cards("7H");
    EXPECT_TRUE(Hand::FromPosition(good, DealRandom(1)));

    // Each change is made to a fresh copy of the good position, so one fault at a time is tested
    // and none carries over to the next. The parameter is auto because every lambda has a type of
    // its own.
    auto with = [&](auto change) {
        Position p = good;
        change(p);
        return Hand::FromPosition(p, DealRandom(1)).has_value();
    };
    // Seats run from 0 to 3, so 4 is the first value past the end.
    EXPECT_FALSE(with([](Position& p) { p.turn = 4; }));
    EXPECT_FALSE(with([](Position& p) { p.dealer = -1; }));
    EXPECT_FALSE(with([](Position& p) { p.discard.clear(); }));
    EXPECT_FALSE(with([](Position& p) { p.stock = Cards("2C"); }));  // a card twice
    EXPECT_FALSE(with([](Position& p) { p.stock = {0x0E}; }));       // no card
    EXPECT_FALSE(with([](Position& p) { p.drawn = C("4C"); }));      // not the mover's
    // Suits run from 0, clubs, to 3, spades.
    EXPECT_FALSE(with([](Position& p) { p.suit = 4; }));
}

struct CheckCase {
    const char* what;
    int seat;
    Move move;
    MoveError expected;
};

// Check and LegalMoves are asked about the same unchanged hand, so the cases do not affect each
// other and their order does not matter.
void ExpectChecks(const Hand& hand, std::initializer_list<CheckCase> cases) {
    for (const CheckCase& c : cases) {
        EXPECT_EQ(hand.Check(c.seat, c.move), c.expected) << c.what;
        const auto legal = hand.LegalMoves(c.seat);
        const bool listed = std::find(legal.begin(), legal.end(), c.move) != legal.end();
        // The agreement is tested both ways: an accepted move must be listed and a refused one
        // must not. This also calls LegalMoves for seat 7, which must cope with a seat that does
        // not exist.
        EXPECT_EQ(listed, c.expected == MoveError::kNone) << c.what << ": LegalMoves agrees";
    }
}

TEST(EightsHand, MovesAreCheckedAgainstTheRules) {
    Position p;
    p.turn = 1;
    // Against 7H, seat 1 holds one card for each way to play: 7C by rank, 2H by suit and 8S as an
    // 8. KD fits in none of them.
    p.hands = {Cards("QS"), Cards("7C 2H 8S KD"), Cards("3D"), Cards("4D")};
    p.stock = Cards("9C TC");
    // The last card is the top of the pile, so 7H is to be followed and 5S lies beneath it.
    p.discard = Cards("5S 7H");
    const Hand hand = At(p);
    using E = MoveError;
    // Some cases break two rules and so fix which reason wins. QS would not go on 7H either, but
    // seat 0 hears that it is not its turn; 7C is legal by rank, yet naming a suit with it gives
    // kBadSuit.
    ExpectChecks(hand, {
                           {"out of turn", 0, Move::Play(C("QS")), E::kNotYourTurn},
                           {"a seat out of range", 7, Move::Draw(), E::kNotYourTurn},
                           {"the rank", 1, Move::Play(C("7C")), E::kNone},
                           {"the suit", 1, Move::Play(C("2H")), E::kNone},
                           {"neither", 1, Move::Play(C("KD")), E::kNotLegal},
                           {"an 8 naming spades", 1, Move::Play(C("8S"), 3), E::kNone},
                           {"an 8 naming no suit", 1, Move::Play(C("8S")), E::kBadSuit},
                           {"an 8 naming suit 4", 1, Move::Play(C("8S"), 4), E::kBadSuit},
                           {"a suit named with a 7", 1, Move::Play(C("7C"), 2), E::kBadSuit},
                           {"another's card", 1, Move::Play(C("QS")), E::kNotHeld},
                           {"no card", 1, Move::Play(kNoCard), E::kNotHeld},
                           {"byte 0", 1, Move::Play(0), E::kNotHeld},
                           {"a draw holding a legal card", 1, Move::Draw(), E::kHoldsLegalCard},
                           {"a pass holding a legal card", 1, Move::Pass(), E::kMustMove},
                       });

    p.hands[1] = Cards("KD 3C");  // nothing to play
    // The hand made earlier does not see changes to p, so each new position needs a new hand.
    ExpectChecks(At(p), {
                            {"a draw", 1, Move::Draw(), E::kNone},
                            {"a pass while the stock has cards", 1, Move::Pass(), E::kMustMove},
                        });

    p.stock.clear();
    // The pile is cut to its top as well. With 5S still beneath 7H the empty stock would be
    // refilled from it at once, and a draw would be possible.
    p.discard = Cards("7H");
    ExpectChecks(At(p), {
                            {"a draw from nothing", 1, Move::Draw(), E::kStockEmpty},
                            {"a pass with nothing to do", 1, Move::Pass(), E::kNone},
                        });

    p.stock = Cards("9C");
    p.hands[1] = Cards("KD 2H");
    // This puts the hand in the middle of a turn: seat 1 has already drawn 2H. It may play that
    // card or pass, but not draw again.
    p.drawn = C("2H");
    ExpectChecks(At(p), {
                            {"the drawn card", 1, Move::Play(C("2H")), E::kNone},
                            {"another card after a draw", 1, Move::Play(C("KD")), E::kNotLegal},
                            {"a second draw", 1, Move::Draw(), E::kAlreadyDrew},
                            {"a pass after a draw", 1, Move::Pass(), E::kNone},
                        });

    // The turn is not set here. The cases expect seat 1 to be on turn, so they rest on the default
    // in Position.
    Position eight;
    eight.hands = {Cards("2C"), Cards("4D 8H 5C 3S"), Cards("3C"), Cards("4S")};
    eight.stock = Cards("9C");
    eight.discard = Cards("8C");
    eight.suit = 1;  // diamonds named
    ExpectChecks(At(eight), {
                                {"the named suit", 1, Move::Play(C("4D")), E::kNone},
                                {"another 8", 1, Move::Play(C("8H"), 0), E::kNone},
                                {"the 8's own suit", 1, Move::Play(C("5C")), E::kNotLegal},
                                {"a third suit", 1, Move::Play(C("3S")), E::kNotLegal},
                            });
}

TEST(EightsHand, PlaysDrawsAndPassesMoveTheTurnAsTheRulesSay) {
    Position p;
    p.dealer = 3;
    p.turn = 0;
    p.hands = {Cards("8S 2C"), Cards("KD 3C"), Cards("5H 6D"), Cards("4D")};
    p.stock = Cards("QC JD 9H");  // 9H is drawn first
    p.discard = Cards("7H");
    Hand hand = At(p);

    // The 8 may go on 7H whatever its suit. From here diamonds must be followed, although the card
    // on top is a spade.
    MoveOutcome out = hand.Apply(0, Move::Play(C("8S"), 1));
    EXPECT_EQ(out.number, 1);
    EXPECT_EQ(out.card, C("8S"));
    EXPECT_EQ(out.nextTurn, 1);
    EXPECT_EQ(hand.Top(), C("8S"));
    EXPECT_EQ(hand.SuitToFollow(), 1) << "the suit named with the 8";

    // Seat 1 holds KD, legal on diamonds: it must play, not draw.
    EXPECT_EQ(hand.Check(1, Move::Draw()), MoveError::kHoldsLegalCard);
    out = hand.Apply(1, Move::Play(C("KD")));
    // KD is no 8, so the suit to follow now comes from the card itself; it is diamonds again.
    EXPECT_EQ(hand.SuitToFollow(), 1);
    EXPECT_EQ(out.nextTurn, 2);

    // 5H and 6D: 6D is legal. Then seat 3's 4D is legal too.
    hand.Apply(2, Move::Play(C("6D")));
    EXPECT_EQ(hand.Turn(), 3);
    hand.Apply(3, Move::Play(C("4D")));
    // 4D was seat 3's whole hand, so playing it ends the hand at once.
    EXPECT_TRUE(hand.Over()) << "seat 3 played its last card";
    EXPECT_EQ(hand.End(), HandEnd::kWentOut);
    EXPECT_EQ(hand.Winner(), 3);
    // Seat 0 still holds 2C, but once the hand is over a move is refused for that reason, and no
    // moves are listed.
    EXPECT_EQ(hand.Check(0, Move::Play(C("2C"))), MoveError::kHandOver);
    EXPECT_TRUE(hand.LegalMoves(0).empty());
}

TEST(EightsHand, ADrawnCardIsPlayedOrPassedAndAnIllegalOneEndsTheTurn) {
    Position p;
    p.turn = 0;
    p.hands = {Cards("KD"), Cards("3C"), Cards("5S"), Cards("4D")};
    p.stock = Cards("QC JH 9S");  // 9S, then JH, then QC
    p.discard = Cards("7H");
    Hand hand = At(p);

    MoveOutcome out = hand.Apply(0, Move::Draw());
    EXPECT_EQ(out.card, C("9S"));
    EXPECT_EQ(out.nextTurn, 1) << "9S does not go on 7H: the turn passes at once";
    // The unplayable card stays in the hand: KD and now 9S.
    EXPECT_EQ(hand.Cards(0).size(), 2u);
    // The drawn card is remembered only while its seat still has the turn, so it is already
    // cleared here.
    EXPECT_EQ(hand.Drawn(), kNoCard);

    out = hand.Apply(1, Move::Draw());
    EXPECT_EQ(out.card, C("JH"));
    EXPECT_EQ(out.nextTurn, 1) << "JH may be played: seat 1 keeps the turn";
    EXPECT_EQ(hand.Drawn(), C("JH"));
    out = hand.Apply(1, Move::Pass());
    EXPECT_EQ(out.nextTurn, 2);
    EXPECT_EQ(hand.Drawn(), kNoCard);
    // JH stayed with seat 1 after the pass, so seat 2 cannot play it.
    EXPECT_EQ(hand.Check(2, Move::Play(C("JH"))), MoveError::kNotHeld);
    // Draws and passes are numbered as plays are, in one count for all seats: two draws and a pass
    // make three.
    EXPECT_EQ(out.number, 3);
}

TEST(EightsHand, AnEmptyStockIsRefilledFromTheDiscardPileButItsTop) {
    Position p;
    p.turn = 0;
    p.hands = {Cards("KD"), Cards("3C"), Cards("5S"), Cards("4D")};
    // With a single card in the stock, the first draw empties it.
    p.stock = Cards("9S");
    p.discard = Cards("2H 3H 7H");
    Hand hand = At(p);
    const MoveOutcome out = hand.Apply(0, Move::Draw());
    // The refill belongs to the same move that took the last card; it does not wait for the next
    // draw. 2H and 3H go back to the stock, and 7H stays as the top.
    EXPECT_TRUE(out.reshuffled);
    EXPECT_EQ(hand.StockCount(), 2u);
    EXPECT_EQ(hand.DiscardCount(), 1u);
    EXPECT_EQ(hand.Top(), C("7H"));
    // And a position that starts with an empty stock is refilled at once.
    p.stock.clear();
    EXPECT_EQ(At(p).StockCount(), 2u);
}

TEST(EightsHand, FourForcedPassesBlockTheHandAndTheLowestPenaltyWins) {
    struct Case {
        const char* what;
        std::array<const char*, kSeats> hands;
        int dealer;
        int winner;
    } cases[] = {
        {"the lowest count", {"KC", "2C 3C", "9S", "QC"}, 0, 1},
        {"a tie: the dealer comes last", {"5C", "KS", "5S", "TD"}, 0, 2},
        {"a tie: the seat after the dealer first", {"5C", "KS", "5S", "TD"}, 3, 0},
        {"a tie: in order after the dealer", {"5C", "KS", "5S", "TD"}, 1, 2},
    };
    // In the first case the counts are 10, 5, 9 and 10, so seat 1 wins outright. In the others
    // seats 0 and 2 tie at 5, and the first of them in order after the dealer wins: dealer 0 gives
    // the order 1, 2, 3, 0 and so seat 2, dealer 3 gives seat 0, and dealer 1 starts with seat 2.
    for (const Case& c : cases) {
        Position p;
        p.dealer = c.dealer;
        p.turn = NextSeat(c.dealer);
        for (int seat = 0; seat < kSeats; ++seat) p.hands[seat] = Cards(c.hands[seat]);
        // One card in the pile and no stock leave nothing to draw or refill from. None of the
        // hands has a heart, a 7 or an 8, so every seat is forced to pass.
        p.discard = Cards("7H");
        Hand hand = At(p);
        for (int i = 0; i < kSeats; ++i) {
            // Checked before each pass, this shows that three forced passes do not yet end the
            // hand.
            ASSERT_FALSE(hand.Over()) << c.what;
            const int seat = hand.Turn();
            ASSERT_EQ(hand.Check(seat, Move::Pass()), MoveError::kNone) << c.what;
            hand.Apply(seat, Move::Pass());
        }
        EXPECT_EQ(hand.End(), HandEnd::kBlocked) << c.what;
        EXPECT_EQ(hand.Winner(), c.winner) << c.what;
    }
}

TEST(EightsHand, APassAfterADrawIsNoForcedPass) {
    // Seat 0 draws the last card, may play it, and passes; the other three are stuck. The hand
    // is not blocked: seat 0 can still play.
    Position p;
    p.turn = 0;
    p.hands = {Cards("KD"), Cards("3C"), Cards("5S"), Cards("4D")};
    p.stock = Cards("2H");
    p.discard = Cards("7H");
    Hand hand = At(p);
    // 2H goes on 7H, so seat 0 keeps the turn and its pass is a choice. The stock is now empty,
    // and the pile holds only its top, so nothing is refilled.
    hand.Apply(0, Move::Draw());
    hand.Apply(0, Move::Pass());
    // These are three forced passes. If seat 0's pass counted with them there would be four, and
    // the hand would be blocked.
    for (int seat : {1, 2, 3}) hand.Apply(seat, Move::Pass());
    EXPECT_FALSE(hand.Over());
    EXPECT_EQ(hand.Turn(), 0);
    EXPECT_EQ(hand.Check(0, Move::Play(C("2H"))), MoveError::kNone);
}

TEST(EightsHand, AHandThatWouldNeverEndStopsAtTheMoveLimit) {
    // Nobody's own card ever matches a heart; every draw is a heart, played at once, and the
    // stock refills from the hearts played: without the limit this would go on for ever.
    Position p;
    p.turn = 0;
    // The clubs run from 9 to queen and the hearts in play from 2 to 6, so no rank can match
    // either.
    p.hands = {Cards("9C"), Cards("TC"), Cards("JC"), Cards("QC")};
    p.stock = Cards("3H 4H 5H 6H");
    p.discard = Cards("2H");
    Hand hand = At(p);
    while (!hand.Over()) hand.Apply(hand.Turn(), ChooseMove(hand, hand.Turn()));
    // Each turn is a draw and then a play of the drawn card, so no seat ever sheds its own club
    // and only the limit can stop the hand.
    EXPECT_EQ(hand.MovesMade(), kMaxMoves);
    // Stopping at the limit is reported as a block, so the lowest count wins here as it does after
    // four forced passes.
    EXPECT_EQ(hand.End(), HandEnd::kBlocked);
    EXPECT_EQ(hand.Winner(), 0) << "9C is the lowest count";
}

}  // namespace

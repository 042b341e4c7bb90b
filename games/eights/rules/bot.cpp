#include "bot.h"

#include <array>

namespace eights {
namespace {

// The suit that most of `cards` (8s left out) have; the lowest suit on a tie or when there is
// none but 8s.
Suit LongestSuit(std::span<const Card> cards) {
    std::array<int, kSuits> count{};
    for (Card card : cards)
        if (!IsWild(card)) ++count[SuitOf(card)];
    Suit best = 0;
    for (Suit suit = 1; suit < kSuits; ++suit)
        if (count[suit] > count[best]) best = suit;
    return best;
}

}  // namespace

Move ChooseMove(const Hand& hand, int seat) {
    const auto cards = hand.Cards(seat);
    Card best = kNoCard, eight = kNoCard;
    for (Card card : cards) {
        if (hand.Check(seat, Move::Play(card, IsWild(card) ? 0 : kNoSuit)) != MoveError::kNone)
            continue;
        if (IsWild(card)) {
            if (eight == kNoCard) eight = card;
        } else if (best == kNoCard || PenaltyPoints(card) > PenaltyPoints(best)) {
            best = card;
        }
    }
    if (best != kNoCard) return Move::Play(best);
    if (eight != kNoCard) return Move::Play(eight, LongestSuit(cards));
    if (hand.Check(seat, Move::Draw()) == MoveError::kNone) return Move::Draw();
    return Move::Pass();
}

}  // namespace eights

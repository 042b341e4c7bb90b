/*
 * Plays one hand by its rules. Deal and FromPosition both leave a card on the discard pile, which
 * Top and so every legality test need. Check judges a move without changing anything, LegalMoves
 * is built on it, and Apply carries out a move that Check has passed, without testing it again.
 * Apply moves cards between hand, stock and discard pile, ends the hand or the turn where the move
 * does so, and then refills an empty stock, ready for the next Check.
 */
#include "hand.h"

#include <algorithm>

namespace eights {
namespace {

bool Holds(std::span<const Card> cards, Card card) {
    return std::find(cards.begin(), cards.end(), card) != cards.end();
}

}  // namespace

Hand Hand::Deal(int dealer, DealRandom random) {
    Hand hand(random);
    hand.dealer_ = dealer;
    hand.turn_ = NextSeat(dealer);
    std::vector<Card>& deck = hand.stock_;
    for (Suit suit = 0; suit < kSuits; ++suit)
        for (int rank = 1; rank <= kRanks; ++rank) deck.push_back(MakeCard(suit, rank));
    hand.random_.Shuffle(deck);
    for (int round = 0; round < kCardsDealt; ++round) {
        for (int i = 1; i <= kSeats; ++i) {
            // The seat after the dealer is served first: dealer 2 deals to seats 3, 0, 1, 2. Five
            // rounds leave 32 cards in the stock.
            hand.hands_[(dealer + i) % kSeats].push_back(deck.back());
            deck.pop_back();
        }
    }
    // An 8 would let the leader name any suit before anyone has played: it goes back into the
    // middle of the stock, and the next card is turned. The stock holds only four 8s, so this
    // ends long before the 8s could come round again.
    while (IsWild(deck.back())) {
        const Card eight = deck.back();
        deck.pop_back();
        // On the first 8, 31 cards are left and it goes in at index 15, well below the top at the
        // back.
        deck.insert(deck.begin() + static_cast<std::ptrdiff_t>(deck.size() / 2), eight);
    }
    hand.discard_.push_back(deck.back());
    deck.pop_back();
    hand.suit_ = SuitOf(hand.Top());
    return hand;
}

std::optional<Hand> Hand::FromPosition(const Position& position, DealRandom random) {
    auto inRange = [](int seat) { return seat >= 0 && seat < kSeats; };
    if (!inRange(position.dealer) || !inRange(position.turn) || position.discard.empty())
        return std::nullopt;
    // One table, indexed by the card byte, covers hands, stock and discard pile together, so a
    // card in two of them is refused. Nothing asks for all 52 cards to be there.
    std::array<bool, 256> seen{};
    auto fresh = [&seen](const std::vector<Card>& cards) {
        for (Card card : cards) {
            if (!IsCard(card) || seen[card]) return false;
            seen[card] = true;
        }
        return true;
    };
    for (const auto& cards : position.hands)
        if (!fresh(cards)) return std::nullopt;
    if (!fresh(position.stock) || !fresh(position.discard)) return std::nullopt;
    if (position.drawn != kNoCard && !Holds(position.hands[position.turn], position.drawn))
        return std::nullopt;
    if (position.suit != kNoSuit && !IsSuit(position.suit)) return std::nullopt;

    Hand hand(random);
    hand.dealer_ = position.dealer;
    hand.turn_ = position.turn;
    hand.hands_ = position.hands;
    hand.stock_ = position.stock;
    hand.discard_ = position.discard;
    hand.suit_ = position.suit == kNoSuit ? SuitOf(hand.Top()) : position.suit;
    hand.drawn_ = position.drawn;
    hand.RefillStock();
    return hand;
}

std::optional<int> Hand::Winner() const {
    switch (end_) {
        case HandEnd::kWentOut:
            return turn_;  // the turn stays with the player who went out
        case HandEnd::kBlocked: {
            // The lowest count of penalty points; a tie goes to the earlier seat after the
            // dealer.
            int best = -1, bestPenalty = 0;
            for (int i = 1; i <= kSeats; ++i) {
                const int seat = (dealer_ + i) % kSeats;
                const int penalty = PenaltyPoints(hands_[seat]);
                // Strictly less keeps the first seat on a tie: with dealer 1 the seats go 2, 3, 0,
                // 1, so if 3 and 0 share the lowest count, seat 3 wins.
                if (best < 0 || penalty < bestPenalty) {
                    best = seat;
                    bestPenalty = penalty;
                }
            }
            return best;
        }
        case HandEnd::kInPlay:
        case HandEnd::kAbandoned:
            break;
    }
    return std::nullopt;
}

bool Hand::HasLegalCard(int seat) const {
    const auto& cards = hands_.at(seat);
    return std::any_of(cards.begin(), cards.end(), [this](Card card) { return IsLegal(card); });
}

MoveError Hand::Check(int seat, const Move& move) const {
    if (Over()) return MoveError::kHandOver;
    // From here on the seat equals turn_, so it can index the hands whatever number the caller
    // passed.
    if (seat != turn_) return MoveError::kNotYourTurn;
    switch (move.kind) {
        case MoveKind::kPlay:
            if (!Holds(hands_[seat], move.card)) return MoveError::kNotHeld;
            if (!IsLegal(move.card) || (drawn_ != kNoCard && move.card != drawn_))
                return MoveError::kNotLegal;
            if (IsWild(move.card) ? !IsSuit(move.suit) : move.suit != kNoSuit)
                return MoveError::kBadSuit;
            return MoveError::kNone;
        case MoveKind::kDraw:
            if (drawn_ != kNoCard) return MoveError::kAlreadyDrew;
            if (HasLegalCard(seat)) return MoveError::kHoldsLegalCard;
            if (stock_.empty()) return MoveError::kStockEmpty;
            return MoveError::kNone;
        case MoveKind::kPass:
            // A player who has drawn may pass even though the drawn card is playable.
            if (drawn_ != kNoCard) return MoveError::kNone;
            if (HasLegalCard(seat) || !stock_.empty()) return MoveError::kMustMove;
            return MoveError::kNone;
    }
    return MoveError::kNotLegal;
}

std::vector<Move> Hand::LegalMoves(int seat) const {
    std::vector<Move> moves;
    if (Over() || seat != turn_) return moves;
    for (Card card : hands_[seat]) {
        if (!IsWild(card)) {
            if (Check(seat, Move::Play(card)) == MoveError::kNone)
                moves.push_back(Move::Play(card));
            continue;
        }
        for (Suit suit = 0; suit < kSuits; ++suit)
            if (Check(seat, Move::Play(card, suit)) == MoveError::kNone)
                moves.push_back(Move::Play(card, suit));
    }
    for (const Move& other : {Move::Draw(), Move::Pass()})
        if (Check(seat, other) == MoveError::kNone) moves.push_back(other);
    return moves;
}

MoveOutcome Hand::Apply(int seat, const Move& move) {
    MoveOutcome outcome;
    outcome.number = ++movesMade_;
    outcome.seat = seat;
    outcome.kind = move.kind;
    std::vector<Card>& cards = hands_[seat];
    switch (move.kind) {
        case MoveKind::kPlay:
            // The card must be in the hand: erase with the end iterator is undefined, so this
            // depends on an earlier Check.
            cards.erase(std::find(cards.begin(), cards.end(), move.card));
            discard_.push_back(move.card);
            suit_ = IsWild(move.card) ? move.suit : SuitOf(move.card);
            outcome.card = move.card;
            forcedPasses_ = 0;
            if (cards.empty()) {
                end_ = HandEnd::kWentOut;
            } else {
                EndTurn();
            }
            break;
        case MoveKind::kDraw:
            outcome.card = stock_.back();
            stock_.pop_back();
            cards.push_back(outcome.card);
            forcedPasses_ = 0;
            if (IsLegal(outcome.card)) {
                // The turn stays here: the next move must be this card or a pass. An unplayable
                // card leaves drawn_ unset and moves the turn on.
                drawn_ = outcome.card;
            } else {
                EndTurn();
            }
            break;
        case MoveKind::kPass:
            // A pass after a draw doesn't count, and the draw has already set the count back to 0,
            // so reaching four means a full round in which nobody could do anything.
            if (drawn_ == kNoCard) ++forcedPasses_;
            if (forcedPasses_ >= kSeats) {
                end_ = HandEnd::kBlocked;
            } else {
                EndTurn();
            }
            break;
    }
    // The limit is applied after the move, so a player who plays the last card on move 1000 still
    // counts as having gone out.
    if (!Over() && movesMade_ >= kMaxMoves) end_ = HandEnd::kBlocked;
    if (!Over()) outcome.reshuffled = RefillStock();
    outcome.nextTurn = Over() ? -1 : turn_;
    return outcome;
}

void Hand::EndTurn() {
    turn_ = NextSeat(turn_);
    drawn_ = kNoCard;
}

// Done as soon as the stock is empty rather than at the next draw, so that an empty stock
// always means that there is nothing to draw: what a player sees is what the rules look at.
bool Hand::RefillStock() {
    // The top card has to stay, so a pile of one has nothing to give and the stock stays empty.
    if (!stock_.empty() || discard_.size() < 2) return false;
    const Card top = discard_.back();
    discard_.pop_back();
    // The stock is empty here, so the swap leaves the discard pile empty for the top card to go
    // back on. With 9 discards, 8 go to the stock. suit_ is untouched, so a suit named with an 8
    // still holds.
    stock_.swap(discard_);
    random_.Shuffle(stock_);
    discard_.push_back(top);
    return true;
}

}  // namespace eights

#pragma once
// One hand of the game for four seats: the deal, whose turn it is, which moves the rules allow
// and what each move does, and how the hand ends. The server holds the authoritative Hand of
// each table; a bot asks it for the legal moves. No I/O.
//
// The rules (docs/eights-protocol.md writes them out for players):
// - Each seat is dealt 5 cards; the rest is the stock. Its top card is turned up to start the
//   discard pile; an 8 turned up goes back into the middle of the stock and the next is turned.
// - The seat after the dealer (seat + 1, modulo 4) leads; the turn goes on to the next seat.
// - A card is legal when it has the rank of the top discard, or the suit to follow (the top
//   discard's suit, or the suit named with the 8 on top). An 8 is always legal, and its player
//   names the suit to follow.
// - A player with no legal card draws one from the stock (a draw while holding a legal card is
//   refused). A legal drawn card may be played (that card only) or the player passes; an
//   illegal one ends the turn at once.
// - When the stock runs out, the discard pile but its top card is shuffled into it. When that
//   leaves it empty too, a player without a legal card passes.
// - The hand ends when a player plays the last card (that player goes out), or is blocked: four
//   passes in a row by players who had no legal card and nothing to draw. A hand that reaches
//   kMaxMoves moves ends as a blocked one does, so that no hand goes on for ever.
//
// Errors: Check names the rule a move breaks; Apply takes only moves that Check passed.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "card.h"
#include "deal_random.h"

namespace eights {

inline constexpr int kSeats = 4;
inline constexpr int kCardsDealt = 5;
inline constexpr int kMaxMoves = 1000;

constexpr int NextSeat(int seat) {
    return (seat + 1) % kSeats;
}

enum class MoveKind : std::uint8_t { kPlay = 0, kDraw = 1, kPass = 2 };

struct Move {
    MoveKind kind = MoveKind::kPass;
    Card card = kNoCard;  // the card played
    Suit suit = kNoSuit;  // the suit named with an 8; kNoSuit with any other card

    static constexpr Move Play(Card card, Suit suit = kNoSuit) {
        return {MoveKind::kPlay, card, suit};
    }
    static constexpr Move Draw() { return {MoveKind::kDraw, kNoCard, kNoSuit}; }
    static constexpr Move Pass() { return {MoveKind::kPass, kNoCard, kNoSuit}; }
    friend constexpr bool operator==(const Move&, const Move&) = default;
};

// Why a move is refused.
enum class MoveError {
    kNone,
    kHandOver,        // the hand has ended
    kNotYourTurn,     // another seat is to move
    kNotHeld,         // the card is not in the player's hand (or is no card)
    kNotLegal,        // neither the rank nor the suit to follow, nor an 8; or, after a draw,
                      // another card than the one drawn
    kBadSuit,         // an 8 without a suit to name, or another card with one
    kHoldsLegalCard,  // a draw while a card of the hand may be played
    kAlreadyDrew,     // a second draw in one turn
    kStockEmpty,      // a draw with nothing left to draw
    kMustMove,        // a pass while a card may be played or one drawn
};

enum class HandEnd : std::uint8_t {
    kInPlay = 0,
    kWentOut = 1,    // a player played the last card
    kBlocked = 2,    // nobody could move, or the hand reached kMaxMoves
    kAbandoned = 3,  // ended by the table (every player gone): nobody scores
};

// A position to start from: the deal's outcome, or any position a test or a puzzle sets up.
struct Position {
    int dealer = 0;
    int turn = 1;
    std::array<std::vector<Card>, kSeats> hands;
    std::vector<Card> stock;    // the last card is the top, drawn first
    std::vector<Card> discard;  // the last card is the top
    Suit suit = kNoSuit;        // the suit to follow; kNoSuit: the top card's
    Card drawn = kNoCard;       // a card the player on turn has drawn and may play
};

// What a move did, for the messages that tell every seat.
struct MoveOutcome {
    int number = 0;  // counts from 1 in each hand
    int seat = 0;
    MoveKind kind = MoveKind::kPass;
    Card card = kNoCard;      // the card played or drawn; kNoCard for a pass
    bool reshuffled = false;  // the discard pile was shuffled into the stock after it
    int nextTurn = -1;        // -1 once the hand is over
};

class Hand {
public:
    // A new hand dealt from a shuffled deck; `random` also shuffles the discard pile into the
    // stock when the stock runs out.
    static Hand Deal(int dealer, DealRandom random);
    // The hand at `position` (an empty stock is refilled from the discard pile at once, as in
    // play); nothing when the position is not one (a seat or turn out of
    // range, an empty discard pile, a byte that is no card, a card twice, a drawn card that is
    // not in the hand of the seat on turn).
    static std::optional<Hand> FromPosition(const Position& position, DealRandom random);

    int Dealer() const { return dealer_; }
    int Turn() const { return turn_; }  // the seat to move; meaningless once over
    Card Top() const { return discard_.back(); }
    Suit SuitToFollow() const { return suit_; }
    std::span<const Card> Cards(int seat) const { return hands_.at(seat); }
    std::size_t StockCount() const { return stock_.size(); }
    std::size_t DiscardCount() const { return discard_.size(); }
    Card Drawn() const { return drawn_; }
    int MovesMade() const { return movesMade_; }
    HandEnd End() const { return end_; }
    bool Over() const { return end_ != HandEnd::kInPlay; }
    // The seat that went out, or that won a blocked hand; nothing while in play or abandoned.
    std::optional<int> Winner() const;

    bool IsLegal(Card card) const { return CanPlayOn(card, Top(), suit_); }
    bool HasLegalCard(int seat) const;
    MoveError Check(int seat, const Move& move) const;
    // Every move that Check passes for `seat`: each legal card (an 8 once with each suit),
    // then a draw or a pass when allowed.
    std::vector<Move> LegalMoves(int seat) const;
    // Makes a move that Check passed.
    MoveOutcome Apply(int seat, const Move& move);
    // Ends the hand now with nobody scoring.
    void Abandon() { end_ = HandEnd::kAbandoned; }

private:
    explicit Hand(DealRandom random) : random_(random) {}
    void EndTurn();
    bool RefillStock();  // true when it shuffled the discard pile into the stock

    DealRandom random_;
    int dealer_ = 0;
    int turn_ = 0;
    std::array<std::vector<Card>, kSeats> hands_;
    std::vector<Card> stock_;
    std::vector<Card> discard_;
    Suit suit_ = kNoSuit;
    Card drawn_ = kNoCard;
    int forcedPasses_ = 0;  // passes in a row by players who could do nothing else
    int movesMade_ = 0;
    HandEnd end_ = HandEnd::kInPlay;
};

}  // namespace eights

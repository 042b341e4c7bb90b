#pragma once
// A playing card of the one 52-card deck as the game's messages carry it: one byte, suit * 16 +
// rank, suit 0 clubs, 1 diamonds, 2 hearts, 3 spades, rank 1 (ace) to 13 (king). kNoCard (0xFF)
// stands for no card, or for a card the reader may not see; kNoSuit for no suit.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eights {

using Card = std::uint8_t;
using Suit = std::uint8_t;

inline constexpr Card kNoCard = 0xFF;
inline constexpr Suit kNoSuit = 0xFF;
inline constexpr int kSuits = 4;
inline constexpr int kRanks = 13;
inline constexpr int kDeckSize = kSuits * kRanks;
// The rank that may be played on anything, and whose player names the suit to follow.
inline constexpr int kWildRank = 8;

constexpr Card MakeCard(Suit suit, int rank) {
    return static_cast<Card>(suit * 16 + rank);
}
constexpr Suit SuitOf(Card card) {
    return static_cast<Suit>(card >> 4);
}
constexpr int RankOf(Card card) {
    return card & 0x0F;
}
constexpr bool IsSuit(Suit suit) {
    return suit < kSuits;
}
// True for the 52 bytes that are cards; kNoCard and every other byte are not.
constexpr bool IsCard(Card card) {
    return IsSuit(SuitOf(card)) && RankOf(card) >= 1 && RankOf(card) <= kRanks;
}
constexpr bool IsWild(Card card) {
    return IsCard(card) && RankOf(card) == kWildRank;
}

// What a card left in a hand costs its holder at the end of a hand: an 8 50, a king, queen or
// jack 10, an ace 1, any other card its number.
constexpr int PenaltyPoints(Card card) {
    const int rank = RankOf(card);
    if (rank == kWildRank) return 50;
    if (rank >= 11) return 10;
    return rank;
}
// The penalty points of all of `cards`.
int PenaltyPoints(std::span<const Card> cards);

// Whether `card` may go on a discard pile whose top card is `top` and whose suit to follow is
// `suit` (the top card's suit, or the suit named with the 8 on top): the same rank, the same
// suit, or an 8.
constexpr bool CanPlayOn(Card card, Card top, Suit suit) {
    return IsWild(card) || RankOf(card) == RankOf(top) || SuitOf(card) == suit;
}

// Two characters: the rank (A 2 3 4 5 6 7 8 9 T J Q K) and the suit (C D H S): "QH", "TS",
// "8C". kNoCard and other bytes that are not cards are "--".
std::string CardName(Card card);
// The card of a name that CardName gives; nothing for any other text.
std::optional<Card> CardFromName(std::string_view name);
// "C", "D", "H", "S"; "-" for kNoSuit and any other byte.
std::string_view SuitName(Suit suit);

}  // namespace eights

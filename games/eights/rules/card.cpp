/*
 * Turns cards and suits into short names and back, and adds up penalty points. The same two letter
 * strings serve both directions, so a name written here reads back as its card.
 */
#include "card.h"

#include <numeric>

namespace eights {
namespace {

constexpr std::string_view kRankLetters = "A23456789TJQK";
constexpr std::string_view kSuitLetters = "CDHS";

}  // namespace

int PenaltyPoints(std::span<const Card> cards) {
    return std::accumulate(cards.begin(), cards.end(), 0,
                           [](int sum, Card card) { return sum + PenaltyPoints(card); });
}

std::string CardName(Card card) {
    if (!IsCard(card)) return "--";
    // Ranks start at 1 but string positions at 0: card 0x2C has suit 2 and rank 12, so it takes
    // letters 2 and 11, giving "QH".
    return {kRankLetters[RankOf(card) - 1], kSuitLetters[SuitOf(card)]};
}

std::optional<Card> CardFromName(std::string_view name) {
    if (name.size() != 2) return std::nullopt;
    const auto rank = kRankLetters.find(name[0]);
    const auto suit = kSuitLetters.find(name[1]);
    if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
    return MakeCard(static_cast<Suit>(suit), static_cast<int>(rank) + 1);
}

std::string_view SuitName(Suit suit) {
    return IsSuit(suit) ? kSuitLetters.substr(suit, 1) : "-";
}

}  // namespace eights

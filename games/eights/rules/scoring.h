#pragma once
// What a hand is worth and how a match of hands is won.
//
// The winner of a hand scores the penalty points of the cards left in the other hands
// (PenaltyPoints: an 8 50, a king, queen or jack 10, an ace 1, any other card its number); the
// others score nothing, and an abandoned hand scores nobody. A match ends when a seat's total
// reaches the target, or when its number of hands has been played; the highest total wins, and
// equal highest totals share the win.
#include <array>
#include <optional>
#include <vector>

#include "hand.h"

namespace eights {

struct HandResult {
    HandEnd end = HandEnd::kInPlay;
    std::optional<int> winner;
    std::array<int, kSeats> penalties{};  // the points of the cards left in each hand
    std::array<int, kSeats> points{};     // what each seat scores for the hand
};

// The result of a hand that is over.
HandResult Score(const Hand& hand);

struct MatchRules {
    int target = 100;  // a total that ends the match
    int hands = 0;     // hands after which the match ends; 0: as many as it takes
};

class Match {
public:
    explicit Match(MatchRules rules = {}) : rules_(rules) {}

    void Record(const HandResult& result);
    // Starts a new match: every total 0, no hand played.
    void Restart();
    // A new player in `seat` starts from 0.
    void ResetSeat(int seat) { totals_.at(seat) = 0; }

    const std::array<int, kSeats>& Totals() const { return totals_; }
    int HandsPlayed() const { return handsPlayed_; }
    bool Over() const;
    // The seats with the highest total.
    std::vector<int> Leaders() const;

private:
    MatchRules rules_;
    std::array<int, kSeats> totals_{};
    int handsPlayed_ = 0;
};

}  // namespace eights

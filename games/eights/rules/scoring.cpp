/*
 * Turns a finished hand into points and adds them to the match totals: Score builds a HandResult,
 * Match::Record adds it, and Over and Leaders read the totals.
 */
#include "scoring.h"

#include <algorithm>

namespace eights {

HandResult Score(const Hand& hand) {
    HandResult result;
    result.end = hand.End();
    result.winner = hand.Winner();
    for (int seat = 0; seat < kSeats; ++seat)
        result.penalties[seat] = PenaltyPoints(hand.Cards(seat));
    if (result.winner) {
        // If the others are left with an 8, a king and a 5, the winner gets 50 + 10 + 5 = 65.
        for (int seat = 0; seat < kSeats; ++seat)
            if (seat != *result.winner) result.points[*result.winner] += result.penalties[seat];
    }
    return result;
}

void Match::Record(const HandResult& result) {
    for (int seat = 0; seat < kSeats; ++seat) totals_[seat] += result.points[seat];
    ++handsPlayed_;
}

void Match::Restart() {
    totals_ = {};
    handsPlayed_ = 0;
}

bool Match::Over() const {
    // With hands at 0 this test is off and only the target ends the match.
    if (rules_.hands > 0 && handsPlayed_ >= rules_.hands) return true;
    return std::any_of(totals_.begin(), totals_.end(),
                       [this](int total) { return total >= rules_.target; });
}

std::vector<int> Match::Leaders() const {
    const int best = *std::max_element(totals_.begin(), totals_.end());
    std::vector<int> seats;
    for (int seat = 0; seat < kSeats; ++seat)
        if (totals_[seat] == best) seats.push_back(seat);
    return seats;
}

}  // namespace eights

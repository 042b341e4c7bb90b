#include "deal_random.h"

#include <limits>
#include <utility>

namespace eights {

std::uint64_t DealRandom::Below(std::uint64_t bound) {
    // Draws that fall in the last, incomplete run of `bound` values are thrown away, so that
    // every remainder is equally likely.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = kMax - kMax % bound;
    std::uint64_t value;
    do {
        value = engine_();
    } while (value >= limit);
    return value % bound;
}

void DealRandom::Shuffle(std::span<Card> cards) {
    for (std::size_t i = cards.size(); i > 1; --i) std::swap(cards[i - 1], cards[Below(i)]);
}

}  // namespace eights

#pragma once
// The random source of the deals: a 64-bit Mersenne Twister, whose output the C++ standard
// fixes, with our own bounded draws and shuffle (the standard library's distributions and
// std::shuffle differ between implementations), so that one seed deals the same cards on every
// machine and build.
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

#include "card.h"

namespace eights {

class DealRandom {
public:
    explicit DealRandom(std::uint64_t seed) : engine_(seed) {}

    // A number from 0 to `bound` - 1, each equally likely; `bound` must be above 0.
    std::uint64_t Below(std::uint64_t bound);
    // Puts `cards` in a random order, each order equally likely (Fisher-Yates).
    void Shuffle(std::span<Card> cards);

private:
    std::mt19937_64 engine_;
};

}  // namespace eights

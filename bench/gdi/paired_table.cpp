#include "paired_table.h"

#include <bench/support/median.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>

namespace gdi_bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsFor(const Side& side, int iterations) {
    if (side.prepare) side.prepare();
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) side.run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Enough iterations for about a millisecond of the first side: long enough that the clock's
// grain does not count, short enough that most batches run undisturbed.
int IterationsFor(const Side& first) {
    int n = 1;
    while (SecondsFor(first, n) < 1e-3 && n < (1 << 20)) n *= 2;
    return n;
}

constexpr int kBatchesPerRound = 7;

Spread SpreadOf(const std::vector<double>& v) {
    return {bench_support::Median(v), *std::min_element(v.begin(), v.end()),
            *std::max_element(v.begin(), v.end())};
}

}  // namespace

Spread Rounds::Ratio(std::size_t of, std::initializer_list<std::size_t> over) const {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < seconds[of].size(); ++r) {
        double least = 1e30;
        for (std::size_t o : over) least = std::min(least, seconds[o][r]);
        ratios.push_back(seconds[of][r] / least);
    }
    return SpreadOf(ratios);
}

Spread Rounds::Seconds(std::size_t of) const {
    return SpreadOf(seconds[of]);
}

Rounds TimePaired(const std::vector<Side>& sides, int rounds) {
    const int iterations = IterationsFor(sides[0]);
    for (const Side& s : sides) SecondsFor(s, iterations);  // warm caches and lazy set-up
    Rounds out;
    out.seconds.resize(sides.size());
    std::vector<double> best(sides.size());
    // A new order for every batch: whatever a side leaves behind for the next falls on each
    // side alike.
    std::vector<std::size_t> order(sides.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937 shuffle(1);
    for (int r = 0; r < rounds; ++r) {
        std::fill(best.begin(), best.end(), 1e30);
        for (int b = 0; b < kBatchesPerRound; ++b) {
            std::shuffle(order.begin(), order.end(), shuffle);
            for (std::size_t i : order)
                best[i] = std::min(best[i], SecondsFor(sides[i], iterations));
        }
        for (std::size_t i = 0; i < sides.size(); ++i) {
            out.seconds[i].push_back(best[i] / iterations);
        }
    }
    return out;
}

}  // namespace gdi_bench

#include "paired_table.h"

#include <bench/support/median.h>

#include <algorithm>
#include <chrono>

namespace gdi_bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsFor(const Side& side, int iterations) {
    if (side.prepare) side.prepare();
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) side.run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Enough iterations for about 200 microseconds of the anchor: long enough that the clock's grain
// does not count, short enough that most batches run undisturbed.
int IterationsFor(const Side& anchor) {
    int n = 1;
    while (SecondsFor(anchor, n) < 1e-3 && n < (1 << 20)) n *= 2;
    return n;
}

constexpr int kBatchesPerRound = 7;

Spread SpreadOf(const std::vector<double>& v) {
    return {bench_support::Median(v), *std::min_element(v.begin(), v.end()),
            *std::max_element(v.begin(), v.end())};
}

}  // namespace

std::vector<SideFigures> PairedRatios(const std::vector<Side>& sides, int rounds) {
    const int iterations = IterationsFor(sides[0]);
    for (const Side& s : sides) SecondsFor(s, iterations);  // warm caches and lazy set-up
    std::vector<std::vector<double>> ratios(sides.size()), perRun(sides.size());
    std::vector<double> seconds(sides.size());
    for (int r = 0; r < rounds; ++r) {
        std::fill(seconds.begin(), seconds.end(), 1e30);
        for (int b = 0; b < kBatchesPerRound; ++b) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const std::size_t i = (k + static_cast<std::size_t>(r + b)) % sides.size();
                seconds[i] = std::min(seconds[i], SecondsFor(sides[i], iterations));
            }
        }
        for (std::size_t i = 0; i < sides.size(); ++i) {
            ratios[i].push_back(seconds[i] / seconds[0]);
            perRun[i].push_back(seconds[i] / iterations);
        }
    }
    std::vector<SideFigures> out;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        out.push_back({SpreadOf(ratios[i]), SpreadOf(perRun[i])});
    }
    return out;
}

}  // namespace gdi_bench

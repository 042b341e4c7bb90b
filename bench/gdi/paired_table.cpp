#include "paired_table.h"

#include <algorithm>
#include <chrono>

namespace gdi_bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsFor(const std::function<void()>& run, int iterations) {
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Enough iterations for about a millisecond of the anchor, so the clock's grain does not count.
int IterationsFor(const std::function<void()>& anchor) {
    int n = 1;
    while (SecondsFor(anchor, n) < 1e-3 && n < (1 << 20)) n *= 2;
    return n;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

std::vector<double> PairedRatios(const std::vector<Side>& sides, int rounds) {
    const int iterations = IterationsFor(sides[0].run);
    for (const Side& s : sides) {
        if (s.run) SecondsFor(s.run, iterations);  // warm caches and lazy set-up
    }
    std::vector<std::vector<double>> ratios(sides.size());
    std::vector<double> seconds(sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(r)) % sides.size();
            if (sides[i].run) seconds[i] = SecondsFor(sides[i].run, iterations);
        }
        for (std::size_t i = 0; i < sides.size(); ++i) ratios[i].push_back(seconds[i] / seconds[0]);
    }
    std::vector<double> out;
    for (std::size_t i = 0; i < sides.size(); ++i)
        out.push_back(sides[i].run ? Median(ratios[i]) : -1);
    return out;
}

}  // namespace gdi_bench

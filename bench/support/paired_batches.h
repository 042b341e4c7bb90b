#pragma once
// Paired timing in batches of a fixed size: the sides of one row take turns batch by batch (the
// order rotating), so that frequency changes and other load hit every side alike. A round keeps
// each side's fastest batch, since on a busy machine a batch that was preempted says nothing of
// the code; its ratio is that side's time over the anchor's (the first side's). The figures are
// the median over the rounds with the least and greatest. Sides choose the batch size, so that
// a batch can stop short of work the row leaves out (a keep-alive burst), and prepare untimed
// what the next batch needs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <bench/support/median.h>

namespace bench_support {

struct BatchSide {
    std::string name;
    std::function<void(int count)> run;  // `count` operations, timed
    std::function<void()> prepare;       // before each batch, untimed; may be empty
};

struct SideFigures {
    Spread ratio;    // to the anchor; the anchor's are all 1
    Spread nsPerOp;  // of the round's fastest batch
};

inline constexpr int kBatchesPerRound = 7;

// Each side's figures over `rounds` rounds of batches of `count` operations.
inline std::vector<SideFigures> PairBatches(const std::vector<BatchSide>& sides, int count,
                                            int rounds) {
    using Clock = std::chrono::steady_clock;
    const auto batch = [&](const BatchSide& side) {
        if (side.prepare) side.prepare();
        const auto start = Clock::now();
        side.run(count);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    for (const BatchSide& side : sides) batch(side);  // warm caches and lazy set-up
    std::vector<std::vector<double>> ratios(sides.size()), perOp(sides.size());
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> fastest(sides.size(), 1e300);
        for (int b = 0; b < kBatchesPerRound; ++b) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const std::size_t i = (k + static_cast<std::size_t>(r + b)) % sides.size();
                fastest[i] = std::min(fastest[i], batch(sides[i]));
            }
        }
        for (std::size_t i = 0; i < sides.size(); ++i) {
            ratios[i].push_back(fastest[i] / fastest[0]);
            perOp[i].push_back(fastest[i] / count);
        }
    }
    std::vector<SideFigures> figures;
    for (std::size_t i = 0; i < sides.size(); ++i)
        figures.push_back({SpreadOf(ratios[i]), SpreadOf(perOp[i])});
    return figures;
}

// Registers one side as a Google Benchmark of single operations, prepared untimed before every
// `count` of them as in a batch: for profiling a side alone.
inline void RegisterSide(const std::string& name, BatchSide side, int count) {
    benchmark::RegisterBenchmark(name.c_str(), [side, count](benchmark::State& state) {
        if (side.prepare) side.prepare();
        int done = 0;
        for (auto _ : state) {
            if (done++ == count) {
                state.PauseTiming();
                if (side.prepare) side.prepare();
                state.ResumeTiming();
                done = 1;
            }
            side.run(1);
        }
    });
}

// Takes `--rounds=N` out of the arguments; `fallback` when it is not there.
inline int TakeRounds(std::vector<char*>& args, int fallback = 5) {
    int rounds = fallback;
    for (auto it = args.begin(); it != args.end();) {
        if (std::strncmp(*it, "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(*it + 9));
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return rounds;
}

}  // namespace bench_support

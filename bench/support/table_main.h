#pragma once
// The main() of a benchmark whose paired table comes first and whose sides then run alone as
// Google Benchmarks: `--rounds=N` sets the table's rounds (default 5), `--table-only` skips the
// Google Benchmark runs, `--no-table` the table; every other argument is Google Benchmark's.
#include <cstring>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include <bench/support/paired_batches.h>

namespace bench_support {

// Prints the table with `printTable(rounds)`, then registers the single runs with
// `registerBenchmarks()` and runs them. The program's exit status: 1 for an argument neither
// takes.
inline int RunTableThenBenchmarks(int argc, char** argv,
                                  const std::function<void(int rounds)>& printTable,
                                  const std::function<void()>& registerBenchmarks) {
    std::vector<char*> args(argv, argv + argc);
    const int rounds = TakeRounds(args);
    bool table = true, others = true;
    std::erase_if(args, [&](char* a) {
        if (std::strcmp(a, "--table-only") == 0) return others = false, true;
        if (std::strcmp(a, "--no-table") == 0) return table = false, true;
        return false;
    });
    if (table) printTable(rounds);
    if (!others) return 0;
    int count = static_cast<int>(args.size());
    registerBenchmarks();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support

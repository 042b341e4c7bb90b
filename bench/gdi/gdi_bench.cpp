// Blits of the software GDI at 32 bits per pixel beside memcpy of the same destination rows,
// pixman and SDL2's software blitter: each side first as a Google Benchmark run, then paired
// (the sides alternating within one loop) as a table of median ratios to memcpy.
//
// Aims for our side: SRCCOPY within 1.05x of memcpy at a full frame and 1.1x at sprite sizes,
// the 2x stretch within 1.5x, the keyed copy within 1.25x, each blit of the mask path within 1.1x.
//
// Flags besides Google Benchmark's: --table-only skips the Google Benchmark runs, --no-table the
// paired table (for profiling one side), --rounds=N sets the paired rounds (default 31). Pin to one
// CPU (taskset -c N) when measuring.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "blit_cases.h"
#include "paired_table.h"

namespace {

void PrintTable(const std::vector<gdi_bench::Case>& cases, int rounds) {
    std::printf("\nPaired medians over %d rounds, time / memcpy of the same rows\n", rounds);
    std::printf("%-44s %8s %8s %8s   (pixman / SDL side)\n", "blit", "ours", "pixman", "SDL");
    for (const auto& c : cases) {
        const std::vector<double> r = gdi_bench::PairedRatios(c.sides, rounds);
        auto cell = [](double v) {
            char buf[16];
            if (v < 0) return std::string("-");
            std::snprintf(buf, sizeof buf, "%.2f", v);
            return std::string(buf);
        };
        std::printf("%-44s %8s %8s %8s   (%s / %s)\n", c.name.c_str(), cell(r[1]).c_str(),
                    cell(r[2]).c_str(), cell(r[3]).c_str(), c.sides[2].name.c_str(),
                    c.sides[3].name.c_str());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool tableOnly = false, table = true;
    int rounds = 31;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table-only") == 0) {
            tableOnly = true;
        } else if (std::strcmp(argv[i], "--no-table") == 0) {
            table = false;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());

    std::vector<gdi_bench::Case> cases = gdi_bench::AllCases();
    if (!tableOnly) {
        for (auto& c : cases) {
            for (auto& side : c.sides) {
                auto run = side.run;
                benchmark::RegisterBenchmark((c.name + " / " + side.name).c_str(),
                                             [run](benchmark::State& state) {
                                                 for (auto _ : state) run();
                                             });
            }
        }
        benchmark::Initialize(&restCount, rest.data());
        if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (table) PrintTable(cases, rounds);
    return 0;
}

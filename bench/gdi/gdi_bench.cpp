// Blits of the software GDI at 32 bits per pixel beside memcpy of the same destination rows,
// pixman and SDL2's software blitter: each side first as a Google Benchmark run, then paired
// (the sides alternating within one loop) as a table of ratios to memcpy, every blit from
// 16 x 16 to 2048 x 2048, and the fixed cost of a call.
//
// Aims for our side at 64 x 64: SRCCOPY within 1.1x of memcpy, the keyed copy within 1.25x,
// each blit of the mask path within 1.1x; a call's fixed cost (a 1 x 1 copy) under 150 ns.
//
// Flags besides Google Benchmark's: --table-only skips the Google Benchmark runs, --no-table the
// paired table (for profiling one side), --rounds=N sets the paired rounds (default 5),
// --sides=N,N,... limits the table to those sizes. Pin to a few CPUs (taskset -c) when measuring.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blit_cases.h"
#include "paired_table.h"

namespace {

using gdi_bench::Blit;
using gdi_bench::CaseKey;

constexpr int kTableSides[] = {16, 32, 64, 128, 256, 512, 1024, 2048};

// The aim at 64 x 64, or 0 where there is none.
double AimAt64(Blit blit) {
    switch (blit) {
        case Blit::kCopy:
        case Blit::kMaskInvert:
        case Blit::kMaskAnd:
            return 1.10;
        case Blit::kTransparent:
            return 1.25;
        default:
            return 0;
    }
}

std::string Cell(const gdi_bench::Spread& s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f (%.2f-%.2f)", s.median, s.min, s.max);
    return buf;
}

void PrintTable(const std::vector<int>& sides, int rounds) {
    std::printf("\nPaired over %d rounds: time / memcpy of the same rows, median (min-max)\n",
                rounds);
    std::printf("%-32s %9s  %-19s %-19s %7s %7s  %s\n", "blit", "size", "ours", "ours, baseline",
                "pixman", "SDL", "aim");
    for (Blit blit : gdi_bench::kAllBlits) {
        for (int side : sides) {
            std::vector<gdi_bench::SideFigures> f;
            std::string pixmanName, sdlName;
            {
                const gdi_bench::Case c = gdi_bench::MakeCase({blit, side});
                f = gdi_bench::PairedRatios(c.sides, rounds);
                pixmanName = c.sides[gdi_bench::kPixman].name;
                sdlName = c.sides[gdi_bench::kSdl].name;
            }
            const std::string size = std::to_string(side) + "x" + std::to_string(side);
            const double aim = side == 64 ? AimAt64(blit) : 0;
            char aimText[48] = "";
            if (aim > 0) {
                std::snprintf(aimText, sizeof aimText, "<= %.2f: %s", aim,
                              f[gdi_bench::kOurs].ratio.max <= aim      ? "met, all rounds"
                              : f[gdi_bench::kOurs].ratio.median <= aim ? "median met"
                                                                        : "MISSED");
            }
            std::printf("%-32s %9s  %-19s %-19s %7.2f %7.2f  %s\n", gdi_bench::NameOf(blit).c_str(),
                        size.c_str(), Cell(f[gdi_bench::kOurs].ratio).c_str(),
                        Cell(f[gdi_bench::kOursBaseline].ratio).c_str(),
                        f[gdi_bench::kPixman].ratio.median, f[gdi_bench::kSdl].ratio.median,
                        aimText);
            std::fflush(stdout);
        }
    }
    std::printf(
        "(pixman: the nearest operation it has, OVER / ADD / IN_REVERSE a1; SDL: ADD, "
        "1-bit keyed)\n");

    // A 1 x 1 copy: what a call costs besides its pixels.
    const gdi_bench::Case one = gdi_bench::MakeCase({Blit::kCopy, 1});
    const auto f = gdi_bench::PairedRatios(one.sides, rounds);
    std::printf(
        "\nFixed cost of a call (BitBlt SRCCOPY 1x1), ns, median (min-max); aim: ours "
        "under 150\n");
    for (std::size_t i = 0; i < f.size(); ++i) {
        const auto& s = f[i].seconds;
        std::printf("  %-24s %6.1f (%.1f-%.1f)\n", one.sides[i].name.c_str(), s.median * 1e9,
                    s.min * 1e9, s.max * 1e9);
    }
}

// Google Benchmark runs each (case, side) in turn; the case of the current run is built once
// and kept until the next case, so that the big frames are not all held at once.
const gdi_bench::Case& CachedCase(const CaseKey& key) {
    static std::unique_ptr<gdi_bench::Case> cached;
    static CaseKey cachedKey{Blit::kCopy, 0};
    if (!cached || cachedKey.blit != key.blit || cachedKey.side != key.side) {
        cached.reset();
        cached = std::make_unique<gdi_bench::Case>(gdi_bench::MakeCase(key));
        cachedKey = key;
    }
    return *cached;
}

void RegisterBenchmarks(const std::vector<int>& sides) {
    std::vector<CaseKey> keys;
    for (Blit blit : gdi_bench::kAllBlits) {
        for (int side : sides) keys.push_back({blit, side});
    }
    keys.push_back({Blit::kCopy, 1});
    static const char* const kSideNames[] = {"memcpy", "ours", "ours, baseline kernels", "pixman",
                                             "SDL"};
    for (const CaseKey& key : keys) {
        for (int i = 0; i <= gdi_bench::kSdl; ++i) {
            const std::string name = gdi_bench::NameOf(key.blit) + " " + std::to_string(key.side) +
                                     "x" + std::to_string(key.side) + " / " + kSideNames[i];
            benchmark::RegisterBenchmark(name.c_str(), [key, i](benchmark::State& state) {
                const gdi_bench::Side& side = CachedCase(key).sides[static_cast<std::size_t>(i)];
                if (side.prepare) side.prepare();
                for (auto _ : state) side.run();
            });
        }
    }
}

std::vector<int> ParseSides(const char* list) {
    std::vector<int> out;
    for (const char* p = list; *p;) {
        const int v = std::atoi(p);
        if (v > 0) out.push_back(v);
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool tableOnly = false, table = true;
    int rounds = 5;
    std::vector<int> sides(std::begin(kTableSides), std::end(kTableSides));
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table-only") == 0) {
            tableOnly = true;
        } else if (std::strcmp(argv[i], "--no-table") == 0) {
            table = false;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--sides=", 8) == 0) {
            sides = ParseSides(argv[i] + 8);
            if (sides.empty()) {
                std::fprintf(stderr, "bench_gdi_blits: --sides= wants sizes such as 16,64\n");
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());

    if (!tableOnly) {
        RegisterBenchmarks(sides);
        benchmark::Initialize(&restCount, rest.data());
        if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (table) PrintTable(sides, rounds);
    return 0;
}

// Blits of the software GDI at 32 bits per pixel beside memcpy of the same destination rows,
// pixman and SDL2's software blitter: each side first as a Google Benchmark run, then paired
// (the sides alternating within one loop) as a table of ratios, every blit from 16 x 16 to
// 512 x 512 and of the whole frame, in frames 800, 1024 and 1040 pixels wide (rows 3200, 4096
// and 4160 bytes apart: at 4 KiB every row of a sprite falls in the same few cache sets), and
// the fixed cost of a call.
//
// Every ratio is to the anchor, memcpy of the same rows into a frame whose rows are not a
// multiple of 4 KiB apart, so that the weak memcpy at 4 KiB does not flatter a blit; "memcpy
// here" shows that one. Where the blit's own frame does not alias, memcpy into it is the same
// copy again and the faster of the two is the anchor, so that neither's bad luck with where
// its code and stack lie flatters a blit either. Aims for our side, against the faster of the
// anchor and pixman, at every width: at 64 x 64 and for the whole frame SRCCOPY and each blit of
// the mask path within 1.1x, the keyed copy within 1.25x; 2x and 1.5x stretches from 64 x 64 up
// within 1.5x; a call's fixed cost (a 1 x 1 copy) under 150 ns.
//
// Flags besides Google Benchmark's: --table-only skips the Google Benchmark runs, --no-table the
// paired table (for profiling one side), --rounds=N sets the paired rounds (default 5),
// --sides=N,N,... limits the table to those sizes ("frame" for the whole frame),
// --widths=N,N,... to those frame widths. Pin to a CPU (taskset -c) when measuring.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "blit_cases.h"
#include "paired_table.h"

namespace {

using gdi_bench::Blit;
using gdi_bench::CaseKey;

constexpr int kTableSides[] = {16, 32, 64, 128, 256, 512, gdi_bench::kWholeFrame};
constexpr int kFrameWidths[] = {800, 1024, 1040};

// The aim for a blit at a size, or 0 where there is none.
double AimFor(Blit blit, int side) {
    const bool small = side == 64 || side == gdi_bench::kWholeFrame;
    switch (blit) {
        case Blit::kCopy:
        case Blit::kMaskInvert:
        case Blit::kMaskAnd:
            return small ? 1.10 : 0;
        case Blit::kTransparent:
            return small ? 1.25 : 0;
        case Blit::kStretch2:
        case Blit::kStretch3_2:
            return side >= 64 || side == gdi_bench::kWholeFrame ? 1.5 : 0;
        default:
            return 0;
    }
}

std::string Cell(const gdi_bench::Spread& s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f (%.2f-%.2f)", s.median, s.min, s.max);
    return buf;
}

std::string AimText(double aim, const gdi_bench::Spread& s) {
    if (aim <= 0) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "<= %.2f: %s", aim,
                  s.max <= aim      ? "met, all rounds"
                  : s.median <= aim ? "median met"
                                    : "MISSED");
    return buf;
}

std::string SideText(int side) {
    return side == gdi_bench::kWholeFrame ? "frame" : std::to_string(side);
}

void PrintTable(const std::vector<int>& widths, const std::vector<int>& sides, int rounds) {
    std::printf(
        "\nPaired over %d rounds, median (min-max) of each round's ratio. Every figure is time /\n"
        "the anchor's, memcpy of the same rows into a frame whose rows are that many bytes apart\n"
        "(where the blit's own frame's rows are not 4 KiB apart, the faster of that and memcpy\n"
        "into the blit's frame); 'here' is memcpy into the blit's own frame / the first; 'aim'\n"
        "holds ours against the faster of the anchor and pixman.\n",
        rounds);
    std::printf("%-31s %-15s %-14s %-13s %5s  %-18s %-18s %-18s %6s %6s  %-18s %s\n", "blit",
                "size", "frame (rows)", "anchor", "here", "ours", "ours, AVX2", "ours, baseline",
                "pixman", "SDL", "ours / faster", "aim");
    namespace gb = gdi_bench;
    for (int width : widths) {
        for (Blit blit : gb::kAllBlits) {
            for (int side : sides) {
                gb::Rounds r;
                std::string size;
                {
                    const gb::Case c = gb::MakeCase({blit, side, width});
                    r = gb::TimePaired(c.sides, rounds);
                    size = c.size;
                }
                // Where the frame's rows do not alias, memcpy into it is the anchor's copy once
                // more, and the faster of the two stands: two identical copies differ by up to a
                // quarter from one process to the next, with where their code and stack lie.
                const bool aliases = width * 4 % 4096 == 0;
                const auto toAnchor = [&](std::size_t i) {
                    return aliases ? r.Ratio(i, {gb::kAnchor})
                                   : r.Ratio(i, {gb::kAnchor, gb::kMemcpyHere});
                };
                const gb::Spread goal =
                    aliases ? r.Ratio(gb::kOurs, {gb::kAnchor, gb::kPixman})
                            : r.Ratio(gb::kOurs, {gb::kAnchor, gb::kMemcpyHere, gb::kPixman});
                char frame[32], anchor[32];
                std::snprintf(frame, sizeof frame, "%d (%d B)", width, width * 4);
                std::snprintf(anchor, sizeof anchor, "memcpy %d B", gb::AnchorWidth(width) * 4);
                const std::string avx2 =
                    gb::RunsAvx2Kernels() ? Cell(toAnchor(gb::kOursAvx2)) : "-";
                std::printf(
                    "%-31s %-15s %-14s %-13s %5.2f  %-18s %-18s %-18s %6.2f %6.2f  %-18s %s\n",
                    gb::NameOf(blit).c_str(), size.c_str(), frame, anchor,
                    r.Ratio(gb::kMemcpyHere, {gb::kAnchor}).median,
                    Cell(toAnchor(gb::kOurs)).c_str(), avx2.c_str(),
                    Cell(toAnchor(gb::kOursBaseline)).c_str(), toAnchor(gb::kPixman).median,
                    toAnchor(gb::kSdl).median, Cell(goal).c_str(),
                    AimText(AimFor(blit, side), goal).c_str());
                std::fflush(stdout);
            }
        }
    }
    std::printf(
        "(pixman: pixman_blt for the copy, else the nearest operation it has, OVER / ADD / "
        "IN_REVERSE a1; SDL: ADD, 1-bit keyed)\n");

    // A 1 x 1 copy: what a call costs besides its pixels.
    const gb::Case one = gb::MakeCase({Blit::kCopy, 1, widths.front()});
    const gb::Rounds r = gb::TimePaired(one.sides, rounds);
    std::printf(
        "\nFixed cost of a call (BitBlt SRCCOPY 1x1, frame %d px), ns, median (min-max); aim: "
        "ours under 150\n",
        widths.front());
    for (std::size_t i = 0; i < one.sides.size(); ++i) {
        const gb::Spread s = r.Seconds(i);
        std::printf("  %-34s %6.1f (%.1f-%.1f)\n", one.sides[i].name.c_str(), s.median * 1e9,
                    s.min * 1e9, s.max * 1e9);
    }
}

// Google Benchmark runs each (case, side) in turn; the case of the current run is built once
// and kept until the next case, so that the big frames are not all held at once.
const gdi_bench::Case& CachedCase(const CaseKey& key) {
    static std::unique_ptr<gdi_bench::Case> cached;
    static CaseKey cachedKey{Blit::kCopy, -1, 0};
    if (!cached || cachedKey.blit != key.blit || cachedKey.side != key.side ||
        cachedKey.frameWidth != key.frameWidth) {
        cached.reset();
        cached = std::make_unique<gdi_bench::Case>(gdi_bench::MakeCase(key));
        cachedKey = key;
    }
    return *cached;
}

void RegisterBenchmarks(const std::vector<int>& widths, const std::vector<int>& sides) {
    std::vector<CaseKey> keys;
    for (int width : widths) {
        for (Blit blit : gdi_bench::kAllBlits) {
            for (int side : sides) keys.push_back({blit, side, width});
        }
    }
    keys.push_back({Blit::kCopy, 1, widths.front()});
    static const char* const kSideNames[] = {
        "memcpy here", "anchor", "ours", "ours, AVX2 kernels", "ours, baseline kernels",
        "pixman",      "SDL"};
    static_assert(std::size(kSideNames) == gdi_bench::kSideCount, "a name for every side");
    for (const CaseKey& key : keys) {
        for (int i = 0; i < gdi_bench::kSideCount; ++i) {
            const std::string name = gdi_bench::NameOf(key.blit) + " " + SideText(key.side) +
                                     " in " + std::to_string(key.frameWidth) + " px / " +
                                     kSideNames[i];
            benchmark::RegisterBenchmark(name.c_str(), [key, i](benchmark::State& state) {
                const gdi_bench::Side& side = CachedCase(key).sides[static_cast<std::size_t>(i)];
                if (side.prepare) side.prepare();
                for (auto _ : state) side.run();
            });
        }
    }
}

// "16,64,frame": sizes, or the whole frame.
bool ParseList(const char* list, bool frameAllowed, std::vector<int>& out) {
    out.clear();
    for (const char* p = list; *p;) {
        if (frameAllowed && std::strncmp(p, "frame", 5) == 0) {
            out.push_back(gdi_bench::kWholeFrame);
        } else {
            const int v = std::atoi(p);
            if (v <= 0) return false;
            out.push_back(v);
        }
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    bool tableOnly = false, table = true;
    int rounds = 5;
    std::vector<int> sides(std::begin(kTableSides), std::end(kTableSides));
    std::vector<int> widths(std::begin(kFrameWidths), std::end(kFrameWidths));
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table-only") == 0) {
            tableOnly = true;
        } else if (std::strcmp(argv[i], "--no-table") == 0) {
            table = false;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--sides=", 8) == 0) {
            if (!ParseList(argv[i] + 8, true, sides) ||
                std::any_of(sides.begin(), sides.end(), [](int s) { return s > 512; })) {
                std::fprintf(stderr,
                             "bench_gdi_blits: --sides= wants sizes up to 512 or frame, such as "
                             "16,64,frame\n");
                return 2;
            }
        } else if (std::strncmp(argv[i], "--widths=", 9) == 0) {
            if (!ParseList(argv[i] + 9, false, widths) ||
                std::any_of(widths.begin(), widths.end(), [](int w) { return w < 608; })) {
                std::fprintf(stderr,
                             "bench_gdi_blits: --widths= wants frame widths of 608 pixels or "
                             "more, such as 800,1024\n");
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());

    if (!tableOnly) {
        RegisterBenchmarks(widths, sides);
        benchmark::Initialize(&restCount, rest.data());
        if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (table) PrintTable(widths, sides, rounds);
    return 0;
}

#pragma once
// Paired timing: the sides of one case run in turn inside the same loop, so that frequency
// changes and other load hit every side alike. A round times each side in several short batches,
// the sides taking turns (the order rotating), and keeps each side's fastest batch: on a busy
// machine a batch that was preempted or shared its core says nothing about the blit. The
// round's time of a side divided by the anchor's (the first side's) is its ratio; the median of
// the ratios over the rounds is the figure, given with their least and greatest.
#include <functional>
#include <string>
#include <vector>

namespace gdi_bench {

struct Side {
    std::string name;
    std::function<void()> run;      // one blit
    std::function<void()> prepare;  // before each timed batch of runs, when set
};

struct Spread {
    double median = 0, min = 0, max = 0;
};
struct SideFigures {
    Spread ratio;    // to the anchor
    Spread seconds;  // per run
};

// The figures of each side (the anchor's ratios are all 1).
std::vector<SideFigures> PairedRatios(const std::vector<Side>& sides, int rounds);

}  // namespace gdi_bench

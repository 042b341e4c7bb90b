#pragma once
// Paired timing: the sides of one case run in turn inside the same loop (the order rotating each
// round), so that frequency changes and other load hit every side alike. Each round's time of a
// side is divided by that round's time of the first side (the anchor), and the median of those
// ratios over the rounds is the figure.
#include <functional>
#include <string>
#include <vector>

namespace gdi_bench {

struct Side {
    std::string name;
    std::function<void()> run;  // one blit; empty when the library offers no such operation
};

// Median ratio of each side to sides[0] (1.0 for the anchor itself; negative for an empty side).
std::vector<double> PairedRatios(const std::vector<Side>& sides, int rounds);

}  // namespace gdi_bench

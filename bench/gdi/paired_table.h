#pragma once
// Paired timing: the sides of one case run in turn inside the same loop, so that frequency
// changes and other load hit every side alike. A round times each side in several short batches,
// the sides taking turns (the order rotating), and keeps each side's fastest batch: on a busy
// machine a batch that was preempted or shared its core says nothing about the blit. The sides
// take their turns in a new order every batch. A ratio is
// taken within each round, one side's time over another's (or over the faster of several); the
// figure is the median of a ratio over the rounds, given with its least and greatest.
#include <cstddef>
#include <functional>
#include <initializer_list>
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

// Seconds per run of each side in each round: seconds[side][round].
struct Rounds {
    std::vector<std::vector<double>> seconds;

    // Side `of`'s time over the least time of the sides `over`, round by round.
    Spread Ratio(std::size_t of, std::initializer_list<std::size_t> over) const;
    Spread Seconds(std::size_t of) const;
};

// Times the sides; the batches are sized by the first side.
Rounds TimePaired(const std::vector<Side>& sides, int rounds);

}  // namespace gdi_bench

#pragma once
// The median of paired runs' ratios, which one noisy round does not move.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench_support {

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench_support

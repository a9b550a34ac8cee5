// The value at a fraction of the way through a set of values, as the seam
// measures the music's largest movements (its 99th percentile) without
// letting a single outlier count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace play {

// The value that `fraction` (0 to 1) of `values` lie at or below, to the
// nearest place; 0 for no values. Reorders `values`.
inline double PercentileOf(std::vector<double>& values, double fraction) {
    if (values.empty()) return 0;
    const auto at = static_cast<size_t>(fraction * double(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

}  // namespace play

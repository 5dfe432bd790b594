#include "monitor/core/display/block_statistics.h"

#include <algorithm>
#include <cmath>

namespace monitor {

bool ComputeBlockStatistics(std::span<const std::int32_t> samples, BlockStatistics& out) {
    if (samples.empty()) return false;
    auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    double sum = 0.0;
    for (std::int32_t v : samples) sum += v;
    out.max = *hi;
    out.min = *lo;
    // The mean of int32 values lies between min and max, so the truncated value fits.
    out.mean = static_cast<std::int32_t>(std::trunc(sum / static_cast<double>(samples.size())));
    return true;
}

}  // namespace monitor

/*
 * Finds the mean and largest magnitude of a block in one pass; an empty block returns early,
 * because the division needs a nonzero count.
 */
#include "monitor/core/display/block_mean_peak.h"

#include <algorithm>
#include <limits>

namespace monitor {

BlockMeanAndPeak GetBlockMeanAndPeak(std::span<const std::int32_t> samples) {
    if (samples.empty()) return {};
    std::int64_t sum = 0;  // cannot overflow for fewer than 2^32 samples
    std::int64_t peak = 0;
    for (const std::int32_t v : samples) {
        sum += v;
        // Widened before negating, as -2147483648 has no positive 32-bit counterpart; the final
        // min caps it.
        peak = std::max(peak, v < 0 ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
    }
    const auto mean = sum / static_cast<std::int64_t>(samples.size());  // truncates toward zero
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return {static_cast<std::int32_t>(mean), static_cast<std::int32_t>(std::min(peak, kMax))};
}

}  // namespace monitor

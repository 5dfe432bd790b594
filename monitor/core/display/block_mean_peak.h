// The mean and the peak of one block of samples, for the status panel's level fields (the view's
// level meters show the mean as the zero offset and the peak as the block's peak).
// Pure function; any thread.
#pragma once

#include <cstdint>
#include <span>

namespace monitor {

struct BlockMeanAndPeak {
    std::int32_t mean = 0;  // sum / count, truncated toward zero
    std::int32_t peak = 0;  // largest absolute sample value (2147483647 for -2147483648)

    friend bool operator==(const BlockMeanAndPeak&, const BlockMeanAndPeak&) = default;
};

// The sum is taken in 64 bits, so that 500 samples of full-scale 24- or 32-bit counts give the
// right mean; an empty block gives {0, 0}.
BlockMeanAndPeak GetBlockMeanAndPeak(std::span<const std::int32_t> samples);

}  // namespace monitor

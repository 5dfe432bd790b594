// The mean and the peak of one block of samples, for the status panel's level fields (the view's
// level meters show the mean as the zero offset and the peak as the block's peak).
//
// Two means of a block exist because the program has two operations that take one: this one,
// the document's level-meter operation, adds the samples as integers and divides with
// truncation; ComputeBlockStatistics (block_statistics.h), the view's statistics for tooltips,
// automatic centring and the zero-offset values, adds them as a floating value and truncates the
// quotient. Each keeps its own rule. The integer sum is taken in 64 bits, as 32 bits overflow
// for a block of full-scale samples; with that, both give the same mean for any block below a
// million samples (the floating sum is exact below 2^53 and the rounded quotient never reaches
// the next integer), so they differ in how they add, not in what they show.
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

// Statistics of one block of samples, as the sweep view takes them from each newly drawn block
// for its tooltips and automatic centring (and the zero-offset values read them).
//
// The mean here is the sum taken as a floating value, divided by the count and truncated toward
// zero; the level meters' GetBlockMeanAndPeak (block_mean_peak.h) adds as integers instead,
// because the two are separate operations of the program, each with its own rule. For any block
// below a million samples the two rules give the same mean (see block_mean_peak.h).
// Pure function, any thread.
#pragma once

#include <cstdint>
#include <span>

namespace monitor {

struct BlockStatistics {
    std::int32_t max = 0;
    std::int32_t min = 0;
    std::int32_t mean = 0;
    friend bool operator==(const BlockStatistics&, const BlockStatistics&) = default;
};

// Maximum, minimum and mean of the samples; the mean is the sum taken as a floating value
// divided by the count, truncated toward zero. An empty block gives nothing (the caller keeps
// its previous statistics).
bool ComputeBlockStatistics(std::span<const std::int32_t> samples, BlockStatistics& out);

}  // namespace monitor

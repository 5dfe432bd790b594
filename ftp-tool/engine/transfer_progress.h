// The progress bar's position for a transfer: the share of the expected size moved, in per cent,
// in 64-bit and double arithmetic (a file of gigabytes, or one that grew past the size the
// listing gave, never wraps). Expected sizes up to 1,000,000 bytes use integer arithmetic, larger
// ones floating point, both truncated. No position (nullopt) when the expected size is not
// positive, and none at 100 or above: the bar stops at 99 until the next item.
#pragma once

#include <cstdint>
#include <optional>

namespace ftptool {

std::optional<int> progressPercent(std::uint64_t moved, std::int64_t expectedSize);

}  // namespace ftptool

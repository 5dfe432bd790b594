/*
 * Turns a byte count and an expected size into a whole per cent from 0 to 99, or no value, and
 * keeps no state between calls.
 */
#include "ftp-tool/engine/transfer_progress.h"

namespace ftptool {

std::optional<int> progressPercent(std::uint64_t moved, std::int64_t expectedSize) {
    if (expectedSize <= 0) return std::nullopt;
    const auto expected = static_cast<std::uint64_t>(expectedSize);
    std::uint64_t percent = 0;
    if (expected <= 1000000) {
        // moved × 100 overflows only past 1.8e17 bytes; anything that large is past 100 % anyway.
        percent = moved > UINT64_MAX / 100 ? 100 : moved * 100 / expected;
    } else {
        // The factors differ by 100, so the quotient is in per cent: 1,010,000 of 2,000,000 gives
        // 101 / 2 = 50.5, cut to 50.
        const double share =
            (static_cast<double>(moved) * 0.0001) / (static_cast<double>(expected) * 0.000001);
        percent = share >= 100.0 ? 100 : static_cast<std::uint64_t>(share);
    }
    if (percent >= 100) return std::nullopt;
    return static_cast<int>(percent);
}

}  // namespace ftptool

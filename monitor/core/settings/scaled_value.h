// "Multiplied and cut to an integer", the one way the monitor turns a value the user typed into
// a scaled integer of a frame (0.1 s, 0.1 Hz, × 100 thresholds, 1/3,600,000 degree, cm).
//
// The value is scaled as the user sees it: the shortest decimal text that reads back as the same
// float (what the dialog shows for a value typed with up to six significant digits), multiplied
// by the integer factor exactly in decimal, then cut toward zero. So 0.7 × 10 gives 7,
// 3276.7 × 10 gives 32767, 0.53 × 100 gives 53, 1.15 × 100 gives 115, 0.25 × 10 gives 2 and
// 39.9 × 3,600,000 gives 143,640,000, where multiplying the binary float would give 6, 52, 114
// or 143,640,005 for some of them.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace monitor {

// The value × `factor` (factor ≥ 1), cut toward zero; nullopt for a value that is not finite or
// a product outside the 64-bit range.
std::optional<std::int64_t> scaleShown(float value, std::int64_t factor);

// True when `value` fits the wire field of type T.
template <typename T>
constexpr bool fitsWire(std::int64_t value) {
    return value >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           value <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
}

}  // namespace monitor

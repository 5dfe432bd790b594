// Template part of number_format.h.
#pragma once

#include <limits>
#include <type_traits>

namespace text {

// Parses at 64 bits and checks the range before narrowing, so "200" fails for a signed 8-bit type
// instead of wrapping to -56. Blanks and signs follow the 64-bit parser used.
template <typename T>
std::optional<T> parseInteger(std::string_view s) {
    static_assert(std::is_integral_v<T>);
    if constexpr (std::is_signed_v<T>) {
        const auto v = parseInt64(s);
        if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max()) return {};
        return static_cast<T>(*v);
    } else {
        const auto v = parseUInt64(s);
        if (!v || *v > std::numeric_limits<T>::max()) return {};
        return static_cast<T>(*v);
    }
}

}  // namespace text

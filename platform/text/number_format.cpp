/*
 * Reads and prints numbers through std::from_chars and std::to_chars, which ignore the locale. The
 * parsers share one path: trim the blanks, deal with the sign by hand, then let parseWhole read
 * the rest and refuse leftovers. The formatters write into a stack buffer and build the string
 * from the part that was filled.
 */
#include "platform/text/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace text {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <typename T>
std::optional<T> parseWhole(std::string_view s) {
    T value{};
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end pointer must reach the end of the text, so "12x" fails instead of giving 12.
    if (ec != std::errc{} || ptr != s.data() + s.size()) return {};
    return value;
}

}  // namespace

// The sign is taken off first and the digits are read as unsigned, because the magnitude of the
// minimum is one more than an int64 can hold.
std::optional<std::int64_t> parseInt64(std::string_view s) {
    s = trimBlanks(s);
    if (s.empty()) return {};
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
        // A digit must follow the sign, so "+-5" and a lone "-" fail here.
        if (s.empty() || s.front() < '0' || s.front() > '9') return {};
    }
    const auto magnitude = parseWhole<std::uint64_t>(s);
    if (!magnitude) return {};
    constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (*magnitude > maxPositive + 1) return {};
        // The minimum is returned directly: 9223372036854775808 has no positive int64 to negate.
        return *magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(*magnitude);
    }
    if (*magnitude > maxPositive) return {};
    return static_cast<std::int64_t>(*magnitude);
}

std::optional<std::uint64_t> parseUInt64(std::string_view s) {
    s = trimBlanks(s);
    if (s.empty() || s.front() < '0' || s.front() > '9') return {};
    return parseWhole<std::uint64_t>(s);
}

std::optional<double> parseDouble(std::string_view s) {
    s = trimBlanks(s);
    if (s.empty()) return {};
    // from_chars takes a leading '-' but no '+'. After the '+' is removed a second sign is
    // refused, or "+-5" would read as -5.
    if (s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return {};
    }
    const auto v = parseWhole<double>(s);
    // from_chars also accepts "inf" and "nan"; this check turns them away.
    if (!v || !std::isfinite(*v)) return {};
    return v;
}

std::string formatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point, so with sign and point there is room for
    // 89 decimals.
    char buffer[400];
    const auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc{}) return std::string("nan");
    return std::string(buffer, ptr);
}

std::string formatShortest(double value) {
    char buffer[400];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) return std::string("nan");
    return std::string(buffer, ptr);
}

std::string formatShortestFloat(float value) {
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) return std::string("nan");
    return std::string(buffer, ptr);
}

}  // namespace text

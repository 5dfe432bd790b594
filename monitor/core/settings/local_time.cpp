/*
 * Converts between an instant and local calendar parts through the C library, using the process's
 * time zone and shifting its year and month offsets.
 */
#include "monitor/core/settings/local_time.h"

#include <ctime>
#include <limits>

namespace monitor {

LocalTimeParts localTimeParts(std::int64_t instant) {
    const auto t = static_cast<std::time_t>(instant);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<std::int32_t> localInstant(const LocalTimeParts& parts) {
    std::tm tm{};
    tm.tm_year = parts.year - 1900;
    tm.tm_mon = parts.month - 1;
    tm.tm_mday = parts.day;
    tm.tm_hour = parts.hour;
    tm.tm_min = parts.minute;
    tm.tm_sec = parts.second;
    // A negative value makes mktime decide itself whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime reports failure as -1, so the second before the epoch is refused too.
    if (t == static_cast<std::time_t>(-1) || t < std::numeric_limits<std::int32_t>::min() ||
        t > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(t);
}

}  // namespace monitor

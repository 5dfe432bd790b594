#include "monitor/core/settings/next_timed_start.h"

#include <ctime>
#include <limits>

namespace monitor {

namespace {

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

std::optional<std::int32_t> asFrameInstant(std::int64_t t) {
    if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(t);
}

// The instant of the local date and time `at` moved by `days` calendar days. The library
// normalises out-of-range fields and decides daylight saving for the date reached, so a day
// step keeps the wall-clock time. Works on a copy: `at` keeps the fields as the caller set them.
std::optional<std::int64_t> localInstantAfterDays(std::tm at, int days) {
    at.tm_mday += days;
    at.tm_isdst = -1;
    const std::time_t t = std::mktime(&at);
    // -1 is also 23:59:59 before the epoch, a time with seconds that no schedule has.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace

std::optional<std::int32_t> NextTimedStart(int mode, int month, int day, int hour, int minute,
                                           std::int64_t now) {
    const auto nowTime = static_cast<std::time_t>(now);
    std::tm local{};
    if (localtime_r(&nowTime, &local) == nullptr) return std::nullopt;
    if (!inRange(minute, 0, 59)) return std::nullopt;

    std::tm at = local;
    at.tm_sec = 0;
    at.tm_min = minute;
    at.tm_hour = hour;
    std::optional<std::int64_t> start;
    switch (mode) {
        case kScheduleDaily:
            if (!inRange(hour, 0, 23)) return std::nullopt;
            start = localInstantAfterDays(at, 0);
            if (start && *start < now) start = localInstantAfterDays(at, 1);
            break;
        case kScheduleWeekly: {
            if (!inRange(hour, 0, 23) || !inRange(day, 1, 7)) return std::nullopt;
            const int today = local.tm_wday == 0 ? 7 : local.tm_wday;  // 1 = Monday … 7 = Sunday
            int days = day - today;
            if (days < 0) days += 7;
            if (days == 0 && hour * 60 + minute <= local.tm_hour * 60 + local.tm_min) days = 7;
            start = localInstantAfterDays(at, days);
            break;
        }
        case kScheduleMonthly:
            if (!inRange(hour, 0, 23) || !inRange(day, 1, 31)) return std::nullopt;
            at.tm_mday = day;
            start = localInstantAfterDays(at, 0);
            if (start && *start < now) {
                ++at.tm_mon;  // December rolls over to January of the next year
                start = localInstantAfterDays(at, 0);
            }
            break;
        case kScheduleYearly:
            if (!inRange(hour, 0, 23) || !inRange(month, 1, 12) || !inRange(day, 1, 31)) return std::nullopt;
            at.tm_mon = month - 1;
            at.tm_mday = day;
            start = localInstantAfterDays(at, 0);
            if (start && *start < now) {
                ++at.tm_year;
                start = localInstantAfterDays(at, 0);
            }
            break;
        default: {
            // The wanted minute of the current hour as it is (keeping now's daylight-saving state,
            // so that a repeated hour is not mistaken for the other one), else an hour later.
            std::tm thisHour = local;
            thisHour.tm_sec = 0;
            thisHour.tm_min = minute;
            const std::time_t t = std::mktime(&thisHour);
            if (t == static_cast<std::time_t>(-1)) return std::nullopt;
            start = static_cast<std::int64_t>(t) + (minute < local.tm_min ? 3600 : 0);
            break;
        }
    }
    if (!start) return std::nullopt;
    return asFrameInstant(*start);
}

}  // namespace monitor

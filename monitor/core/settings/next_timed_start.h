// The next start instant of a timed calibration schedule, as every schedule frame carries it.
//
// Schedule modes (one 16-bit value in the cache and on the wire): 0 daily, 1 weekly, 2 monthly,
// 3 yearly; 4 (every n hours, only ever reported by the instrument) and any other value are
// taken as "hourly": the wanted minute of the current or the next hour.
//
// All dates are local calendar dates of the process's time zone, turned into an instant by the
// C library (`mktime` with the daylight-saving flag left to the library): a day is added by
// stepping the local date, not by adding 86,400 s, so a start at 08:30 stays at 08:30 across a
// daylight-saving change; out-of-range dates roll over as the library does (day 31 of a 30-day
// month is the 1st of the next month, 29 February of a common year is 1 March).
//
// Pure functions of their arguments and the process's time zone; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace monitor {

inline constexpr int kScheduleDaily = 0;
inline constexpr int kScheduleWeekly = 1;
inline constexpr int kScheduleMonthly = 2;
inline constexpr int kScheduleYearly = 3;
inline constexpr int kScheduleEveryHours = 4;

// The first start at or after `now` (seconds since 1970-01-01 UTC) of the schedule:
// - daily: today at hour:minute:00, or tomorrow when that is earlier than now;
// - weekly (`day` the weekday 1 = Monday … 7 = Sunday): the next such weekday at hour:minute;
//   on that weekday itself today when hour:minute is later than now's (seconds not counted),
//   else a week later;
// - monthly (`day` 1..31): this month's day at hour:minute when not earlier than now, else the
//   next month's;
// - yearly (`month` 1..12, `day` 1..31): this year's date when not earlier than now, else next
//   year's;
// - any other mode: the current hour at minute:00 when the minute is not earlier than now's
//   minute (also when some seconds of it have passed), else the next hour's.
// Arguments a mode does not use are ignored. nullopt when a used argument is outside its range
// (month 1..12, day 1..31, weekday 1..7, hour 0..23, minute 0..59) or the instant does not fit
// the frames' i32.
std::optional<std::int32_t> NextTimedStart(int mode, int month, int day, int hour, int minute,
                                           std::int64_t now);

}  // namespace monitor

// The next start of a calibration schedule: one table of clocks and schedules, in a zone without
// daylight saving and in one with it.
#include "monitor/core/settings/next_timed_start.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "monitor/core/settings/local_time.h"
#include "support/scoped_env.h"

namespace {

using monitor::LocalTimeParts;

constexpr const char* kChina = "CST-8";                     // UTC+8 all year
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";  // daylight saving from March to November

// The process's zone for a scope.
class ScopedZone {
  public:
    explicit ScopedZone(const char* zone) {
        env_.emplace("TZ", zone);
        tzset();
    }
    ~ScopedZone() {
        env_.reset();
        tzset();
    }

  private:
    std::optional<testsupport::ScopedEnvVar> env_;
};

std::int64_t at(const LocalTimeParts& parts) {
    const std::optional<std::int32_t> t = monitor::localInstant(parts);
    EXPECT_TRUE(t.has_value());
    return t.value_or(0);
}

struct Case {
    const char* name;
    const char* zone;
    LocalTimeParts now;
    int mode;
    int month;
    int day;
    int hour;
    int minute;
    std::optional<LocalTimeParts> expected;  // nullopt: no start
    std::int64_t absolute = 0;               // when not 0: the expected instant itself
};

TEST(NextTimedStart, TableOfSchedulesAndClocks) {
    const Case cases[] = {
        // Daily: today while the time is not past, else tomorrow.
        {"daily a minute early",
         kChina,
         {2024, 5, 15, 8, 29, 59},
         0,
         0,
         0,
         8,
         30,
         LocalTimeParts{2024, 5, 15, 8, 30, 0}},
        {"daily at the second",
         kChina,
         {2024, 5, 15, 8, 30, 0},
         0,
         0,
         0,
         8,
         30,
         LocalTimeParts{2024, 5, 15, 8, 30, 0}},
        {"daily seconds past",
         kChina,
         {2024, 5, 15, 8, 30, 20},
         0,
         0,
         0,
         8,
         30,
         LocalTimeParts{2024, 5, 16, 8, 30, 0}},
        {"daily over the year's end",
         kChina,
         {2024, 12, 31, 12, 0, 0},
         0,
         0,
         0,
         0,
         0,
         LocalTimeParts{2025, 1, 1, 0, 0, 0}},
        {"daily over a leap day",
         kChina,
         {2024, 2, 28, 23, 0, 0},
         0,
         0,
         0,
         8,
         0,
         LocalTimeParts{2024, 2, 29, 8, 0, 0}},
        // Hourly (mode 4 and any mode outside the list): the wanted minute of this or the next hour.
        {"hourly seconds past",
         kChina,
         {2024, 5, 15, 8, 30, 20},
         4,
         0,
         0,
         0,
         30,
         LocalTimeParts{2024, 5, 15, 8, 30, 0}},
        {"hourly minute past",
         kChina,
         {2024, 5, 15, 8, 30, 20},
         4,
         0,
         0,
         0,
         29,
         LocalTimeParts{2024, 5, 15, 9, 29, 0}},
        {"unknown mode is hourly",
         kChina,
         {2024, 12, 31, 23, 40, 0},
         -1,
         0,
         0,
         0,
         15,
         LocalTimeParts{2025, 1, 1, 0, 15, 0}},
        // Weekly (1 = Monday … 7 = Sunday); 2024-05-15 is a Wednesday, 2024-05-19 a Sunday.
        {"weekly today a minute ahead",
         kChina,
         {2024, 5, 15, 8, 29, 0},
         1,
         0,
         3,
         8,
         30,
         LocalTimeParts{2024, 5, 15, 8, 30, 0}},
        {"weekly today the same minute",
         kChina,
         {2024, 5, 15, 8, 30, 0},
         1,
         0,
         3,
         8,
         30,
         LocalTimeParts{2024, 5, 22, 8, 30, 0}},
        {"weekly later this week",
         kChina,
         {2024, 5, 15, 23, 0, 0},
         1,
         0,
         5,
         8,
         30,
         LocalTimeParts{2024, 5, 17, 8, 30, 0}},
        {"weekly earlier weekday",
         kChina,
         {2024, 5, 15, 1, 0, 0},
         1,
         0,
         1,
         8,
         30,
         LocalTimeParts{2024, 5, 20, 8, 30, 0}},
        {"weekly on a Sunday for Sunday",
         kChina,
         {2024, 5, 19, 10, 0, 0},
         1,
         0,
         7,
         11,
         0,
         LocalTimeParts{2024, 5, 19, 11, 0, 0}},
        {"weekly on a Sunday, time past",
         kChina,
         {2024, 5, 19, 10, 0, 0},
         1,
         0,
         7,
         9,
         0,
         LocalTimeParts{2024, 5, 26, 9, 0, 0}},
        {"weekly on a Sunday for Monday",
         kChina,
         {2024, 5, 19, 10, 0, 0},
         1,
         0,
         1,
         9,
         0,
         LocalTimeParts{2024, 5, 20, 9, 0, 0}},
        // Monthly: this month's day when not past, else next month's; day 31 rolls over.
        {"monthly 31 from April 30",
         kChina,
         {2024, 4, 30, 10, 0, 0},
         2,
         0,
         31,
         8,
         30,
         LocalTimeParts{2024, 5, 1, 8, 30, 0}},
        {"monthly past in December",
         kChina,
         {2024, 12, 20, 0, 0, 0},
         2,
         0,
         15,
         8,
         30,
         LocalTimeParts{2025, 1, 15, 8, 30, 0}},
        {"monthly 31 past on December 31",
         kChina,
         {2024, 12, 31, 12, 0, 0},
         2,
         0,
         31,
         8,
         30,
         LocalTimeParts{2025, 1, 31, 8, 30, 0}},
        {"monthly 30 in a leap February",
         kChina,
         {2024, 1, 31, 12, 0, 0},
         2,
         0,
         30,
         8,
         30,
         LocalTimeParts{2024, 3, 1, 8, 30, 0}},
        {"monthly today not yet",
         kChina,
         {2024, 5, 15, 8, 0, 0},
         2,
         0,
         15,
         8,
         30,
         LocalTimeParts{2024, 5, 15, 8, 30, 0}},
        // Yearly: this year's date when not past, else next year's; 29 February of a common year is 1 March.
        {"yearly leap day, common year",
         kChina,
         {2023, 1, 10, 0, 0, 0},
         3,
         2,
         29,
         8,
         30,
         LocalTimeParts{2023, 3, 1, 8, 30, 0}},
        {"yearly leap day, leap year",
         kChina,
         {2024, 1, 10, 0, 0, 0},
         3,
         2,
         29,
         8,
         30,
         LocalTimeParts{2024, 2, 29, 8, 30, 0}},
        {"yearly leap day past",
         kChina,
         {2024, 3, 1, 0, 0, 0},
         3,
         2,
         29,
         8,
         30,
         LocalTimeParts{2025, 3, 1, 8, 30, 0}},
        {"yearly last minute past",
         kChina,
         {2024, 12, 31, 23, 59, 30},
         3,
         12,
         31,
         23,
         59,
         LocalTimeParts{2025, 12, 31, 23, 59, 0}},
        // Daylight saving: the start stays at 08:30 local time on the day after the change.
        {"daily across spring forward",
         kNewYork,
         {2024, 3, 9, 9, 0, 0},
         0,
         0,
         0,
         8,
         30,
         LocalTimeParts{2024, 3, 10, 8, 30, 0},
         1710073800},
        {"daily across fall back",
         kNewYork,
         {2024, 11, 2, 9, 0, 0},
         0,
         0,
         0,
         8,
         30,
         LocalTimeParts{2024, 11, 3, 8, 30, 0},
         1730640600},
        {"weekly across spring forward",
         kNewYork,
         {2024, 3, 9, 9, 0, 0},
         1,
         0,
         1,
         8,
         30,
         LocalTimeParts{2024, 3, 11, 8, 30, 0},
         1710160200},
        // Arguments outside what the mode means give no start.
        {"weekday 0", kChina, {2024, 5, 15, 8, 0, 0}, 1, 0, 0, 8, 30, std::nullopt},
        {"weekday 8", kChina, {2024, 5, 15, 8, 0, 0}, 1, 0, 8, 8, 30, std::nullopt},
        {"day 0", kChina, {2024, 5, 15, 8, 0, 0}, 2, 0, 0, 8, 30, std::nullopt},
        {"day 32", kChina, {2024, 5, 15, 8, 0, 0}, 2, 0, 32, 8, 30, std::nullopt},
        {"month 13", kChina, {2024, 5, 15, 8, 0, 0}, 3, 13, 1, 8, 30, std::nullopt},
        {"hour 24", kChina, {2024, 5, 15, 8, 0, 0}, 0, 0, 0, 24, 0, std::nullopt},
        {"minute 60", kChina, {2024, 5, 15, 8, 0, 0}, 4, 0, 0, 0, 60, std::nullopt},
        {"beyond the frame's i32", kChina, {2038, 1, 19, 11, 0, 0}, 0, 0, 0, 8, 30, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedZone zone(c.zone);
        const std::int64_t now = at(c.now);
        const std::optional<std::int32_t> start =
            monitor::NextTimedStart(c.mode, c.month, c.day, c.hour, c.minute, now);
        if (!c.expected) {
            EXPECT_EQ(start, std::nullopt);
            continue;
        }
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(monitor::localTimeParts(*start), *c.expected);
        EXPECT_GE(*start, now - 59);
        if (c.absolute != 0) {
            EXPECT_EQ(*start, c.absolute);
        }
    }
}

TEST(NextTimedStart, HourlyInTheRepeatedHourOfAFallBack) {
    ScopedZone zone(kNewYork);
    // 01:40 EDT on 2024-11-03, the first of the two 01:xx hours.
    const std::int64_t now = 1730612400;
    // Minute 30 has passed: the next 01:30 is the repeated one, an hour later (01:30 EST).
    EXPECT_EQ(monitor::NextTimedStart(4, 0, 0, 0, 30, now), 1730615400);
    // Minute 50 is still ahead in this hour.
    EXPECT_EQ(monitor::NextTimedStart(4, 0, 0, 0, 50, now), 1730612400 + 600);
}

}  // namespace

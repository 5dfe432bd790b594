// The value rules of the calibration dialogs: schedules from the cache and into the frame head,
// the scaled widths and frequencies, the pseudo-random codes and the sine point cells.
#include "monitor/core/settings/calibration_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include "monitor/core/settings/next_timed_start.h"
#include "platform/text/number_format.h"

namespace {

using monitor::ScheduleList;
using monitor::ScheduleValues;

// The meaning of the four slots depends on the mode, with the used ones first and the rest 0: hour
// and minute for mode 0, weekday or day before them for modes 1 and 2, month and day before them
// for mode 3.
monitor::CalibrationSchedule cachedSchedule(std::int16_t mode, std::array<std::int16_t, 4> when,
                                            std::int16_t enabled = 1) {
    monitor::CalibrationSchedule s;
    s.enabled = enabled;
    s.mode = mode;
    s.when = when;
    return s;
}

TEST(CalibrationSchedule, CachedSchedulesOpenAsListChoices) {
    struct Case {
        monitor::CalibrationSchedule cached;
        int mode, month, day, hour, minute;
        bool unlisted;
    };
    // Months, days and weekdays count from 1 in the cache but from 0 in the lists, while hours and
    // minutes are the same in both. So {12, 31, 23, 59} opens as month 11, day 30, hour 23, minute
    // 59, and a weekday of 0 becomes -1, which is no selection.
    const Case cases[] = {
        {cachedSchedule(0, {8, 30, 0, 0}), 0, 0, 0, 8, 30, false},
        {cachedSchedule(1, {3, 8, 30, 0}), 1, 0, 2, 8, 30, false},
        {cachedSchedule(2, {31, 23, 59, 0}), 2, 0, 30, 23, 59, false},
        {cachedSchedule(3, {12, 31, 23, 59}), 3, 11, 30, 23, 59, false},
        // Every n hours: no list entry, the schedule kept as reported, the time lists at 0.
        {cachedSchedule(4, {6, 0, 0, 0}), -1, 0, 0, 0, 0, true},
        // Anything else: no mode, nothing kept.
        {cachedSchedule(-1, {1, 2, 3, 4}), -1, 0, 0, 0, 0, false},
        {cachedSchedule(9, {1, 2, 3, 4}), -1, 0, 0, 0, 0, false},
        // A weekly schedule with weekday 0 from the instrument selects no day.
        {cachedSchedule(1, {0, 8, 30, 0}), 1, 0, -1, 8, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cached.mode);
        const ScheduleValues v = monitor::scheduleValuesFrom(c.cached);
        EXPECT_EQ(v.mode, c.mode);
        EXPECT_EQ(v.monthIndex, c.month);
        EXPECT_EQ(v.dayIndex, c.day);
        EXPECT_EQ(v.hourIndex, c.hour);
        EXPECT_EQ(v.minuteIndex, c.minute);
        // The mode is -1 both for mode 4 and for unknown modes; whether unlisted is filled is what
        // tells the two apart.
        EXPECT_EQ(v.unlisted.has_value(), c.unlisted);
        EXPECT_EQ(v.enabled, 1);
    }
    // Only 1 means "timed start allowed".
    EXPECT_EQ(monitor::scheduleValuesFrom(cachedSchedule(0, {}, 2)).enabled, 0);
}

TEST(CalibrationSchedule, NothingTheFieldCannotMeanBuildsAHead) {
    const std::int64_t now = 1700000000;
    const auto values = [](int mode, int month, int day, int hour, int minute) {
        ScheduleValues v;
        v.mode = mode;
        v.monthIndex = month;
        v.dayIndex = day;
        v.hourIndex = hour;
        v.minuteIndex = minute;
        return v;
    };
    struct Case {
        ScheduleValues v;
        ScheduleList missing;
    };
    // The day's range depends on the mode: index 6 is accepted for a weekly schedule and 10 is
    // not, while a monthly one refuses 31 because its last day is index 30.
    const Case cases[] = {
        {values(-1, 0, 0, 0, 0), ScheduleList::Mode},
        {values(1, 0, 10, 8, 30), ScheduleList::Day},  // day 11 of a monthly list, now weekly
        {values(1, 0, -1, 8, 30), ScheduleList::Day},
        {values(2, 0, 31, 8, 30), ScheduleList::Day},
        {values(3, -1, 0, 8, 30), ScheduleList::Month},
        {values(0, -1, -1, 24, 30), ScheduleList::Hour},
        {values(0, 0, 0, 8, -1), ScheduleList::Minute},
        // Lists the mode does not use are not asked for.
        {values(0, -1, -1, 8, 30), ScheduleList::None},
        {values(1, -1, 6, 0, 0), ScheduleList::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.missing));
        EXPECT_EQ(monitor::missingScheduleChoice(c.v), c.missing);
        // The two functions have to agree: a head is built exactly when no choice is missing.
        EXPECT_EQ(monitor::scheduleHead(c.v, now).has_value(), c.missing == ScheduleList::None);
    }
}

TEST(CalibrationSchedule, HeadCarriesTheTimeFieldsOfItsModeAndTheNextStart) {
    // A fixed time instead of the clock makes the computed start the same on every run.
    const std::int64_t now = 1700000000;
    struct Case {
        int mode, month, day, hour, minute;
        std::array<std::int16_t, 4> when;
    };
    // Indices go back to counting from 1, so weekly day index 2 is sent as 3. Values the mode does
    // not use are dropped: the 5 and 5 of the daily case appear nowhere in its slots.
    const Case cases[] = {
        {0, 5, 5, 8, 30, {8, 30, 0, 0}},
        {1, 5, 2, 8, 30, {3, 8, 30, 0}},
        {2, 5, 30, 23, 59, {31, 23, 59, 0}},
        {3, 11, 30, 23, 59, {12, 31, 23, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ScheduleValues v;
        v.enabled = 1;
        v.mode = c.mode;
        v.monthIndex = c.month;
        v.dayIndex = c.day;
        v.hourIndex = c.hour;
        v.minuteIndex = c.minute;
        const std::optional<monitor::CalibrationScheduleHead> head = monitor::scheduleHead(v, now);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->sensor, 0);
        EXPECT_EQ(head->timedStart, 1);
        EXPECT_EQ(head->mode, c.mode);
        EXPECT_EQ(head->when, c.when);
        // The expected start comes from the same function, so this checks which arguments reach
        // it: month index 11 and day index 30 must go in as 12 and 31.
        EXPECT_EQ(head->firstStart,
                  monitor::NextTimedStart(c.mode, c.month + 1, c.day + 1, c.hour, c.minute, now));
    }

    // A reported "every n hours" schedule goes back as it came, with the next full hour.
    ScheduleValues everySix = monitor::scheduleValuesFrom(cachedSchedule(4, {6, 0, 0, 0}, 0));
    const std::optional<monitor::CalibrationScheduleHead> head = monitor::scheduleHead(everySix, now);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->mode, 4);
    EXPECT_EQ(head->when, (std::array<std::int16_t, 4>{6, 0, 0, 0}));
    EXPECT_EQ(head->timedStart, 0);
    // The time lists of such a schedule stand at 0, which makes month and day 1 and hour and
    // minute 0.
    EXPECT_EQ(head->firstStart, monitor::NextTimedStart(4, 1, 1, 0, 0, now));
    // Once the user picks a mode, that mode is sent.
    everySix.mode = 0;
    // The reported schedule is still held in the values at this point, so a listed mode has to
    // take precedence over it.
    EXPECT_EQ(monitor::scheduleHead(everySix, now)->mode, 0);
}

TEST(CalibrationValues, PulseWidthIsScaledAsShownAndRangeChecked) {
    // The floats 0.7 and 2.3 are stored slightly below those decimals, so cutting ten times the
    // stored value would give 6 and 22 instead of 7 and 23. A second decimal does not round up:
    // 0.25 gives 2. The largest width is 6553.5, whose 65535 tenths just fit the 16-bit field.
    const std::pair<float, std::optional<std::uint16_t>> cases[] = {
        {0.7F, 7},
        {2.3F, 23},
        {0.25F, 2},
        {1.5F, 15},
        {0.0F, 0},
        {6553.5F, 65535},
        {6553.6F, std::nullopt},
        {-0.1F, std::nullopt},
        {1e9F, std::nullopt},
    };
    for (const auto& [seconds, tenths] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(monitor::pulseWidthTenths(seconds), tenths);
    }
    EXPECT_EQ(text::formatShortest(monitor::pulseWidthSeconds(15)), "1.5");
    // Every cached width comes back unchanged from what the dialog shows.
    for (int t = 0; t <= 65535; ++t) {
        const auto tenths = static_cast<std::uint16_t>(t);
        ASSERT_EQ(monitor::pulseWidthTenths(monitor::pulseWidthSeconds(tenths)), tenths) << t;
    }
}

TEST(CalibrationValues, PseudoRandomCodesAndCounts) {
    monitor::PseudoRandomCalibration cached;
    EXPECT_EQ(monitor::pseudoRandomValuesFrom(cached).signalIndex, -1);  // never reported: no code
    cached.signalCode = 5;
    // The cache holds the amplitude signed: -32768 has the bits 0x8000, which read as unsigned are
    // 32768. Widening it with its sign would give 4294934528 instead.
    cached.amplitude = static_cast<std::int16_t>(-32768);  // 32768 as the instrument's u16
    cached.repeatCount = 3;
    cached.codeWidthMs = 50;
    cached.unitFlag = 1;
    const monitor::PseudoRandomValues v = monitor::pseudoRandomValuesFrom(cached);
    // List index and code are different numbers: code 5 is index 3 here, and index 2 is sent as
    // code 4 below.
    EXPECT_EQ(v.signalIndex, 3);
    EXPECT_EQ(monitor::kSignalCodeNames[3], "bin11r");
    EXPECT_EQ(v.amplitude, 32768u);
    EXPECT_EQ(v.repeatCount, 3u);
    EXPECT_EQ(v.codeWidthMs, 50);
    EXPECT_EQ(v.unitIndex, 1);

    monitor::PseudoRandomValues chosen = v;
    chosen.signalIndex = 2;  // "bin11"
    // The first argument is empty, so the code, amplitude and unit checked below can come only
    // from the chosen values.
    const monitor::PseudoRandomCalibrationReply r = monitor::pseudoRandomSetting({}, chosen);
    EXPECT_EQ(r.signalCode, 4);
    EXPECT_EQ(r.amplitude, 32768);
    EXPECT_EQ(r.unitFlag, 1);
}

TEST(CalibrationValues, SinePointCellsAreCheckedAgainstTheirWireFields) {
    using monitor::SinePointFault;
    struct Case {
        monitor::SinePointTexts texts;
        int badField;
        SinePointFault fault;
        monitor::SinePoint point;
    };
    // badField counts the cells from 1, with 0 for no fault. Blanks around a number are ignored.
    // The frequency is held in tenths, so 2.25 becomes 22 and 3276.7 the highest value, 32767. A
    // whole number just past the field, such as 32768, is out of range, but one of twenty digits
    // is reported as no integer at all.
    const Case cases[] = {
        {{"10", "1.5", "100"}, 0, SinePointFault::None, {10, 15, 100}},
        {{" 20 ", "\t2.25", "50"}, 0, SinePointFault::None, {20, 22, 50}},
        {{"1", "0.53", "-32768"}, 0, SinePointFault::None, {1, 5, -32768}},
        {{"32767", "3276.7", "32767"}, 0, SinePointFault::None, {32767, 32767, 32767}},
        {{"1", "2.30", "1"}, 0, SinePointFault::None, {1, 23, 1}},
        {{"x", "1", "1"}, 1, SinePointFault::NotInteger, {}},
        {{"1.5", "1", "1"}, 1, SinePointFault::NotInteger, {}},
        {{"32768", "1", "1"}, 1, SinePointFault::OutOfRange, {}},
        {{"1", "abc", "1"}, 2, SinePointFault::NotNumber, {}},
        {{"1", "1,5", "1"}, 2, SinePointFault::NotNumber, {}},
        {{"1", "", "1"}, 2, SinePointFault::NotNumber, {}},
        {{"1", "nan", "1"}, 2, SinePointFault::NotNumber, {}},
        {{"1", "3276.8", "1"}, 2, SinePointFault::OutOfRange, {}},
        {{"1", "-0.1", "1"}, 2, SinePointFault::OutOfRange, {}},
        {{"1", "1e300", "1"}, 2, SinePointFault::OutOfRange, {}},
        {{"1", "1", "-32769"}, 3, SinePointFault::OutOfRange, {}},
        {{"1", "1", "99999999999999999999"}, 3, SinePointFault::NotInteger, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.cycles + " " + c.texts.frequency + " " + c.texts.level);
        const monitor::SinePointReading r = monitor::readSinePoint(c.texts);
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_EQ(r.badField, c.badField);
        // Values are handed over only for a reading without fault, so the empty points in the
        // failing rows are never compared.
        EXPECT_EQ(r.values.has_value(), c.fault == SinePointFault::None);
        if (r.values) {
            EXPECT_EQ(monitor::sinePointOf(*r.values), c.point);
        }
    }
    // The cell shows two decimals although the field holds tenths: 15 is shown as "1.50", which by
    // the rules above reads back as 15.
    EXPECT_EQ(monitor::sinePointTexts({10, 15, 100}), (monitor::SinePointTexts{"10", "1.50", "100"}));
    EXPECT_EQ(monitor::sinePointTexts({-3, 3, 0}).frequency, "0.30");
}

TEST(CalibrationValues, SineFrameCarriesAtMostFiftyPoints) {
    // Ten points more than a frame takes: the surplus is dropped and both counts must say 50, not
    // 60.
    std::vector<monitor::SinePoint> points(60, monitor::SinePoint{1, 2, 3});
    const monitor::SineCalibrationReply r = monitor::sineCalibrationSetting({}, 7, points);
    EXPECT_EQ(r.pointCount, 50);
    EXPECT_EQ(r.entryCount, 50u);
    EXPECT_EQ(r.unitFlag, 1);
    // A point takes 6 bytes, so the frame is 8 + 26 + 300 = 334 bytes long; with all 60 points it
    // would be 394.
    EXPECT_EQ(monitor::replyFrame(r, 0xA021).size(), 8u + 26u + 6u * 50u);
}

}  // namespace

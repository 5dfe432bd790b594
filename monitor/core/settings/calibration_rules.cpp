/*
 * Moves calibration settings between cached records, dialog values and reply payloads. A schedule
 * is unpacked into list indices by scheduleValuesFrom, checked by missingScheduleChoice and packed
 * again by scheduleHead, whose result the caller passes to the pulse, pseudo-random or sine
 * builder. Wide numbers are clamped or refused before they are narrowed to their wire types. Sine
 * points go from typed text through readSinePoint and sinePointOf to the frame. No state is held;
 * the current time comes in as an argument.
 */
#include "monitor/core/settings/calibration_rules.h"

#include <algorithm>

#include "monitor/core/settings/next_timed_start.h"
#include "monitor/core/settings/scaled_value.h"
#include "platform/text/number_format.h"

namespace monitor {

namespace {

bool validIndex(int index, int count) {
    return index >= 0 && index < count;
}

}  // namespace

// ---- Schedules ----

ScheduleValues scheduleValuesFrom(const CalibrationSchedule& cached) {
    ScheduleValues v;
    v.enabled = cached.enabled == 1 ? 1 : 0;
    const auto& w = cached.when;
    // The meaning of each word shifts with the mode: monthly {15, 8, 30} gives day index 14, hour
    // 8, minute 30, while daily starts with the hour. Words are not range-checked here; a bad one
    // becomes an invalid index that missingScheduleChoice reports later.
    switch (cached.mode) {
        case kScheduleDaily:
            v.hourIndex = w[0];
            v.minuteIndex = w[1];
            break;
        case kScheduleWeekly:
        case kScheduleMonthly:
            v.dayIndex = w[0] - 1;
            v.hourIndex = w[1];
            v.minuteIndex = w[2];
            break;
        case kScheduleYearly:
            v.monthIndex = w[0] - 1;
            v.dayIndex = w[1] - 1;
            v.hourIndex = w[2];
            v.minuteIndex = w[3];
            break;
        case kScheduleEveryHours:
            // The whole record is kept because the index members cannot express it; the mode
            // itself becomes -1 below.
            v.unlisted = cached;
            break;
        default:
            break;
    }
    v.mode = validIndex(cached.mode, kScheduleModeCount) ? cached.mode : -1;
    return v;
}

int dayListSize(int mode) {
    return mode == kScheduleWeekly ? kWeekdayCount : kMonthDayCount;
}

int dayLabelString(int mode) {
    return mode == kScheduleWeekly ? kWeekdayLabelString : kDayLabelString;
}

std::optional<std::array<bool, 4>> timeListsUsed(int mode) {
    switch (mode) {
        case kScheduleDaily:
            return std::array<bool, 4>{false, false, true, true};
        case kScheduleWeekly:
        case kScheduleMonthly:
            return std::array<bool, 4>{false, true, true, true};
        case kScheduleYearly:
            return std::array<bool, 4>{true, true, true, true};
        case kScheduleEveryHours:
            return std::array<bool, 4>{false, false, false, false};
        default:
            return std::nullopt;
    }
}

ScheduleList missingScheduleChoice(const ScheduleValues& v) {
    // A valid mode takes precedence over a kept unlisted schedule, so picking a mode is enough and
    // `unlisted` need not be cleared.
    if (!validIndex(v.mode, kScheduleModeCount)) return v.unlisted ? ScheduleList::None : ScheduleList::Mode;
    // The dereference relies on timeListsUsed having an entry for each listed mode; a mode added
    // to the list needs one there too.
    const std::array<bool, 4> used = *timeListsUsed(v.mode);
    if (used[0] && !validIndex(v.monthIndex, kMonthCount)) return ScheduleList::Month;
    // The limit follows the mode: day index 9 is valid in monthly mode but missing in weekly mode,
    // which has 7 entries.
    if (used[1] && !validIndex(v.dayIndex, dayListSize(v.mode))) return ScheduleList::Day;
    if (used[2] && !validIndex(v.hourIndex, kHourCount)) return ScheduleList::Hour;
    if (used[3] && !validIndex(v.minuteIndex, kMinuteCount)) return ScheduleList::Minute;
    return ScheduleList::None;
}

std::optional<CalibrationScheduleHead> scheduleHead(const ScheduleValues& v, std::int64_t now) {
    // This check also protects the dereferences of `unlisted` below: with an unlisted mode, None
    // is returned only when `unlisted` is set.
    if (missingScheduleChoice(v) != ScheduleList::None) return std::nullopt;
    CalibrationScheduleHead head;
    head.sensor = 0;
    head.timedStart = v.enabled == 1 ? 1 : 0;
    const auto word = [](int value) { return static_cast<std::int16_t>(value); };
    // Days and months count from 1 on the wire and from 0 in the lists, so this undoes the
    // subtraction in scheduleValuesFrom.
    const int day = v.dayIndex + 1;
    const int month = v.monthIndex + 1;
    switch (v.mode) {
        case kScheduleDaily:
            head.when = {word(v.hourIndex), word(v.minuteIndex), 0, 0};
            break;
        case kScheduleWeekly:
        case kScheduleMonthly:
            head.when = {word(day), word(v.hourIndex), word(v.minuteIndex), 0};
            break;
        case kScheduleYearly:
            head.when = {word(month), word(day), word(v.hourIndex), word(v.minuteIndex)};
            break;
        default:
            // The unlisted schedule goes back as the instrument reported it.
            head.mode = v.unlisted->mode;
            head.when = v.unlisted->when;
            break;
    }
    // The start time is computed from the mode that is really sent, so an unlisted schedule passes
    // its own mode rather than -1.
    const int mode = validIndex(v.mode, kScheduleModeCount) ? v.mode : v.unlisted->mode;
    if (validIndex(v.mode, kScheduleModeCount)) head.mode = word(v.mode);
    const std::optional<std::int32_t> start =
        NextTimedStart(mode, month, day, v.hourIndex, v.minuteIndex, now);
    if (!start) return std::nullopt;
    head.firstStart = *start;
    return head;
}

// ---- Wait ----

std::uint32_t calibrationWaitShown(std::int32_t cached) {
    // Tested before the cast, since -1 would otherwise turn into 4294967295.
    return cached < 0 ? 0u : static_cast<std::uint32_t>(cached);
}

CalibrationWaitSetting calibrationWaitSetting(std::uint32_t seconds) {
    CalibrationWaitSetting s;
    // Capped before narrowing, as 65596 would wrap to 60. Only the upper limit is applied here; a
    // value below kMinCalibrationWait passes unchanged.
    s.seconds = static_cast<std::uint16_t>(std::min(seconds, kMaxCalibrationWait));
    return s;
}

// ---- Amplitude type ----

int unitIndexOf(std::int16_t unitFlag) {
    return unitFlag != 0 ? 1 : 0;
}

std::string_view unitLabel(int unitIndex) {
    return unitIndex != 0 ? kMicroampUnit : kCountsUnit;
}

// ---- Pulse ----

float pulseWidthSeconds(std::uint16_t tenths) {
    // The nearest float to tenths / 10, whose shortest text is the tenths' own decimal: an
    // unchanged width goes back as it came.
    return static_cast<float>(tenths) / 10.0F;
}

std::optional<std::uint16_t> pulseWidthTenths(float seconds) {
    const std::optional<std::int64_t> tenths = scaleShown(seconds, 10);
    // The test is made on the 64-bit value, because 65536 tenths would wrap to 0 in the u16.
    if (!tenths || *tenths < 0 || *tenths > kMaxPulseWidthTenths) return std::nullopt;
    return static_cast<std::uint16_t>(*tenths);
}

PulseCalibrationReply pulseCalibrationSetting(const CalibrationScheduleHead& head, int unitIndex,
                                              std::int16_t amplitude, std::uint16_t widthTenths) {
    PulseCalibrationReply r;
    r.head = head;
    r.unitFlag = static_cast<std::int16_t>(unitIndex != 0 ? 1 : 0);
    r.amplitude = amplitude;
    r.pulseWidthTenths = widthTenths;
    return r;
}

// ---- Pseudo-random ----

PseudoRandomValues pseudoRandomValuesFrom(const PseudoRandomCalibration& cached) {
    PseudoRandomValues v;
    v.unitIndex = unitIndexOf(cached.unitFlag);
    // Going through u16 keeps a word with its top bit set positive: -32768 opens as 32768, the
    // largest count pseudoRandomSetting lets through.
    v.amplitude = static_cast<std::uint16_t>(cached.amplitude);
    v.codeWidthMs = cached.codeWidthMs;
    // Codes 2 to 5 map to indices 0 to 3; code 6 gives 4, which is past the names and so becomes
    // -1.
    const int index = cached.signalCode - 2;
    v.signalIndex = validIndex(index, static_cast<int>(kSignalCodeNames.size())) ? index : -1;
    v.repeatCount = static_cast<std::uint16_t>(cached.repeatCount);
    return v;
}

PseudoRandomCalibrationReply pseudoRandomSetting(const CalibrationScheduleHead& head,
                                                 const PseudoRandomValues& v) {
    PseudoRandomCalibrationReply r;
    r.head = head;
    r.unitFlag = static_cast<std::uint16_t>(v.unitIndex != 0 ? 1 : 0);
    // 32768 is the largest count and still a u16.
    r.amplitude =
        static_cast<std::uint16_t>(std::clamp(v.amplitude, kMinCalibrationCount, kMaxCalibrationCount));
    // The type is spelled out because the width is 32-bit and the limit 64-bit, and std::clamp
    // cannot deduce one type from both.
    r.codeWidthMs = static_cast<std::uint16_t>(std::clamp<std::int64_t>(v.codeWidthMs, 0, kMaxCodeWidthMs));
    // The floor turns an unchosen -1 into the first code, 2; without it the sum would be 1, which
    // is none of the listed codes.
    r.signalCode = static_cast<std::uint16_t>(std::max(v.signalIndex, 0) + 2);
    r.repeatCount =
        static_cast<std::uint16_t>(std::clamp(v.repeatCount, kMinCalibrationCount, kMaxCalibrationCount));
    return r;
}

// ---- Sine ----

std::optional<std::int16_t> frequencyTenths(float hertz) {
    const std::optional<std::int64_t> tenths = scaleShown(hertz, 10);
    if (!tenths || *tenths < 0 || *tenths > kMaxFrequencyTenths) return std::nullopt;
    return static_cast<std::int16_t>(*tenths);
}

// Checks cycles, frequency and level in that order and stops at the first bad one, so a point with
// several faults reports only the leftmost. `values` is filled only when the three have passed; on
// a fault it stays empty.
SinePointReading readSinePoint(const SinePointTexts& texts) {
    SinePointReading r;
    const auto fail = [&r](int field, SinePointFault fault) {
        r.badField = field;
        r.fault = fault;
        return r;
    };
    const std::optional<std::int64_t> cycles = text::parseInt64(texts.cycles);
    if (!cycles) return fail(1, SinePointFault::NotInteger);
    if (!fitsWire<std::int16_t>(*cycles)) return fail(1, SinePointFault::OutOfRange);
    const std::optional<double> hertz = text::parseDouble(texts.frequency);
    // The double is bounded before it is cast to float, and frequencyTenths then applies the real,
    // narrower limit. That is the same conversion sinePointOf uses, so a point accepted here also
    // fits when stored.
    if (!hertz) return fail(2, SinePointFault::NotNumber);
    // Out of the float's range, or beyond the i16 tenths.
    if (*hertz < 0 || *hertz > 1e6 || !frequencyTenths(static_cast<float>(*hertz)))
        return fail(2, SinePointFault::OutOfRange);
    const std::optional<std::int64_t> level = text::parseInt64(texts.level);
    if (!level) return fail(3, SinePointFault::NotInteger);
    if (!fitsWire<std::int16_t>(*level)) return fail(3, SinePointFault::OutOfRange);
    r.values = SinePointValues{static_cast<std::int16_t>(*cycles), static_cast<float>(*hertz),
                               static_cast<std::int16_t>(*level)};
    return r;
}

SinePoint sinePointOf(const SinePointValues& values) {
    // The fallback to 0 applies only to a frequency that does not fit; values from readSinePoint
    // have already passed this conversion.
    return {values.cycles, frequencyTenths(values.hertz).value_or(0), values.level};
}

SinePointTexts sinePointTexts(const SinePoint& point) {
    // Dividing by a double keeps the fraction: 125 tenths is shown as "12.50".
    return {std::to_string(point.cycles), text::formatFixed(point.frequencyTenths / 10.0, 2),
            std::to_string(point.level)};
}

SineCalibrationReply sineCalibrationSetting(const CalibrationScheduleHead& head, int unitIndex,
                                            std::span<const SinePoint> points) {
    SineCalibrationReply r;
    r.head = head;
    r.unitFlag = static_cast<std::int16_t>(unitIndex != 0 ? 1 : 0);
    // Bounded by both the input and the fixed entry array, so surplus points at the end are
    // dropped and an empty span gives a count of 0.
    const std::size_t n = std::min(points.size(), r.entries.size());
    r.pointCount = static_cast<std::int32_t>(n);
    for (std::size_t k = 0; k < n; ++k) {
        r.entries[k] = {points[k].cycles, points[k].frequencyTenths, points[k].level};
    }
    // Must stay equal to pointCount, as both describe the entries just filled.
    r.entryCount = n;
    return r;
}

}  // namespace monitor

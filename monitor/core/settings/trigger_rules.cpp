/*
 * Converts between the dialog's floats and unsigned counts and the 16-bit fields of a trigger
 * entry. loadTrigger goes from entry to values, triggerActionEntry goes back and gives up with
 * nullopt at the first value that does not fit. Both ask the same uses... predicates which groups
 * of fields a method has, so a change to a predicate alters loading and sending together.
 * thresholdLabels and triggerEnabling derive the dialog's labels and enabled controls from the
 * method, and nothing is stored between calls.
 */
#include "monitor/core/settings/trigger_rules.h"

#include "monitor/core/settings/scaled_value.h"

namespace monitor {

namespace {

// Negative values are refused although an i16 could hold them, because windows and thresholds
// start at 0. A nullopt from the scaling passes through as nullopt.
std::optional<std::int16_t> wireField(std::optional<std::int64_t> value) {
    if (!value || *value < 0 || !fitsWire<std::int16_t>(*value)) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

// `high` must not exceed 32767, or the cast could change the value. There is no lower bound here;
// a caller that needs one checks it first.
std::optional<std::int16_t> countField(std::uint32_t value, std::uint32_t high) {
    if (value > high) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// An unsigned edit shows a cached i16 as the original's unsigned member held it; a negative
// value shows as a large one, which the range check then refuses.
std::uint32_t unsignedShown(std::int16_t cached) {
    // Widening to 32 bits first keeps the sign: -1 becomes 4294967295, which countField refuses
    // against a limit of 32767.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(cached));
}

}  // namespace

bool usesStaLtaFields(int method) {
    return method == kMethodStaLta || method == kMethodStaLtaLevel || method == kMethodStaLtaGal;
}

bool usesRatioThresholds(int method) {
    return method == kMethodStaLta || method == kMethodStaLtaLevel;
}

bool usesLevelThresholds(int method) {
    return method == kMethodLevel || method == kMethodStaLtaLevel;
}

std::optional<std::int16_t> windowTenths(float seconds) {
    return wireField(scaleShown(seconds, 10));
}

std::optional<std::int16_t> thresholdWire(float value, int method) {
    // A ratio of 0.53 gives 53, while a gal threshold of 53 stays 53. The level method has no such
    // threshold and gets nullopt, so callers test usesStaLtaFields first.
    if (usesRatioThresholds(method)) return wireField(scaleShown(value, 100));
    if (method == kMethodStaLtaGal) return wireField(scaleShown(value, 1));
    return std::nullopt;
}

float maxThreshold(int method) {
    return method == kMethodStaLtaGal ? kMaxGalThreshold : kMaxRatioThreshold;
}

float windowSeconds(std::int16_t tenths) {
    // The division is done in double and rounded once to float: 15 tenths give 1.5.
    return static_cast<float>(tenths / 10.0);
}

float thresholdShown(std::int16_t wire, int method) {
    if (method == kMethodStaLtaGal) return static_cast<float>(wire);
    return static_cast<float>(wire / 100.0);
}

bool loadTrigger(const TriggerEntry& entry, TriggerValues& values) {
    const int method = entry.kind;
    // Checked before the first write, so a refused entry leaves `values` untouched.
    if (method < 0 || method >= kTriggerMethodCount) return false;
    values.method = method;
    // The votes array runs vertical, east-west, north-south; triggerActionEntry fills it in the
    // same order, and the two must stay in step.
    values.verticalVotes = unsignedShown(entry.votes[0]);
    values.eastWestVotes = unsignedShown(entry.votes[1]);
    values.northSouthVotes = unsignedShown(entry.votes[2]);
    values.totalVotes = unsignedShown(entry.triggerVotes);
    values.maxEventSeconds = unsignedShown(entry.maxTriggerSeconds);
    // Taken over without a range check; triggerActionEntry refuses a filter outside 0..7 when the
    // values are sent.
    values.filter = entry.filterBand;
    if (usesStaLtaFields(method)) {
        values.endWindow = windowSeconds(entry.endWindowTenths);
        values.longWindow = windowSeconds(entry.longWindowTenths);
        values.shortWindow = windowSeconds(entry.shortWindowTenths);
        values.verifyWindow = windowSeconds(entry.verifyWindowTenths);
        values.triggerThreshold = thresholdShown(entry.triggerThreshold, method);
        values.verifyThreshold = thresholdShown(entry.verifyThreshold, method);
        values.endThreshold = thresholdShown(entry.endThreshold, method);
    }
    if (usesLevelThresholds(method)) {
        values.levelTriggerGal = unsignedShown(entry.levelTriggerGal);
        values.levelEndGal = unsignedShown(entry.levelEndGal);
        // The entry has one end window field. For STA/LTA plus level, both blocks run and the same
        // tenths fill endWindow and levelEndWindow.
        values.levelEndWindow = windowSeconds(entry.endWindowTenths);
    }
    return true;
}

std::optional<TriggerEntry> triggerActionEntry(const TriggerValues& values, std::int16_t action,
                                               std::int16_t number) {
    const int method = values.method;
    // This also catches -1, which stands for no selection in either list and is the method's
    // initial value.
    if (method < 0 || method >= kTriggerMethodCount || values.filter < 0 || values.filter >= kFilterCount)
        return std::nullopt;
    // countField checks only the upper limit, so a length of 0 has to be stopped here.
    if (values.maxEventSeconds < kMinEventSeconds) return std::nullopt;
    TriggerEntry e;
    e.entryWord = action;
    e.triggerNumber = number;
    e.kind = static_cast<std::int16_t>(method);
    e.filterBand = static_cast<std::int16_t>(values.filter);
    const auto vertical = countField(values.verticalVotes, kMaxVotes);
    const auto eastWest = countField(values.eastWestVotes, kMaxVotes);
    const auto northSouth = countField(values.northSouthVotes, kMaxVotes);
    const auto total = countField(values.totalVotes, kMaxVotes);
    const auto longest = countField(values.maxEventSeconds, kMaxEventSeconds);
    if (!vertical || !eastWest || !northSouth || !total || !longest) return std::nullopt;
    e.votes = {*vertical, *eastWest, *northSouth};
    e.triggerVotes = *total;
    e.maxTriggerSeconds = *longest;
    if (usesStaLtaFields(method)) {
        const auto longWindow = windowTenths(values.longWindow);
        const auto shortWindow = windowTenths(values.shortWindow);
        const auto verifyWindow = windowTenths(values.verifyWindow);
        const auto endWindow = windowTenths(values.endWindow);
        const auto trigger = thresholdWire(values.triggerThreshold, method);
        const auto verify = thresholdWire(values.verifyThreshold, method);
        const auto end = thresholdWire(values.endThreshold, method);
        // One value that does not fit drops the whole entry, so a partly filled one is never
        // returned.
        if (!longWindow || !shortWindow || !verifyWindow || !endWindow || !trigger || !verify || !end)
            return std::nullopt;
        e.longWindowTenths = *longWindow;
        e.shortWindowTenths = *shortWindow;
        e.verifyWindowTenths = *verifyWindow;
        e.endWindowTenths = *endWindow;
        e.triggerThreshold = *trigger;
        e.verifyThreshold = *verify;
        e.endThreshold = *end;
    }
    // Tests for the level method alone, not usesLevelThresholds: STA/LTA plus level has already
    // stored endWindow in this field, and levelEndWindow would overwrite it.
    if (method == kMethodLevel) {
        const auto endWindow = windowTenths(values.levelEndWindow);
        if (!endWindow) return std::nullopt;
        e.endWindowTenths = *endWindow;
    }
    if (usesLevelThresholds(method)) {
        const auto trigger = countField(values.levelTriggerGal, kMaxLevelGal);
        const auto end = countField(values.levelEndGal, kMaxLevelGal);
        if (!trigger || !end) return std::nullopt;
        e.levelTriggerGal = *trigger;
        e.levelEndGal = *end;
    }
    return e;
}

std::optional<ThresholdLabels> thresholdLabels(int method) {
    if (usesRatioThresholds(method)) return ThresholdLabels{260, 266, 469};
    if (method == kMethodStaLtaGal) return ThresholdLabels{261, 267, 472};
    return std::nullopt;
}

std::optional<TriggerEnabling> triggerEnabling(int method, int level) {
    // Only the two ratio methods look at this. With plain STA/LTA, a named level locks the
    // windows, thresholds, filter and maximum length; with the level part added, the filter and
    // length stay open.
    const bool custom = level == kCustomLevel;
    switch (method) {
        case kMethodLevel:
            // The five flags follow the member order of TriggerEnabling: STA/LTA fields, filter
            // and length, level list, level thresholds, level end window. The last is true for
            // this method only, matching the one case where triggerActionEntry sends
            // levelEndWindow.
            return TriggerEnabling{false, true, false, true, true};
        case kMethodStaLta:
            return TriggerEnabling{custom, custom, true, false, false};
        case kMethodStaLtaLevel:
            return TriggerEnabling{custom, true, true, true, false};
        case kMethodStaLtaGal:
            return TriggerEnabling{true, true, false, false, false};
        default:
            return std::nullopt;
    }
}

}  // namespace monitor

/*
 * Converts event decision, event recording and timed trigger settings between cached values,
 * dialog values and frame payloads. Numbers pass through a pair of helpers that reinterpret 16
 * bits as signed or unsigned, while flags and modes are reduced to their two valid values in both
 * directions.
 */
#include "monitor/core/settings/event_rules.h"

namespace monitor {

std::uint32_t wireWordShown(std::int32_t cached) {
    // Adding 65536 restores the unsigned reading of a negative i16: -1 shows as 65535 and -32768
    // as 32768.
    if (cached < 0 && cached >= -32768) return static_cast<std::uint32_t>(cached + 65536);
    return static_cast<std::uint32_t>(cached);
}

std::int16_t wireWord(std::uint32_t value) {
    // Keeps the low 16 bits, so 40000 is stored as -25536, which wireWordShown turns back into
    // 40000. Larger input would be cut, hence the range check beforehand.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

EventDecisionValues eventDecisionValuesFrom(const DeviceParamCache& cache) {
    EventDecisionValues v;
    v.mode = cache.eventDecisionMode != 0 ? kDecisionJoint : kDecisionEachSensor;
    v.triggerSensors = wireWordShown(cache.eventTriggerSensors);
    v.timeWindow = wireWordShown(cache.eventTimeWindow);
    v.endSensors = wireWordShown(cache.eventEndSensors);
    return v;
}

EventDecisionReply eventDecisionSetting(const EventDecisionValues& values) {
    EventDecisionReply r;
    // A mode other than joint is sent as the each-sensor decision.
    r.mode = static_cast<std::int16_t>(values.mode == kDecisionJoint ? kDecisionJoint : kDecisionEachSensor);
    r.triggerSensors = wireWord(values.triggerSensors);
    r.timeWindow = wireWord(values.timeWindow);
    r.endSensors = wireWord(values.endSensors);
    return r;
}

EventRecordValues eventRecordValuesFrom(std::int32_t enabled, std::int32_t preSeconds,
                                        std::int32_t postSeconds) {
    return {enabled != 0 ? 1 : 0, wireWordShown(preSeconds), wireWordShown(postSeconds)};
}

EventRecordReply eventRecordSetting(const EventRecordValues& values) {
    EventRecordReply r;
    r.enabled = static_cast<std::int16_t>(values.recording != 0 ? 1 : 0);
    r.secondsBefore = wireWord(values.preSeconds);
    r.secondsAfter = wireWord(values.postSeconds);
    return r;
}

std::optional<std::int32_t> pickedInstant(const LocalTimeParts& date, const LocalTimeParts& timeOfDay) {
    return localInstant(
        {date.year, date.month, date.day, timeOfDay.hour, timeOfDay.minute, timeOfDay.second});
}

TimedTriggersReply timedTriggerSetting(const std::array<TimedTriggerEntry, kTimedTriggerCount>& triggers) {
    TimedTriggersReply r;
    // Only the triggers are filled in; the rest of the reply keeps its defaults.
    for (std::size_t k = 0; k < triggers.size(); ++k) {
        r.triggers[k].enabled = triggers[k].enabled != 0 ? 1 : 0;
        r.triggers[k].triggerTime = triggers[k].triggerTime;
        r.triggers[k].recordSeconds = triggers[k].recordSeconds;
    }
    return r;
}

}  // namespace monitor

// What the values of the event decision (dialog 162, 0xA041), event recording (dialog 187,
// 0xA07E) and timed trigger (dialog 188, 0xA042) dialogs may be, and how they are taken from
// the cache and put into their frames. The dialogs (monitor/ui/dialogs) only move these values
// between their controls and these rules.
//
// The words of 0xA041 and 0xA07E are u16 on the wire while the replies and the cache hold them
// as i16: a cached word is shown as the u16 it was on the wire, and a value typed into one of
// these edits must lie within 0..65535 (it is refused with the range message, never cut).
//
// Pure functions and constants (and the process's time zone for the instants); any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/settings/local_time.h"
#include "protocol/reply_payloads.h"

namespace monitor {

inline constexpr std::uint32_t kMaxWireWord = 65535;

// A word the instrument reported (kept as i16, or widened into a document field) as the
// unsigned edit shows it: the u16 the wire carried. A value outside the i16 and u16 ranges
// (only a document field can hold one) is shown as it is, and the range check refuses it.
std::uint32_t wireWordShown(std::int32_t cached);
// A checked value 0..65535 in a reply layout's i16 field: the same 16 bits on the wire.
std::int16_t wireWord(std::uint32_t value);

// ---- Event decision (162) ----

inline constexpr int kDecisionEachSensor = 0;  // string 337 "各地震计独立判定"
inline constexpr int kDecisionJoint = 1;       // string 336 "全部地震计进行综合判定"

struct EventDecisionValues {
    int mode = kDecisionEachSensor;  // list index
    std::uint32_t triggerSensors = 0;
    std::uint32_t timeWindow = 0;  // seconds
    std::uint32_t endSensors = 0;

    friend bool operator==(const EventDecisionValues&, const EventDecisionValues&) = default;
};

// The cached decision as the dialog opens it: every non-zero cached mode is the joint decision
// (the replies' meaning), so the list always shows a choice.
EventDecisionValues eventDecisionValuesFrom(const DeviceParamCache& cache);
// The frame's payload for checked values (the counts within 0..65535, a mode of 0 or 1).
EventDecisionReply eventDecisionSetting(const EventDecisionValues& values);

// ---- Event recording (187) ----

struct EventRecordValues {
    int recording = 0;  // check state: 1 on, 0 off
    std::uint32_t preSeconds = 0;
    std::uint32_t postSeconds = 0;

    friend bool operator==(const EventRecordValues&, const EventRecordValues&) = default;
};

// The document's remembered values as the dialog opens them (any non-zero flag is on).
EventRecordValues eventRecordValuesFrom(std::int32_t enabled, std::int32_t preSeconds,
                                        std::int32_t postSeconds);
// The frame's payload for checked values.
EventRecordReply eventRecordSetting(const EventRecordValues& values);

// ---- Timed triggers (188) ----

// The instant of the year, month and day of `date` at the hour, minute and second of
// `timeOfDay` (the date picker and the time picker each hold a whole date and time; only their
// own part counts), converted as the C library's local-time conversion does: daylight saving
// is decided by the library, and a time that a change to summer time skips is moved forward
// by it (02:30 on such a day becomes 03:30). Nullopt when the instant does not fit the i32.
std::optional<std::int32_t> pickedInstant(const LocalTimeParts& date, const LocalTimeParts& timeOfDay);

// The frame's payload: sensor 0 and the three triggers, each with its own flag (1 or 0),
// instant and record length; a disabled trigger still carries its instant and length.
TimedTriggersReply timedTriggerSetting(const std::array<TimedTriggerEntry, kTimedTriggerCount>& triggers);

}  // namespace monitor

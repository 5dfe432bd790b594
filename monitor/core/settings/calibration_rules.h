// What the values of the calibration dialogs may be, and how they are taken from the parameter
// cache and put into their frames: the wait before a calibration (dialog 174, 0xA029), the timed
// pulse (142, 0xA020), pseudo-random code (144, 0xA022), strong-motion (145, 0xA023) and sine
// (143, 0xA021) calibrations. The dialogs (monitor/ui/dialogs) only move these values between
// their controls and these rules. All of them work on the first sensor.
//
// Schedules: the dialogs show a schedule as list selections (mode, month, day or weekday, hour,
// minute, each an index from 0, -1 for none). Nothing the wire field cannot mean is ever sent:
// a schedule whose mode uses a list without a valid choice builds no frame, and the dialog asks
// for the choice instead. A schedule the mode list cannot show ("every n hours", mode 4, which
// only the instrument sets) is kept as reported and sent back unchanged until the user picks a
// mode; any other unknown mode must be replaced by one of the list.
//
// Pure functions and constants; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/settings/next_timed_start.h"
#include "protocol/reply_payloads.h"

namespace monitor {

// ---- Schedules (142, 143, 144, 145) ----

inline constexpr int kScheduleModeCount = 4;  // daily, weekly, monthly, yearly
inline constexpr int kMonthCount = 12;
inline constexpr int kMonthDayCount = 31;
inline constexpr int kWeekdayCount = 7;
inline constexpr int kHourCount = 24;
inline constexpr int kMinuteCount = 60;
// The mode names (strings 317..320), the day labels and the weekday names (391..397).
inline constexpr int kFirstModeString = 317;
inline constexpr int kDayLabelString = 321;      // "日："
inline constexpr int kWeekdayLabelString = 322;  // "星期："
inline constexpr int kFirstWeekdayString = 391;

// The time lists of a schedule.
enum class ScheduleList { None, Mode, Month, Day, Hour, Minute };

struct ScheduleValues {
    int enabled = 0;  // check box: 1 timed start allowed
    int mode = -1;    // index of the mode list (the mode itself), -1 none
    int monthIndex = 0;
    int dayIndex = 0;  // day of the month − 1, or weekday − 1 (Monday 0) in weekly mode
    int hourIndex = 0;
    int minuteIndex = 0;
    // A schedule the mode list cannot show, kept as the instrument reported it.
    std::optional<CalibrationSchedule> unlisted;

    friend bool operator==(const ScheduleValues&, const ScheduleValues&) = default;
};

// The cached schedule as the dialogs open it: the time members by the mode (unused ones 0); a
// mode outside 0..3 selects no mode, and mode 4 is kept to be sent back as it is.
ScheduleValues scheduleValuesFrom(const CalibrationSchedule& cached);
// The entries of the day list in `mode`: the weekdays in weekly mode, else the days 1..31.
int dayListSize(int mode);
// The day list's label string in `mode`.
int dayLabelString(int mode);
// Which time lists (month, day, hour, minute) `mode` uses; nullopt for a mode outside 0..4,
// which leaves the lists as they are. Mode 4 uses none.
std::optional<std::array<bool, 4>> timeListsUsed(int mode);
// The first list the schedule needs and lacks a valid choice in (ScheduleList::None: complete).
ScheduleList missingScheduleChoice(const ScheduleValues& values);
// The head of the schedule frames for sensor 0 with the next start computed from `now`; nullopt
// when a choice is missing or the start does not fit the frame.
std::optional<CalibrationScheduleHead> scheduleHead(const ScheduleValues& values, std::int64_t now);

// ---- Wait before a calibration (174) ----

inline constexpr std::uint32_t kMinCalibrationWait = 40;
inline constexpr std::uint32_t kMaxCalibrationWait = 600;

// The cached wait as the dialog opens it (a negative value shows as 0).
std::uint32_t calibrationWaitShown(std::int32_t cached);
CalibrationWaitSetting calibrationWaitSetting(std::uint32_t seconds);

// ---- Amplitude type (142, 144) and kind (143) ----

inline constexpr int kCountsTypeString = 433;    // "COUNT值"
inline constexpr int kMicroampTypeString = 434;  // "脉冲输出电流(uA)"
inline constexpr std::string_view kCountsUnit = "(count)";
inline constexpr std::string_view kMicroampUnit = "(uA)";

// A cached unit flag as a list index or radio choice: 0 counts (attenuation factor), any other
// value 1 (microamperes).
int unitIndexOf(std::int16_t unitFlag);
std::string_view unitLabel(int unitIndex);

// ---- Pulse (142) ----

// The width travels in tenths of a second as a u16.
inline constexpr std::int64_t kMaxPulseWidthTenths = 65535;
inline constexpr std::string_view kMaxPulseWidthText = "6553.5";

// The cached width as the dialog shows it: seconds (tenths / 10).
float pulseWidthSeconds(std::uint16_t tenths);
// The width shown as `seconds` in tenths (scaled as shown, cut); nullopt outside 0..6553.5 s.
std::optional<std::uint16_t> pulseWidthTenths(float seconds);
PulseCalibrationReply pulseCalibrationSetting(const CalibrationScheduleHead& head, int unitIndex,
                                              std::int16_t amplitude, std::uint16_t widthTenths);

// ---- Pseudo-random code (144) ----

inline constexpr std::uint32_t kMinCalibrationCount = 1;  // amplitude and repeat count
inline constexpr std::uint32_t kMaxCalibrationCount = 32768;
inline constexpr std::int64_t kMaxCodeWidthMs = 65535;
// The code names of list 1068; the code sent is the index + 2.
inline constexpr std::array<std::string_view, 4> kSignalCodeNames = {"bin10", "bin10r", "bin11", "bin11r"};

// What the dialog opens with (the cache's 16-bit words read as unsigned).
struct PseudoRandomValues {
    int unitIndex = 0;
    std::uint32_t amplitude = 0;
    std::int32_t codeWidthMs = 0;
    int signalIndex = -1;  // code − 2; -1 when the code is none of the list
    std::uint32_t repeatCount = 0;
};
PseudoRandomValues pseudoRandomValuesFrom(const PseudoRandomCalibration& cached);
// The frame's payload; the values must have passed the dialog's checks (counts 1..32768, code
// width 0..65535, a signal code chosen).
PseudoRandomCalibrationReply pseudoRandomSetting(const CalibrationScheduleHead& head,
                                                 const PseudoRandomValues& values);

// ---- Sine (143) ----

// Points the dialog keeps and a point file gives (only 50 go into the grid and the frame).
inline constexpr int kMaxKeptSinePoints = 100;
// A frequency travels in tenths of a hertz as an i16 and is never negative.
inline constexpr std::int64_t kMaxFrequencyTenths = 32767;
inline constexpr std::string_view kMaxFrequencyText = "3276.7";
inline constexpr std::string_view kMinLevelText = "-32768";
inline constexpr std::string_view kMaxLevelText = "32767";

// One point as the user (or a point file) gives it: the frequency in hertz as typed, cycles and
// level already checked to fit their i16.
struct SinePointValues {
    std::int16_t cycles = 0;
    float hertz = 0;
    std::int16_t level = 0;
};

// The texts of a point's cells (or a file's fields): cycles, frequency, level.
struct SinePointTexts {
    std::string cycles;
    std::string frequency;
    std::string level;

    friend bool operator==(const SinePointTexts&, const SinePointTexts&) = default;
};

enum class SinePointFault { None, NotInteger, NotNumber, OutOfRange };

struct SinePointReading {
    std::optional<SinePointValues> values;
    int badField = 0;  // 1 cycles, 2 frequency, 3 level (the grid's columns)
    SinePointFault fault = SinePointFault::None;
};

// Reads a point: cycles and level as whole numbers −32768..32767, the frequency as a number
// 0..3276.7 Hz (in the C locale, blanks around allowed).
SinePointReading readSinePoint(const SinePointTexts& texts);
// The frequency in tenths (scaled as shown, cut); nullopt outside 0..3276.7 Hz.
std::optional<std::int16_t> frequencyTenths(float hertz);
// The stored point of checked values.
SinePoint sinePointOf(const SinePointValues& values);
// The cells of a stored point: "%d", "%.2f" Hz, "%d".
SinePointTexts sinePointTexts(const SinePoint& point);

// The frame's payload: the schedule head, the kind (0 attenuation factor, 1 µA) and the points
// (at most 50 are sent).
SineCalibrationReply sineCalibrationSetting(const CalibrationScheduleHead& head, int unitIndex,
                                            std::span<const SinePoint> points);

}  // namespace monitor

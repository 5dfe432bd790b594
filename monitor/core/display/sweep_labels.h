// Texts of the waveform view: the toolbar time of the newest block, the channel tooltips, the
// channel state label, the time-axis and amplitude labels. Pure functions; numbers in the C
// locale (the program sets LC_NUMERIC to "C" at start-up); times in local time.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/core/config/channel_display.h"
#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/display/sweep_row.h"

namespace monitor {

inline constexpr int kStrongMotionCalibrationString = 139;  // status 4
inline constexpr int kSineCalibrationString = 140;          // status 2
inline constexpr int kPseudoRandomCalibrationString = 141;  // status 6
inline constexpr int kLinearPhaseString = 183;              // phase 1
inline constexpr int kMinimumPhaseString = 184;             // phase 2

// "%04d-%02d-%02d %02d:%02d:%.3f": the local date and time of `time` (seconds since 1970) with
// the seconds and their `fraction` together (the seconds are not zero-padded:
// "2024-01-02 03:04:5.250"). A fraction outside [0, 1) is taken as 0.
std::string toolbarTimeText(std::int32_t time, float fraction);

// The channel's tooltip:
//   unit kind 0: "%s\nRange(%s): [%d] [%d]\nCurrent Data(%s): %d %d %d\nTime="
//   other kinds: "%s\nRange(%s): [%.3G] [%.3G]\nCurrent Data(%s): %G %G %G\nTime="
// with the display name, unit name, display max and min (truncated for counts), unit name and
// the newest block's max, min and mean (divided by the unit's divisor), followed by the newest
// block time as local "%Y-%m-%d,%H:%M:%S", a point and three digits of milliseconds. Name, range,
// unit and factor are the channel's; the block's statistics and time its row's.
std::string channelTipText(const ChannelDisplay& channel, const SweepRow& row);

// The channel state label: "%dsps %s %s" (rate, phase text, kind text) when 1 ≤ rate ≤ 500,
// else "%s %s" (phase text, kind text). Kind text: status 4 string 139, 2 string 140, 6 string
// 141, else empty; phase text: 1 string 183, 2 string 184, else empty.
std::string channelStateLabel(std::int32_t status, std::int32_t rate, std::int32_t phase);

// Time-axis labels: "0" at the left, "%dSec" of the sweep seconds at the right, "%d" of each
// tick's seconds.
std::string axisStartLabel();
std::string axisEndLabel(int sweepSeconds);
std::string axisTickLabel(int seconds);

// An amplitude label: "%.3G %s" with the unit name, or for counts "%d count" of the value
// truncated (saturated to the int range).
std::string amplitudeLabel(float value, std::int32_t unitKind);

// The width of the box a label of the time axis is given at least: (GBK bytes of `label` + 1)
// average character widths.
int labelBoxWidth(const std::string& label, int averageCharWidth);
// Where the state label `label` of row `row` (of `rows` on `plot`) goes: at the plot's right
// edge, 2 · its GBK bytes average character widths wide, from the row's top + 1 down to its top
// + `lineHeight` (both included).
PixelRect stateLabelPlace(const PixelRect& plot, int rows, int row, const std::string& label,
                          int averageCharWidth, int lineHeight);

// printf into a std::string (C library formatting, in the process's numeric locale).
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace monitor

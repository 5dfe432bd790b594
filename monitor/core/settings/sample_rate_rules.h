// The sampling rate dialogs' rules: the rate lists, what the rate control dialog shows for a
// chosen rate and phase, and the rate setting both send for sensor 0.
// Plain functions; any thread.
#pragma once

#include <array>
#include <cstdint>

#include "monitor/core/params/device_param_cache.h"
#include "protocol/reply_payloads.h"

namespace monitor {

inline constexpr int kLinearPhase = 1;
inline constexpr int kMinimumPhase = 2;
inline constexpr int kCurrentRateNoteString = 120;  // "当前系统采样率"

// The rate codes of the system rate list ("50", "100Hz", "200Hz") and of the rate control list
// ("50sps" .. "500sps"), in list order.
inline constexpr std::array<int, 3> kSystemRateCodes = {4, 5, 7};
inline constexpr std::array<int, 4> kControlRateCodes = {4, 5, 7, 8};

// The list position of a cached system rate (samples per second) in the system rate list; -1
// when it is none of 50, 100, 200.
int systemRateSelection(std::int32_t currentRate);
// The rate code of a list position; 0 for a position outside the list.
int systemRateCode(int selection);
int controlRateCode(int selection);

// The phase the system rate dialog shows and sends for a cached phase: linear for 1, minimum
// for anything else (a phase of 0 before any reply is shown as minimum, so it is sent as such).
int shownSystemPhase(std::int32_t currentPhase);

// What the rate control dialog shows for the chosen list position and phase.
struct RateControlState {
    int enabled = 0;              // the "启动" check box
    bool isSystemRate = false;    // the note "当前系统采样率" is shown
    bool controlsEnabled = true;  // the check box and OK
};
RateControlState rateControlState(const SensorParamRecord* sensor, int selection, int phase);

// The rate setting (the layout of the rate reply) for sensor 0.
RateReply rateSetting(int phase, int rateCode, int enabled, bool systemRate);

}  // namespace monitor

/*
 * Maps list positions to rate codes and cached rates back to positions, works out the rate control
 * dialog's state from a sensor's cached record, and fills the rate setting. Code 0 means no
 * selection: both code lookups give it for a position outside their list, and rateControlState
 * stops on it.
 */
#include "monitor/core/settings/sample_rate_rules.h"

namespace monitor {

namespace {

template <std::size_t N>
int codeAt(const std::array<int, N>& codes, int selection) {
    return selection >= 0 && static_cast<std::size_t>(selection) < N
               ? codes[static_cast<std::size_t>(selection)]
               : 0;
}

}  // namespace

int systemRateSelection(std::int32_t currentRate) {
    for (std::size_t i = 0; i < kSystemRateCodes.size(); ++i) {
        if (rateOfCode(kSystemRateCodes[i]) == currentRate) return static_cast<int>(i);
    }
    return -1;
}

int systemRateCode(int selection) {
    return codeAt(kSystemRateCodes, selection);
}

int controlRateCode(int selection) {
    return codeAt(kControlRateCodes, selection);
}

int shownSystemPhase(std::int32_t currentPhase) {
    return currentPhase == kLinearPhase ? kLinearPhase : kMinimumPhase;
}

RateControlState rateControlState(const SensorParamRecord* sensor, int selection, int phase) {
    RateControlState state;
    const int code = controlRateCode(selection);
    if (code == 0) return state;
    const std::int32_t rate = rateOfCode(code);
    if (sensor == nullptr) return state;
    // The pair in force shows as checked and locked. It is tested before findRate, so its own
    // entry, even a disabled or absent one, does not decide.
    if (rate == sensor->currentRate && phase == sensor->currentPhase) {
        state.enabled = 1;
        state.isSystemRate = true;
        state.controlsEnabled = false;
        return state;
    }
    // A pair without an entry stays unchecked but can still be edited.
    if (const RateSetting* entry = sensor->findRate(rate, phase)) state.enabled = entry->enabled != 0 ? 1 : 0;
    return state;
}

RateReply rateSetting(int phase, int rateCode, int enabled, bool systemRate) {
    RateReply r;
    r.sensor = 0;
    r.phase = static_cast<std::int8_t>(phase);
    r.rateCode = static_cast<std::int8_t>(rateCode);
    r.enabled = static_cast<std::int8_t>(enabled);
    r.currentFlag = systemRate ? 1 : 0;
    return r;
}

}  // namespace monitor

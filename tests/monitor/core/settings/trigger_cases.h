// The cached triggers of the automatic trigger dialog's tests and the values the dialog holds
// after loading them, shared by the dialog's tests (widgets to values) and the settings' tests
// (values to the frame 0xA040, byte for byte).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/setting_values.h"
#include "monitor/core/settings/trigger_rules.h"
#include "protocol/reply_payloads.h"

namespace testsupport::triggers {

using monitor::TriggerEntry;

// A custom STA/LTA trigger whose thresholds need the scaling of values as shown (0.53, 1.15).
inline constexpr TriggerEntry kStaLta{0, 2, 1, 3, 600, 5, 15, 50, 53, 115, 29, 0, 0, {1, 0, 2}, 2, 300};
// A level trigger: its end window is the level end window.
inline constexpr TriggerEntry kLevel{0, 5, 0, 1, 0, 0, 0, 35, 0, 0, 0, 20, 10, {2, 2, 0}, 2, 90};
// An STA-LTA trigger in gal.
inline constexpr TriggerEntry kGal{0, 6, 3, 7, 100, 10, 20, 30, 45, 20, 10, 0, 0, {1, 1, 1}, 3, 60};
// Equal to the shipped rate2.cfg ("灵敏").
inline constexpr TriggerEntry kSensitive{0, 8, 1, 2, 600, 5, 15, 50, 300, 200, 150, 0, 0, {1, 0, 0}, 1, 300};

// The frame 0xA040 of `action` on `entry` as the instrument's layout has it.
inline std::vector<std::uint8_t> actionFrame(TriggerEntry entry, std::int16_t action) {
    entry.entryWord = action;
    monitor::TriggerActionSetting value;
    value.entry = entry;
    return monitor::replyFrame(value, 0xA040);
}

// The dialog's values after the cached triggers `shown` were loaded in turn (the first one on
// opening, then each one selected): its defaults with each entry's fields put in.
inline monitor::TriggerValues loaded(std::initializer_list<TriggerEntry> shown) {
    monitor::TriggerValues values;
    for (const TriggerEntry& entry : shown) monitor::loadTrigger(entry, values);
    return values;
}

// What the tests type into a dialog without cached triggers before Add: its defaults with method
// 1, filter 2 and the thresholds 4.0, 2.0 and 1.5.
inline monitor::TriggerValues addedWithoutCachedTriggers() {
    monitor::TriggerValues values;
    values.method = 1;
    values.filter = 2;
    values.triggerThreshold = 4.0F;
    values.verifyThreshold = 2.0F;
    values.endThreshold = 1.5F;
    return values;
}

// The values the dialog hands over for `action` (99 add, 1 modify, -1 delete) on trigger
// `number` of sensor 0.
inline monitor::setting::TriggerAction triggerAction(std::int16_t action, std::int16_t number,
                                                     const monitor::TriggerValues& values) {
    return {0, action, number, values};
}

}  // namespace testsupport::triggers

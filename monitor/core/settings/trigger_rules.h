// What the values of the automatic trigger dialog (148) may be, how a cached trigger entry is
// shown in it, and how its values become the one entry of frame 0xA040 (an add, modify or
// delete action). The dialog (monitor/ui/dialogs/auto_trigger_dlg.h) only moves these values
// between its controls and these rules; the preset files are in trigger_presets.h.
//
// Methods (the trigger method list, the entry's `kind`): 0 level, 1 STA/LTA, 2 STA/LTA plus
// level, 3 STA-LTA in gal. Windows travel in 0.1 s, ratio thresholds (methods 1 and 2) × 100,
// gal thresholds (method 3) as whole gal; every scaled value goes through `scaleShown`, so a
// value shown as 0.53 is sent as 53 and an unchanged cached value goes back unchanged.
//
// Every field is an i16 on the wire. The bounds below keep what the dialog sends inside it:
// a value outside them is refused with the range message, never wrapped.
//
// Pure functions and constants; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/param_records.h"

namespace monitor {

inline constexpr int kMethodLevel = 0;
inline constexpr int kMethodStaLta = 1;
inline constexpr int kMethodStaLtaLevel = 2;
inline constexpr int kMethodStaLtaGal = 3;
inline constexpr int kTriggerMethodCount = 4;

inline constexpr int kFilterCount = 8;       // filter bands 0..7
inline constexpr int kPresetLevelCount = 4;  // detection levels 0..3 have a preset file
inline constexpr int kCustomLevel = 4;       // "自定义": what the user types

inline constexpr std::uint32_t kMinEventSeconds = 1;
inline constexpr std::uint32_t kMaxEventSeconds = 32767;
inline constexpr float kMinEndWindowSeconds = 0.1F;
inline constexpr float kMaxWindowSeconds = 3276.7F;   // 32767 tenths
inline constexpr float kMaxRatioThreshold = 327.67F;  // 32767 hundredths
inline constexpr float kMaxGalThreshold = 32767.0F;
inline constexpr std::uint32_t kMaxVotes = 32767;
inline constexpr std::uint32_t kMaxLevelGal = 32767;

// The dialog's values; the member initialisers are what it shows without a cached trigger.
struct TriggerValues {
    std::uint32_t maxEventSeconds = 300;
    float endWindow = 5.0F;  // seconds
    float longWindow = 60.0F;
    float shortWindow = 0.5F;
    float verifyWindow = 1.5F;
    int filter = 0;            // list index, -1 none
    int level = kCustomLevel;  // list index, -1 none
    int method = -1;           // list index, -1 none
    std::uint32_t totalVotes = 1;
    std::uint32_t verticalVotes = 1;    // channel 1
    std::uint32_t northSouthVotes = 0;  // channel 3
    std::uint32_t eastWestVotes = 0;    // channel 2
    std::uint32_t levelTriggerGal = 10;
    std::uint32_t levelEndGal = 6;
    float levelEndWindow = 0.0F;  // seconds
    float verifyThreshold = 0.0F;
    float endThreshold = 0.0F;
    float triggerThreshold = 0.0F;

    friend bool operator==(const TriggerValues&, const TriggerValues&) = default;
};

// What a method uses: the STA/LTA windows and thresholds (1, 2, 3), thresholds × 100 (1, 2),
// the level thresholds (0, 2).
bool usesStaLtaFields(int method);
bool usesRatioThresholds(int method);
bool usesLevelThresholds(int method);

// A window in seconds in 0.1 s; nullopt outside 0..32767 tenths.
std::optional<std::int16_t> windowTenths(float seconds);
// A threshold as method `method` sends it (× 100 for 1 and 2, whole gal for 3); nullopt outside
// 0..32767 or for a method without thresholds.
std::optional<std::int16_t> thresholdWire(float value, int method);
// The largest threshold of `method` (327.67 or 32767).
float maxThreshold(int method);

// A cached window (0.1 s) and a cached threshold as the dialog shows them: the float nearest
// to tenths / 10, hundredths / 100 (methods 1 and 2) or the whole gal value (method 3).
float windowSeconds(std::int16_t tenths);
float thresholdShown(std::int16_t wire, int method);

// Puts a cached entry into `values` as the dialog loads it: the votes, windows, thresholds,
// maximum length and filter the entry's method uses, and the method. An entry of an unknown
// kind changes nothing; false then.
bool loadTrigger(const TriggerEntry& entry, TriggerValues& values);

// The entry of frame 0xA040 for `action` (99 add, 1 modify, -1 delete) on trigger `number`:
// the fields the method uses, the others 0; for method 0 the end window is the level end
// window. Nullopt when the method or the filter is none of the wire's, or a value lies
// outside its wire field (the dialog has refused such values before).
std::optional<TriggerEntry> triggerActionEntry(const TriggerValues& values, std::int16_t action,
                                               std::int16_t number);

// The string ids of the trigger, end and verification threshold labels for `method`: 260, 266,
// 469 for methods 1 and 2, 261, 267, 472 (in gal) for method 3; nullopt for the others (the
// labels stay as they are).
struct ThresholdLabels {
    int trigger = 0;
    int end = 0;
    int verify = 0;
};
std::optional<ThresholdLabels> thresholdLabels(int method);
// The labels shown while no trigger is cached.
inline constexpr ThresholdLabels kNoTriggerLabels{260, 266, 469};

// Which controls `method` enables at detection level `level`; nullopt for a method that is
// none of the four (the controls stay as they are).
struct TriggerEnabling {
    bool staLtaFields = false;  // long, short, end and verification windows, the three thresholds
    bool filterAndMaxLength = false;
    bool levelList = false;
    bool levelThresholds = false;
    bool levelEndWindow = false;

    friend bool operator==(const TriggerEnabling&, const TriggerEnabling&) = default;
};
std::optional<TriggerEnabling> triggerEnabling(int method, int level);

}  // namespace monitor

// The trigger preset files: the STA/LTA values of the four named detection levels of the
// automatic trigger dialog (148), "cfg/rate1.cfg" to "cfg/rate4.cfg" under the application
// folder (level 0 "极灵敏" reads rate1.cfg ... level 3 "低灵敏" rate4.cfg; the custom level reads
// none).
//
// A preset file is GBK text with CR LF or LF line ends. It holds ten lines, each a label and a
// value separated by blanks; the label is any word and is skipped. Lines that hold only blanks
// are skipped as well; what follows the tenth line is not read. The values, in order:
//   1. a whole number that is read and not used (the shipped files give the file's number);
//   2. long window, 3. short window, 4. verification window, 5. end window (seconds);
//   6. trigger threshold, 7. verification threshold, 8. end threshold (ratios);
//   9. maximum event length (whole seconds); 10. filter index (whole number 0..7).
// So the file has ten values for nine targets. Numbers are read in the C locale.
//
// A file is taken whole or not at all: every value must parse and lie within what the dialog
// accepts (windows 0..3276.7 s, the end window from 0.1 s, thresholds 0..327.67, the maximum
// length 1..32767 s, filter 0..7); otherwise the file is broken and nothing of it is used.
//
// Pure functions (and one file read); any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "monitor/core/settings/trigger_rules.h"
#include "protocol/param_records.h"

namespace monitor {

struct TriggerPreset {
    std::int32_t fileNumber = 0;  // the first value, not used
    float longWindow = 0.0F;
    float shortWindow = 0.0F;
    float verifyWindow = 0.0F;
    float endWindow = 0.0F;
    float triggerThreshold = 0.0F;
    float verifyThreshold = 0.0F;
    float endThreshold = 0.0F;
    std::int32_t maxEventSeconds = 0;
    std::int32_t filter = 0;

    friend bool operator==(const TriggerPreset&, const TriggerPreset&) = default;
};

enum class PresetStatus {
    Read,        // `preset` holds the file's values
    CannotOpen,  // no such file, or it cannot be read
    Broken,      // too few lines, a line that is not a label and a value, or a value out of range
};

struct PresetFile {
    PresetStatus status = PresetStatus::CannotOpen;
    TriggerPreset preset;  // valid only when status is Read
    int badLine = 0;       // Broken: the 1-based line of the file that is wrong (0: too few lines)
};

// "<appFolder>/cfg/rate<level + 1>.cfg" for a named level 0..3.
std::filesystem::path triggerPresetPath(const std::filesystem::path& appFolder, int level);
// The preset of the file's lines (as readConfigLines gives them, line ends removed).
PresetFile parseTriggerPreset(std::span<const std::string> lines);
// The preset of level `level`'s file.
PresetFile readTriggerPreset(const std::filesystem::path& appFolder, int level);

// The preset's values put into the dialog's: the four windows, the three thresholds, the
// maximum event length and the filter.
void applyPreset(const TriggerPreset& preset, TriggerValues& values);
// True when a cached entry carries the preset's values: windows × 10, ratio thresholds × 100
// (scaled as the frame scales them), the maximum length and the filter all equal.
bool presetMatches(const TriggerPreset& preset, const TriggerEntry& entry);

}  // namespace monitor

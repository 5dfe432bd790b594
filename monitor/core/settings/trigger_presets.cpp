/*
 * Turns a preset file into one level's STA/LTA values, then copies or compares them.
 * readTriggerPreset builds the path, reads the lines and hands them to parseTriggerPreset, which
 * passes the second field of each filled line to takeValue under a running slot number and stops
 * at the first failure. A finished preset goes to applyPreset, which overwrites the dialog's
 * values, or to presetMatches, which compares in the entry's scaled integers rather than in
 * floats.
 */
#include "monitor/core/settings/trigger_presets.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "monitor/core/config/config_files.h"
#include "platform/text/number_format.h"

namespace monitor {

namespace {

constexpr std::size_t kPresetValueCount = 10;

// A float as the dialog reads one: a C-locale number that fits a float.
std::optional<float> parseFloat(std::string_view text) {
    // The range test comes before the cast because converting a double beyond float's range is
    // undefined. A NaN would pass this test, but within() refuses it, since comparisons with NaN
    // are false.
    const std::optional<double> v = text::parseDouble(text);
    if (!v || *v > std::numeric_limits<float>::max() || *v < -std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*v);
}

bool within(float value, float low, float high) {
    return value >= low && value <= high;
}

// Value `slot` (0..9) of the file into `preset`; false when it does not parse or lies outside
// what the dialog accepts.
bool takeValue(std::size_t slot, std::string_view text, TriggerPreset& preset) {
    // Slots 0, 8 and 9 are whole numbers and each case returns, so only slots 1 to 7 reach the
    // float code below.
    if (slot == 0 || slot >= 8) {
        const std::optional<std::int32_t> n = text::parseInteger<std::int32_t>(text);
        if (!n) return false;
        switch (slot) {
            case 0:
                preset.fileNumber = *n;
                return true;
            case 8:
                preset.maxEventSeconds = *n;
                // The value is stored before its range is checked, so after a false result the
                // caller must drop the whole preset.
                return *n >= static_cast<std::int32_t>(kMinEventSeconds) &&
                       *n <= static_cast<std::int32_t>(kMaxEventSeconds);
            default:
                preset.filter = *n;
                return *n >= 0 && *n < kFilterCount;
        }
    }
    const std::optional<float> f = parseFloat(text);
    if (!f) return false;
    // File order, with slot 1 at index 0: slot 6 lands in targets[5], the verification threshold.
    // Reordering this list would silently swap values.
    const std::array<float*, 7> targets = {
        &preset.longWindow,       &preset.shortWindow,     &preset.verifyWindow, &preset.endWindow,
        &preset.triggerThreshold, &preset.verifyThreshold, &preset.endThreshold};
    *targets[slot - 1] = *f;
    switch (slot) {
        case 1:
        case 2:
        case 3:
            return within(*f, 0.0F, kMaxWindowSeconds);
        case 4:
            return within(*f, kMinEndWindowSeconds, kMaxWindowSeconds);
        default:
            return within(*f, 0.0F, kMaxRatioThreshold);
    }
}

}  // namespace

std::filesystem::path triggerPresetPath(const std::filesystem::path& appFolder, int level) {
    return configFolder(appFolder) / ("rate" + std::to_string(level + 1) + ".cfg");
}

PresetFile parseTriggerPreset(std::span<const std::string> lines) {
    PresetFile file;
    file.status = PresetStatus::Broken;
    TriggerPreset preset;
    std::size_t slot = 0;
    for (std::size_t i = 0; i < lines.size() && slot < kPresetValueCount; ++i) {
        const std::vector<std::string_view> fields = splitConfigFields(lines[i]);
        if (fields.empty()) continue;
        if (fields.size() != 2 || !takeValue(slot, fields[1], preset)) {
            file.badLine = static_cast<int>(i + 1);
            return file;
        }
        ++slot;
    }
    if (slot < kPresetValueCount) return file;
    file.status = PresetStatus::Read;
    file.preset = preset;
    return file;
}

PresetFile readTriggerPreset(const std::filesystem::path& appFolder, int level) {
    const std::optional<std::vector<std::string>> lines =
        readConfigLines(triggerPresetPath(appFolder, level));
    if (!lines) return {};
    return parseTriggerPreset(*lines);
}

void applyPreset(const TriggerPreset& preset, TriggerValues& values) {
    values.longWindow = preset.longWindow;
    values.shortWindow = preset.shortWindow;
    values.verifyWindow = preset.verifyWindow;
    values.endWindow = preset.endWindow;
    values.triggerThreshold = preset.triggerThreshold;
    values.verifyThreshold = preset.verifyThreshold;
    values.endThreshold = preset.endThreshold;
    // A parsed preset holds 1..32767 here, so the cast keeps the number. The method, the level and
    // the votes are left as they were.
    values.maxEventSeconds = static_cast<std::uint32_t>(preset.maxEventSeconds);
    values.filter = preset.filter;
}

bool presetMatches(const TriggerPreset& preset, const TriggerEntry& entry) {
    const auto same = [](std::optional<std::int16_t> scaled, std::int16_t cached) {
        return scaled && *scaled == cached;
    };
    // A value that does not scale gives nullopt and matches nothing. Thresholds are scaled as
    // hundredths whatever the entry's kind, which is not compared.
    return same(windowTenths(preset.longWindow), entry.longWindowTenths) &&
           same(windowTenths(preset.shortWindow), entry.shortWindowTenths) &&
           same(windowTenths(preset.verifyWindow), entry.verifyWindowTenths) &&
           same(windowTenths(preset.endWindow), entry.endWindowTenths) &&
           same(thresholdWire(preset.triggerThreshold, kMethodStaLta), entry.triggerThreshold) &&
           same(thresholdWire(preset.endThreshold, kMethodStaLta), entry.endThreshold) &&
           same(thresholdWire(preset.verifyThreshold, kMethodStaLta), entry.verifyThreshold) &&
           preset.maxEventSeconds == entry.maxTriggerSeconds && preset.filter == entry.filterBand;
}

}  // namespace monitor

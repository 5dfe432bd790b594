// The trigger preset reader on any file: a file it takes holds only values the automatic
// trigger dialog accepts, the entry the dialog builds from them fits the frame, and that entry
// matches the preset again (so a preset sent to the instrument shows as its level when it comes
// back); a broken file names a line the file has.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/config/config_files.h"
#include "monitor/core/settings/trigger_presets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& app = fuzzsupport::fuzzFolder();
    fuzzsupport::writeBytes(monitor::triggerPresetPath(app, 0), data, size);
    const monitor::PresetFile file = monitor::readTriggerPreset(app, 0);
    FUZZ_CHECK(file.status != monitor::PresetStatus::CannotOpen);
    if (file.status == monitor::PresetStatus::Broken) {
        const auto lines = monitor::readConfigLines(monitor::triggerPresetPath(app, 0));
        FUZZ_CHECK(lines && file.badLine >= 0 && static_cast<std::size_t>(file.badLine) <= lines->size());
        return 0;
    }
    const monitor::TriggerPreset& p = file.preset;
    FUZZ_CHECK(p.filter >= 0 && p.filter < monitor::kFilterCount);
    FUZZ_CHECK(p.maxEventSeconds >= 1 && p.maxEventSeconds <= 32767);
    for (const float window : {p.longWindow, p.shortWindow, p.verifyWindow, p.endWindow}) {
        FUZZ_CHECK(window >= 0.0F && window <= monitor::kMaxWindowSeconds);
    }
    FUZZ_CHECK(p.endWindow >= monitor::kMinEndWindowSeconds);
    for (const float threshold : {p.triggerThreshold, p.verifyThreshold, p.endThreshold}) {
        FUZZ_CHECK(threshold >= 0.0F && threshold <= monitor::kMaxRatioThreshold);
    }
    for (const int method : {monitor::kMethodStaLta, monitor::kMethodStaLtaLevel}) {
        monitor::TriggerValues values;
        values.method = method;
        monitor::applyPreset(p, values);
        const std::optional<monitor::TriggerEntry> entry = monitor::triggerActionEntry(values, 99, 0);
        FUZZ_CHECK(entry.has_value());
        FUZZ_CHECK(monitor::presetMatches(p, *entry));
    }
    return 0;
}

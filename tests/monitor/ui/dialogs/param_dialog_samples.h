// Sample openings for the parameter dialogs of the registry: one value of every kind of what a
// dialog is given (param_dialog_ui.h), on one cache, document fields and application folder, so
// that a test can open each registered dialog on the kind it takes.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/dialog_registry.h"

namespace testsupport {

struct ParamDialogSamples {
    const monitor::DeviceParamCache* cache = nullptr;
    const monitor::DocumentParamFields* fields = nullptr;
    std::filesystem::path appFolder;
    // The plain values; those a dialog must accept as it opens.
    monitor::StatusIntervalGiven statusInterval{60};
    monitor::BaudRateGiven baudRate{};
    monitor::NetworkAddressGiven addresses{};
    monitor::SystemTimeGiven systemTime{};
    std::int16_t timeZoneOffset = 0;
    monitor::DataServiceGiven service{1, 405, {5000, 8000, 30, 4}};
    monitor::IntensityMethodGiven intensityMethod{};
    monitor::EventRecordGiven eventRecord{};

    // One of each kind.
    std::vector<monitor::ParamDialogGiven> all() const {
        return {monitor::CacheGiven{cache},
                monitor::CacheAndFolderGiven{cache, appFolder},
                monitor::StationGiven{cache, fields, {}},
                monitor::AccelerometerGiven{cache, 0},
                monitor::ServerRecordsGiven{cache, cache != nullptr ? cache->sensorCount : 0, 0},
                monitor::ZeroOffsetGiven{0, {}, appFolder},
                service,
                baudRate,
                statusInterval,
                addresses,
                systemTime,
                monitor::TimeZoneGiven{timeZoneOffset, appFolder},
                intensityMethod,
                eventRecord};
    }
};

// The parameter dialog of `entry` on the sample of the kind it takes; nullptr when none fits.
inline std::unique_ptr<monitor::ParamDialog> makeOnSamples(const DialogRegistryEntry& entry,
                                                           const ParamDialogSamples& samples) {
    if (entry.makeParamDialog == nullptr) return nullptr;
    for (const monitor::ParamDialogGiven& given : samples.all()) {
        if (std::unique_ptr<monitor::ParamDialog> dlg = entry.makeParamDialog(given)) return dlg;
    }
    return nullptr;
}

}  // namespace testsupport

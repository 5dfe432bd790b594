// The parameter dialogs as the setting commands see them: a narrow interface that runs one
// dialog by its template number on what its opener gives it and hands back the values OK took
// (`setting::Values`, setting_values.h), which the settings did not refuse (`setting::refused`).
// The setting commands build the frames from them. The monitor's windows implement it
// (monitor/ui/dialogs holds the dialogs and their registry); tests replace it with a scripted
// double.
//
// Each dialog is given what it needs, one struct per kind of opening (below); the opening
// command builds the struct its dialog takes (setting_commands.h), and the dialog reads nothing
// else. A cache address is read only; the dialog never writes the cache.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/settings/setting_values.h"

namespace monitor {

// The cache only: 138, 140, 142, 144, 145, 162, 163, 169, 173, 174, 185, 186, 188.
struct CacheGiven {
    const DeviceParamCache* cache = nullptr;
};

// The cache and the application folder ("cfg" lies below it: the trigger presets, the seismometer
// models, response templates and sine point files): 143, 148, 171, 176.
struct CacheAndFolderGiven {
    const DeviceParamCache* cache = nullptr;
    std::filesystem::path appFolder;
};

// Station dialog 136: the cache, the document's GPS answer (it arrives later in `fields`) and
// the way to ask the instrument for it.
struct StationGiven {
    const DeviceParamCache* cache = nullptr;
    const DocumentParamFields* fields = nullptr;
    std::function<void()> requestGpsPosition;
};

// Accelerometer dialog 137: the cache and the menu configuration's angle switch (non-zero: the
// angle frame too).
struct AccelerometerGiven {
    const DeviceParamCache* cache = nullptr;
    std::int32_t angleSwitch = 0;
};

// Active send and MERIX dialogs 161, 191: the cache (its server entries), the sensor count and,
// for 161, the model flag of model.cfg (non-zero: the intensity data type is offered).
struct ServerRecordsGiven {
    const DeviceParamCache* cache = nullptr;
    int sensorCount = 0;
    std::int32_t modelFlag = 0;
};

// Zero offset dialog 159: the sensor count (at most 40), per sensor the current means of its
// first three components (mean 3·s + k), and the application folder (channel names).
struct ZeroOffsetGiven {
    int sensorCount = 0;
    std::array<std::int32_t, 3 * kSensorRecordCount> currentMeans{};
    std::filesystem::path appFolder;
};

// Network data service dialog 175: the kind (1 real-time, 2 fast), the caption's string and the
// service's cached values.
struct DataServiceGiven {
    int kind = 0;
    int captionString = 0;
    DataServiceSetting service;
};

// Baud rate dialog 141: the position of the cached rate in the list (-1 none) and the samples per
// second of all sensors.
struct BaudRateGiven {
    int index = -1;
    std::int32_t loadTotal = 0;
};

// Status interval dialog 158: the interval shown.
struct StatusIntervalGiven {
    std::uint32_t interval = 0;
};

// Network address dialog 149: IP address, subnet mask, gateway (UTF-8 dotted texts).
struct NetworkAddressGiven {
    std::array<std::string, 3> addresses;
};

// System time dialog 165: the time of the newest data block (seconds since 1970 UTC).
struct SystemTimeGiven {
    std::int32_t newestBlockTime = 0;
};

// Time zone dialog 164: the cached offset and the application folder (zone.txt).
struct TimeZoneGiven {
    std::int16_t offset = 0;
    std::filesystem::path appFolder;
};

// Intensity method dialog 189.
struct IntensityMethodGiven {
    std::int32_t method = 0;
    std::int32_t peakKind = 0;
};

// Event record dialog 187: the document's remembered values.
struct EventRecordGiven {
    std::int32_t preSeconds = 0;
    std::int32_t postSeconds = 0;
    std::int32_t enabled = 0;
};

// What one dialog is given.
using ParamDialogGiven =
    std::variant<CacheGiven, CacheAndFolderGiven, StationGiven, AccelerometerGiven, ServerRecordsGiven,
                 ZeroOffsetGiven, DataServiceGiven, BaudRateGiven, StatusIntervalGiven, NetworkAddressGiven,
                 SystemTimeGiven, TimeZoneGiven, IntensityMethodGiven, EventRecordGiven>;

class ParamDialogUi {
  public:
    virtual ~ParamDialogUi() = default;

    // True when dialog `dialogId` exists in this program.
    virtual bool hasParamDialog(int dialogId) const = 0;
    // Runs dialog `dialogId` modally on `given`. The values OK took, not refused; nothing when the
    // dialog was cancelled or takes another kind of `given`.
    virtual std::optional<setting::Values> runParamDialog(int dialogId, const ParamDialogGiven& given) = 0;
};

}  // namespace monitor

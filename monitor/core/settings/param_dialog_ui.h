// The parameter dialogs as the setting commands see them: a narrow interface that runs one
// dialog by its template number on the values its opener gives it and hands back the frames
// that OK built. The monitor's windows implement it (monitor/ui/dialogs holds the dialogs and
// their registry); tests replace it with a scripted double.
//
// `ParamDialogInputs` carries what the opening command gives its dialog: the address of the
// parameter cache (read only; the dialog never writes it) and, for the dialogs that take plain
// values instead, those values. Each command fills what its dialog takes (setting_commands.h).
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "monitor/core/params/device_param_cache.h"

namespace monitor {

struct ParamDialogInputs {
    const DeviceParamCache* cache = nullptr;
    const DocumentParamFields* fields = nullptr;  // the GPS answer of the station dialog
    std::filesystem::path appFolder;              // "cfg" lies below it (zone.txt)

    // Accelerometer dialog 137: the menu configuration's angle switch (non-zero: the angle
    // frame too).
    std::int32_t angleSwitch = 0;
    // Station dialog 136: asks the instrument for its GPS position (the answer arrives later in
    // `fields`).
    std::function<void()> requestGpsPosition;
    // Status interval dialog 158.
    std::uint32_t statusInterval = 0;
    // Baud rate dialog 141: the position of the cached rate in the list (-1 none) and the
    // samples per second of all sensors.
    int baudIndex = -1;
    std::int32_t loadTotal = 0;
    // Network address dialog 149: IP address, subnet mask, gateway (UTF-8 dotted texts).
    std::array<std::string, 3> addresses;
    // System time dialog 165: the time of the newest data block (seconds since 1970 UTC).
    std::int32_t newestBlockTime = 0;
    // Time zone dialog 164.
    std::int16_t timeZoneOffset = 0;
    // Zero offset dialog 159: the sensor count (at most 40) and per sensor the current means of
    // its first three components (mean 3·s + k).
    int zeroOffsetSensorCount = 0;
    std::array<std::int32_t, 3 * kSensorRecordCount> currentMeans{};
    // Network data service dialog 175: the kind (1 real-time, 2 fast), the caption's string and
    // the service's cached values.
    int serviceKind = 0;
    int captionString = 0;
    DataServiceSetting service;
    // Active send and MERIX dialogs 161, 191.
    int sensorCount = 0;
    // Active send dialog 161: the model flag of model.cfg (non-zero: the intensity data type is offered).
    std::int32_t modelFlag = 0;
    // Intensity method dialog 189.
    std::int32_t intensityMethod = 0;
    std::int32_t intensityPeakKind = 0;
    // Event record dialog 187.
    std::int32_t eventPreSeconds = 0;
    std::int32_t eventPostSeconds = 0;
    std::int32_t eventRecordEnabled = 0;
};

class ParamDialogUi {
  public:
    virtual ~ParamDialogUi() = default;

    // True when dialog `dialogId` exists in this program.
    virtual bool hasParamDialog(int dialogId) const = 0;
    // Runs dialog `dialogId` modally on `inputs`. The frames OK built, in sending order (whole
    // frames, sync to CRC); empty when the dialog was cancelled or built nothing.
    virtual std::vector<std::vector<std::uint8_t>> runParamDialog(int dialogId,
                                                                  const ParamDialogInputs& inputs) = 0;
};

}  // namespace monitor

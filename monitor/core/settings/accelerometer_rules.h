// The values of the accelerometer dialog and the frames they make: the accelerometer setting
// (the layout of the accelerometer reply, sent for sensor 0) and the angle setting.
//
// The setting sends back what the dialog does not edit exactly as the cache holds it (model,
// the three unnamed texts and the component texts, each copied at most its field's width), the
// letter "A", the component count 3 with the channel numbers 1, 2, 3 and the response file name
// "sens_<sensor>.cfg" whatever the cache held there.
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/core/params/device_param_cache.h"
#include "protocol/reply_payloads.h"

namespace monitor {

inline constexpr int kOrientationCount = 6;  // "Z/X/Y" .. "Y/Z/X"
inline constexpr const char* kOrientationTexts[kOrientationCount] = {"Z/X/Y", "Z/Y/X", "X/Z/Y",
                                                                     "X/Y/Z", "Y/X/Z", "Y/Z/X"};
// The serial number edit is writable only while the cached serial number is exactly this.
inline constexpr std::string_view kWritableSerialNumber = "101";
// Depth goes out as an i32.
inline constexpr std::uint32_t kMaxDepthMetres = 2147483647u;

// The orientation code shown for a cached orientation value: the value cut to an integer when
// it is a finite number from 0 up to (not including) 6, else 0.
int orientationCode(float cached);

struct AccelerometerValues {
    std::uint32_t depthMetres = 0;
    std::string serialNumber;  // UTF-8
    std::string siteType;      // UTF-8
    int orientation = -1;      // list position 0..5
    float azimuth = 0.0F;
    float verticalAngle = 0.0F;
};

// The values the dialog opens with for `sensor`; the angles only with the angle switch on.
AccelerometerValues accelerometerValuesFrom(const SensorParamRecord& sensor, bool angles);
bool serialNumberWritable(const SensorParamRecord& sensor);

// The accelerometer setting for sensor `sensorNumber`. A serial number or site type equal to
// the text shown for the cached field keeps the cached bytes (a full field without terminator
// goes back unchanged); another text is stored as GBK, filling the field without terminator
// when it is exactly as wide.
AccelerometerReply accelerometerSetting(const SensorParamRecord& cached, const AccelerometerValues& values,
                                        std::int32_t sensorNumber);
AccelerometerAnglesReply accelerometerAnglesSetting(const AccelerometerValues& values,
                                                    std::int32_t sensorNumber);

}  // namespace monitor

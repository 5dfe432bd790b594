/*
 * Converts a sensor's cached accelerometer block into the values a dialog edits, and builds two
 * payloads from the edited values. accelerometerValuesFrom reads the record; accelerometerSetting
 * needs that same record again, because it copies the unedited texts from it and compares the
 * edited ones with it. The angles travel in a payload of their own, built from the values alone.
 * Nothing is kept between calls.
 */
#include "monitor/core/settings/accelerometer_rules.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace monitor {

namespace {

template <std::size_t N>
void copyBlockText(FixedText<N>& out, const SensorParamRecord& sensor, std::size_t offset,
                   std::size_t width) {
    out.assignWire(sensor.accelerometerField(offset, width));
}

// Keeps the cached bytes when the text is the one shown for them.
template <std::size_t N>
void editedText(FixedText<N>& out, const SensorParamRecord& cached, std::size_t offset,
                const std::string& shown, const std::string& typed) {
    // Sending the raw bytes back for an untouched text avoids a decode and encode round trip,
    // which could change bytes that have no exact text form.
    if (typed == shown) {
        copyBlockText(out, cached, offset, N);
        return;
    }
    out.set(typed, false);
}

}  // namespace

int orientationCode(float cached) {
    // The range is tested before the cast, because converting NaN or a float too large for int is
    // undefined. So 5.9 gives 5, while 6.0 and -0.5 give 0.
    if (!std::isfinite(cached) || cached < 0.0F || cached >= static_cast<float>(kOrientationCount)) return 0;
    return static_cast<int>(cached);
}

AccelerometerValues accelerometerValuesFrom(const SensorParamRecord& sensor, bool angles) {
    AccelerometerValues v;
    v.depthMetres = static_cast<std::uint32_t>(sensor.accelerometerDepth());
    v.serialNumber = sensor.accelerometerSerialNumber();
    v.siteType = sensor.accelerometerSiteType();
    v.orientation = orientationCode(sensor.accelerometerOrientation());
    // Without the switch both angles keep their 0 defaults.
    if (angles) {
        v.azimuth = sensor.azimuth;
        v.verticalAngle = sensor.verticalAngle;
    }
    return v;
}

bool serialNumberWritable(const SensorParamRecord& sensor) {
    return sensor.accelerometerSerialNumber() == kWritableSerialNumber;
}

AccelerometerReply accelerometerSetting(const SensorParamRecord& cached, const AccelerometerValues& values,
                                        std::int32_t sensorNumber) {
    using namespace accelerometer_block;
    AccelerometerReply r;
    r.sensor = sensorNumber;
    copyBlockText(r.model, cached, kModel, kModelWidth);
    copyBlockText(r.text1, cached, kText1, kText1Width);
    editedText(r.serialNumber, cached, kSerialNumber, cached.accelerometerSerialNumber(),
               values.serialNumber);
    r.letter.setGbk("A");
    copyBlockText(r.text2, cached, kText2, kText2Width);
    copyBlockText(r.text3, cached, kText3, kText3Width);
    // Capped before the change to a signed type: 3000000000 goes out as 2147483647, not as a
    // negative depth.
    r.depthMetres = static_cast<std::int32_t>(std::min(values.depthMetres, kMaxDepthMetres));
    editedText(r.siteType, cached, kSiteType, cached.accelerometerSiteType(), values.siteType);
    r.orientation = static_cast<float>(values.orientation);
    r.responseFile.set("sens_" + std::to_string(sensorNumber) + ".cfg");
    r.componentCount = kAccelerometerComponents;
    r.channels = {1, 2, 3};
    // The texts lie back to back, so text c starts c widths after the first.
    for (std::size_t c = 0; c < r.componentTexts.size(); ++c)
        copyBlockText(r.componentTexts[c], cached, kComponentTexts + c * kComponentTextWidth,
                      kComponentTextWidth);
    return r;
}

AccelerometerAnglesReply accelerometerAnglesSetting(const AccelerometerValues& values,
                                                    std::int32_t sensorNumber) {
    AccelerometerAnglesReply r;
    r.sensor = sensorNumber;
    r.azimuth = values.azimuth;
    r.verticalAngle = values.verticalAngle;
    return r;
}

}  // namespace monitor

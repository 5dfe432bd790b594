// The accelerometer dialog's values from the cache and the two settings it builds.
#include "monitor/core/settings/accelerometer_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/bytes/le_writer.h"

namespace {

// The reply is turned into its wire bytes and the block from kBlockOffset on is handed to the
// record, so the tests also go through the decoding of the cached bytes instead of setting fields
// directly.
monitor::SensorParamRecord sensorWith(const monitor::AccelerometerReply& reply) {
    bytes::LeWriter w;
    monitor::writeReply(reply, w);
    monitor::SensorParamRecord s;
    s.setAccelerometer(w.data().subspan(monitor::AccelerometerReply::kBlockOffset));
    return s;
}

TEST(AccelerometerRules, OrientationCodeByTable) {
    // The fraction is cut off, not rounded: 5.9 gives 5, where rounding would give 6 and fall
    // outside the codes 0 to 5. NaN, infinity and 1e30 must be sorted out before the conversion,
    // since turning a float that does not fit into an int is undefined in C++.
    const struct {
        float cached;
        int code;
    } cases[] = {
        {0.0F, 0},
        {3.0F, 3},
        {5.9F, 5},
        {5.0F, 5},
        {6.0F, 0},
        {7.0F, 0},
        {-0.5F, 0},
        {-3.0F, 0},
        {1e30F, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::orientationCode(c.cached), c.code) << c.cached;
}

TEST(AccelerometerRules, SettingKeepsCachedTextsAndFixesTheRest) {
    // The letter, response file, component count and channels are deliberately unlike the fixed
    // values expected below, so a setting that merely copied them would be noticed.
    monitor::AccelerometerReply reported;
    reported.sensor = 0;
    reported.model.set("ACC-3");
    reported.text1.set("一号");
    std::memcpy(reported.serialNumber.bytes.data(), "0123456789ABCDEF", 16);  // full, no terminator
    reported.letter.set("Q");
    reported.text2.set("t2");
    reported.text3.set("t3");
    reported.depthMetres = 12;
    reported.siteType.set("基岩");
    reported.orientation = 2.0F;
    reported.responseFile.set("other.cfg");
    reported.componentCount = 7;
    reported.channels = {4, 5, 6};
    reported.componentTexts[0].set("UD");
    reported.componentTexts[1].set("EW");
    reported.componentTexts[2].set("NS");
    const monitor::SensorParamRecord sensor = sensorWith(reported);

    monitor::AccelerometerValues v = monitor::accelerometerValuesFrom(sensor, false);
    // With no zero byte to stop at, reading must end at the field's 16th byte and not run on into
    // what follows.
    EXPECT_EQ(v.serialNumber, "0123456789ABCDEF");
    EXPECT_EQ(v.siteType, "基岩");
    EXPECT_EQ(v.depthMetres, 12u);
    EXPECT_EQ(v.orientation, 2);
    EXPECT_FALSE(monitor::serialNumberWritable(sensor));

    // Starting from the reported reply means that everything not replaced here, such as the model,
    // the three texts and the component names, has to come through unchanged. Comparing whole
    // frames checks every byte sent.
    monitor::AccelerometerReply expected = reported;
    expected.letter.set("A");
    expected.responseFile.set("sens_0.cfg");
    expected.componentCount = 3;
    expected.channels = {1, 2, 3};
    EXPECT_EQ(monitor::replyFrame(monitor::accelerometerSetting(sensor, v, 0), 0xA001),
              monitor::replyFrame(expected, 0xA001));

    // Edited texts: a site type of 32 bytes fills its field without terminator.
    v.siteType = std::string(32, 's');
    v.serialNumber = "101";
    v.depthMetres = 3;
    v.orientation = 5;
    const monitor::AccelerometerReply edited = monitor::accelerometerSetting(sensor, v, 0);
    // The length is given explicitly because these 32 bytes have no terminator to end a string.
    EXPECT_EQ(std::string(edited.siteType.bytes.data(), 32), std::string(32, 's'));
    // The old serial number filled the field, so the new one must be ended properly: copying just
    // three bytes over it would read back as "1013456789ABCDEF".
    EXPECT_EQ(edited.serialNumber.text(), "101");
    EXPECT_EQ(edited.depthMetres, 3);
    EXPECT_EQ(edited.orientation, 5.0F);

    monitor::AccelerometerReply writable = reported;
    writable.serialNumber.set("101");
    EXPECT_TRUE(monitor::serialNumberWritable(sensorWith(writable)));
    // The text is compared as a whole: "1010" begins with "101" but does not make the number
    // writable.
    writable.serialNumber.set("1010");
    EXPECT_FALSE(monitor::serialNumberWritable(sensorWith(writable)));
}

TEST(AccelerometerRules, AnglesOnlyWithTheSwitch) {
    // The angles are fields of the record itself, outside the accelerometer block, and go out in a
    // reply of their own. Both values are exact in binary, so comparing with EXPECT_EQ is sound.
    monitor::SensorParamRecord sensor;
    sensor.azimuth = 90.5F;
    sensor.verticalAngle = 1.25F;
    EXPECT_EQ(monitor::accelerometerValuesFrom(sensor, false).azimuth, 0.0F);
    const monitor::AccelerometerValues v = monitor::accelerometerValuesFrom(sensor, true);
    const monitor::AccelerometerAnglesReply angles = monitor::accelerometerAnglesSetting(v, 0);
    EXPECT_EQ(angles.azimuth, 90.5F);
    EXPECT_EQ(angles.verticalAngle, 1.25F);
    EXPECT_EQ(angles.sensor, 0);
}

}  // namespace

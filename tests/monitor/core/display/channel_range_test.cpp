/*
 * Runs the channel commands on a ChannelDisplay and compares the limits they leave with the plain
 * range rules. Zooming and centring overwrite displayMax and displayMin in place, so successive
 * calls build on each other.
 */
#include "monitor/core/display/channel_range.h"

#include <gtest/gtest.h>

#include "monitor/core/display/display_range.h"

namespace monitor {
namespace {

ChannelDisplay channel(float max, float min, std::int32_t unitKind = kUnitCount, float factor = 1.0f) {
    ChannelDisplay c;
    c.displayMax = max;
    c.displayMin = min;
    c.unitKind = unitKind;
    c.factor = factor;
    return c;
}

// Each command gives the channel what the range rule gives its range, unit and factor.
TEST(ChannelRange, TheCommandsApplyTheRangeRulesToTheChannel) {
    ChannelDisplay c = channel(1024.0f, -1024.0f);
    zoomChannelIn(c);
    EXPECT_EQ(c.displayMax, 512.0f);
    EXPECT_EQ(c.displayMin, -512.0f);
    zoomChannelOut(c);
    // The second call is needed to pass the starting range: 512 grows to 1024, then to 2048.
    zoomChannelOut(c);
    EXPECT_EQ(c.displayMax, 2048.0f);
    EXPECT_EQ(c.displayMin, -2048.0f);

    ChannelDisplay gal = channel(2.0f, -2.0f, kUnitGal, 500.0f);
    centreChannel(gal, 500);  // 1 gal
    // The mean is 500 / 500 = 1 gal, which moves the unchanged span of 4 to 3 and -1.
    const DisplayRange expected = centreOnMean({2.0f, -2.0f}, kUnitGal, 500.0f, 500);
    EXPECT_EQ(gal.displayMax, expected.max);
    EXPECT_EQ(gal.displayMin, expected.min);
    EXPECT_EQ(gal.unitKind, kUnitGal);
    EXPECT_EQ(gal.factor, 500.0f);
}

TEST(ChannelRange, AutomaticCentringChangesOnlyAnAsymmetricRange) {
    ChannelDisplay symmetric = channel(2048.0f, -2048.0f);
    EXPECT_FALSE(autoCentreChannel(symmetric));
    EXPECT_EQ(symmetric.displayMax, 2048.0f);
    ChannelDisplay asymmetric = channel(2148.0f, -1948.0f);
    EXPECT_TRUE(autoCentreChannel(asymmetric));
    // The old limits are dropped, not shifted: a count channel gets plus and minus 1024.
    EXPECT_EQ(asymmetric.displayMax, 1024.0f);
    EXPECT_EQ(asymmetric.displayMin, -1024.0f);
}

}  // namespace
}  // namespace monitor

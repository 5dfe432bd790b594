/*
 * Checks the texts drawn around the sweep and the boxes that hold them. Time texts depend on the
 * process time zone, so those tests run in a fixture that sets it and restores it afterwards; the
 * remaining tests need no zone. Channel tips combine a channel's range and unit with the block
 * values and time held in its row.
 */
#include "monitor/core/display/sweep_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace monitor {
namespace {

// Local time is UTC+8 without daylight saving for the texts below.
class SweepLabels : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The text is copied before setenv runs, since the pointer from getenv may not survive a
        // change to the variable.
        if (tz != nullptr) oldTz_ = tz;
        hadTz_ = tz != nullptr;
        // The sign in a POSIX zone counts westward, so CST-8 lies eight hours east of UTC. tzset
        // makes the C library take up the change.
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", oldTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string oldTz_;
    // Tells a TZ that was unset from one set to an empty text, which must be restored differently.
    bool hadTz_ = false;
};

constexpr std::int32_t kJan2At030405 = 1704135845;  // 2024-01-02 03:04:05 in UTC+8

TEST_F(SweepLabels, ToolbarTimeDoesNotPadTheSeconds) {
    EXPECT_EQ(toolbarTimeText(kJan2At030405, 0.25f), "2024-01-02 03:04:5.250");
    EXPECT_EQ(toolbarTimeText(kJan2At030405 + 10, 0.5f), "2024-01-02 03:04:15.500");
    // A fraction that is not one (a block from a group without a rate) counts as 0.
    EXPECT_EQ(toolbarTimeText(kJan2At030405, 1.0f / 0.0f), "2024-01-02 03:04:5.000");
}

TEST_F(SweepLabels, ChannelTipsForCountsAndOtherUnits) {
    ChannelDisplay g;
    SweepRow row;
    g.displayName = "台站-垂直向";
    // Count limits lose their fraction toward zero, giving 1024 and -1024.
    g.displayMax = 1024.7f;
    g.displayMin = -1024.7f;
    row.blockMax = 500;
    row.blockMin = -250;
    row.blockMean = 12;
    row.newestTime = kJan2At030405;
    row.newestFraction = 0.125f;
    g.unitKind = 0;
    EXPECT_EQ(channelTipText(g, row),
              "台站-垂直向\nRange(count): [1024] [-1024]\nCurrent Data(count): 500 -250 12\n"
              "Time=2024-01-02,03:04:05.125");
    g.unitKind = 3;
    // Block values are divided by the factor: 500, -250 and 12 counts become 1, -0.5 and 0.024
    // gal.
    g.factor = 500.0f;
    g.displayMax = 2.5f;
    g.displayMin = -0.125f;
    EXPECT_EQ(channelTipText(g, row),
              "台站-垂直向\nRange(gal): [2.5] [-0.125]\nCurrent Data(gal): 1 -0.5 0.024\n"
              "Time=2024-01-02,03:04:05.125");
    g.unitKind = 9;       // read as counts
    // The lower limit is still -0.125 from the step above, which as a count prints as 0.
    g.displayMax = 3e9f;  // saturates instead of overflowing
    EXPECT_NE(channelTipText(g, row).find("\nRange(count): [2147483647] [0]\n"), std::string::npos);
}

TEST(SweepLabelTexts, LabelBoxesAreMeasuredInGbkBytes) {
    // The box is one character wider than the text: five bytes plus one.
    EXPECT_EQ(labelBoxWidth("30Sec", 7), 6 * 7);
    EXPECT_EQ(labelBoxWidth("线性", 7), 5 * 7);  // two characters of two bytes each
    // Row 1 of 3 on a plot of 300 pixels from y = 10: its top is 110.
    const PixelRect plot{91, 10, 1091, 310};
    // This box is twice the text's width and ends at the plot's right edge: six ASCII bytes plus
    // two characters of two bytes make 10. It starts one pixel below the row's top.
    EXPECT_EQ(stateLabelPlace(plot, 3, 1, "50sps 线性", 7, 16),
              (PixelRect{1091 - 2 * 10 * 7, 111, 1091, 127}));
    EXPECT_EQ(stateLabelPlace(plot, 3, 0, "", 7, 16), (PixelRect{1091, 11, 1091, 27}));
}

TEST(SweepLabelTexts, StateLabelsAxisAndAmplitudes) {
    struct Case {
        int status, rate, phase;
        // The rate brings its own trailing space and is left out for 0 and 501. Another space
        // follows the phase even when phase or status is blank, hence the double space after 1sps.
        const char* label;
    } cases[] = {
        {4, 100, 1, "100sps 线性相位 强震标定"},
        {2, 500, 2, "500sps 最小相位 正弦波标定"},
        {6, 1, 0, "1sps  伪随机码标定"},
        {0, 200, 3, "200sps  "},
        {0, 501, 1, "线性相位 "},
        {4, 0, 0, " 强震标定"},
    };
    for (const Case& c : cases) EXPECT_EQ(channelStateLabel(c.status, c.rate, c.phase), c.label);

    EXPECT_EQ(axisStartLabel(), "0");
    EXPECT_EQ(axisEndLabel(30), "30Sec");
    EXPECT_EQ(axisTickLabel(27), "27");
    // Counts are cut to whole numbers and an unknown kind reads as count; other units keep three
    // significant digits.
    EXPECT_EQ(amplitudeLabel(1024.9f, 0), "1024 count");
    EXPECT_EQ(amplitudeLabel(-1024.9f, 7), "-1024 count");
    EXPECT_EQ(amplitudeLabel(0.128f, 1), "0.128 mV");
    EXPECT_EQ(amplitudeLabel(12345.0f, 3), "1.23E+04 gal");
}

}  // namespace
}  // namespace monitor

/*
 * Checks the pure rules behind a status panel: which field and label ids belong to a code or
 * channel, how values become text, and how storage figures become a pie. storageUsage yields a
 * fraction that pieSpanSixteenths turns into an angle, and pieGeometry places the circle and its
 * legend independently of that fraction.
 */
#include "monitor/core/display/status_panel_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace monitor {
namespace {

TEST(StatusPanelRules, LevelFieldsAndTexts) {
    struct Case {
        int code;
        std::int32_t value;
        int kind;
        int field;
        // Kind 1 multiplies by 0.0025 and kind 2 by 0.002, both printed with three significant
        // digits: 1234 * 0.002 = 2.468 gives 2.47, and 500000 gives 1E+03. Another kind gives an
        // empty text.
        const char* text;
    } cases[] = {
        {1, 2000, 1, 1277, "5"},
        {2, -2000, 1, 1278, "-5"},
        {3, 1, 1, 1279, "0.0025"},
        {-1, 1234, 2, 1280, "2.47"},
        {-2, 0, 2, 1281, "0"},
        {-3, 500000, 2, 1282, "1E+03"},
        {1, 12345678, 1, 1277, "3.09E+04"},
        {1, 12345678, 2, 1277, "2.47E+04"},
        {4, 1, 1, 0, "0.0025"},
        {0, 1, 2, 0, "0.002"},
        {1, 5, 3, 1277, ""},
    };
    for (const Case& c : cases) {
        // Positive codes 1 to 3 and negative codes -1 to -3 have separate fields; codes 0 and 4
        // have none and give 0.
        EXPECT_EQ(levelField(c.code), c.field) << c.code;
        EXPECT_EQ(levelText(c.value, c.kind), c.text) << c.value << " kind " << c.kind;
    }
    EXPECT_EQ(fixed3Text(23.456f), "23.456");
    EXPECT_EQ(fixed3Text(-0.5f), "-0.500");
}

TEST(StatusPanelRules, ChannelLabelsPairUpRows) {
    EXPECT_EQ(channelLabelIds(1).zeroOffset, 1305);
    EXPECT_EQ(channelLabelIds(1).peak, 1308);
    EXPECT_EQ(channelLabelIds(2).zeroOffset, 1306);
    EXPECT_EQ(channelLabelIds(3).peak, 1310);
    EXPECT_EQ(channelLabelIds(7).zeroOffset, 1307);  // any other channel: the third row
}

TEST(StatusPanelRules, StorageUsageIsAlwaysAFractionBetweenZeroAndOne) {
    struct Case {
        float total, free;
        // Only the fraction is limited; the texts keep the raw difference. With 100 in total and
        // -20 free, 120 / 100 is held to 1. A total of zero or less gives 0 without dividing, as
        // -6 / -5 would otherwise count as full.
        float fraction;
        const char* used;
        const char* freeText;
    } cases[] = {
        {1000.0f, 250.0f, 0.75f, "已用750.0MB", "可用250.0MB"},
        {0.0f, 0.0f, 0.0f, "已用0.0MB", "可用0.0MB"},          // no total: no 0/0
        {100.0f, 150.0f, 0.0f, "已用-50.0MB", "可用150.0MB"},  // free above total
        {-5.0f, 1.0f, 0.0f, "已用-6.0MB", "可用1.0MB"},
        {100.0f, -20.0f, 1.0f, "已用120.0MB", "可用-20.0MB"},
    };
    for (const Case& c : cases) {
        const StorageUsage u = storageUsage(c.total, c.free);
        EXPECT_FLOAT_EQ(u.fraction, c.fraction) << c.total << "/" << c.free;
        EXPECT_EQ(u.usedText, c.used);
        EXPECT_EQ(u.freeText, c.freeText);
    }
    // Angles are in sixteenths of a degree, so a full circle is 5760.
    EXPECT_EQ(pieSpanSixteenths(0.75f), 270 * 16);
    EXPECT_EQ(pieSpanSixteenths(std::nanf("")), 0);
    EXPECT_EQ(pieSpanSixteenths(2.0f), 360 * 16);
}

TEST(StatusPanelRules, PieGeometryFromTheWindow) {
    struct Case {
        int right, bottom, h, w;
        // With h = 16 the legend takes the lowest 40 pixels, its rows starting 40 and 16 above the
        // bottom. A height of 150 leaves a diameter of 110, centred at (200 - 110) / 2 = 45.
        PieGeometry g;
    } cases[] = {
        // Wider than tall: the height left above the legend sets the diameter.
        {200, 150, 16, 7, {true, 45, 0, 155, 110, 7, 2, 11, 110, 134}},
        // Narrower than tall: the width sets it; the legend stays at the bottom.
        {80, 300, 16, 7, {true, 0, 0, 80, 80, 7, 2, 11, 260, 284}},
        // Too short for a circle: only the legend.
        {200, 30, 16, 7, {false, 0, 0, 0, 0, 7, 2, 11, -10, 14}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pieGeometry(0, 0, c.right, c.bottom, c.h, c.w), c.g) << c.right << "x" << c.bottom;
    }
}

}  // namespace
}  // namespace monitor

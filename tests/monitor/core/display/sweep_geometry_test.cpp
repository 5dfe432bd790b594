#include "monitor/core/display/sweep_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace monitor {
namespace {

TEST(SweepGeometry, PlotAndButtonColumnFromTheClientRectangle) {
    const PixelRect client{0, 0, 1200, 700};
    EXPECT_EQ(plotRectFromClient(client, 7, 16), (PixelRect{91, 0, 1200, 668}));
    EXPECT_EQ(buttonColumnFromClient(client, 7, 16), (PixelRect{0, 0, 91, 668}));
}

TEST(SweepGeometry, RowsSplitThePlotWithoutOverlap) {
    const PixelRect plot{91, 0, 1091, 301};  // H = 301
    struct Case {
        int rows, r;
        RowBand band;
    } cases[] = {
        {3, 0, {0, 100, 50}},  {3, 1, {100, 200, 150}}, {3, 2, {200, 301, 250}},
        {1, 0, {0, 301, 150}}, {0, 0, {0, 301, 150}},  // no rows counts as one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowBand(plot, c.rows, c.r), c.band) << c.rows << " rows, row " << c.r;
    }
    EXPECT_EQ(rowHeight(plot, 3), 100);
    EXPECT_EQ(rowHeight(PixelRect{0, 0, 10, 2}, 3), 1);  // never 0
}

TEST(SweepGeometry, ChannelButtonsSitInTheMiddleOfTheirRows) {
    const PixelRect column{0, 0, 91, 600};
    const PixelRect plot{91, 0, 1000, 600};
    EXPECT_EQ(channelButtonPlace(column, plot, 3, 0), (ButtonPlace{0, 80, 91, 40}));
    EXPECT_EQ(channelButtonPlace(column, plot, 3, 2), (ButtonPlace{0, 480, 91, 40}));
    // Rows lower than 40 pixels give lower buttons.
    EXPECT_EQ(channelButtonPlace(column, PixelRect{91, 0, 1000, 60}, 3, 1), (ButtonPlace{0, 20, 91, 20}));
}

TEST(SweepGeometry, AxisAndBandTickRules) {
    struct Case {
        int seconds, width;
        TickRule axis, band;
    } cases[] = {
        // f = 3, n = 10: remainders of 9, 10, 11 are 3, 0, 8 -> k = 10, ticks every 3 s.
        {30, 1000, {3, 10, 10, 3}, {3, 10, 10, 3}},
        // f = 1: no axis ticks; the band draws a line every second.
        {30, 2000, {1, 30, 0, 0}, {1, 30, 30, 1}},
        // f = 0 counts as 1.
        {30, 3601, {1, 30, 0, 0}, {1, 30, 30, 1}},
        // f = 36 but n = 0: nothing on the axis, the band's k is 1 (no line).
        {30, 100, {36, 0, 0, 0}, {36, 0, 1, 30}},
        // f = 8, n = 1 < 3: no axis ticks; the band's k = n = 1.
        {10, 150, {8, 1, 0, 0}, {8, 1, 1, 10}},
        // f = 3, n = 3: remainders of 2, 3, 4 are 0, 1, 2 -> k = 2.
        {10, 400, {3, 3, 2, 5}, {3, 3, 2, 5}},
        // f = 4, n = 5: remainders of 4, 5, 6 are 0, 0, 2: the tie takes the larger, k = 5.
        {20, 600, {4, 5, 5, 4}, {4, 5, 5, 4}},
        // Degenerate widths and sweeps give nothing.
        {30, 0, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {30, -5, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {0, 1000, {1, 0, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axisTickRule(c.seconds, c.width), c.axis) << "S=" << c.seconds << " W=" << c.width;
        EXPECT_EQ(bandTickRule(c.seconds, c.width), c.band) << "S=" << c.seconds << " W=" << c.width;
    }
}

TEST(SweepGeometry, TickPositionsAcrossThePlot) {
    const PixelRect plot{100, 0, 1100, 500};
    const std::vector<int> xs = tickXs(plot, 30, axisTickRule(30, 1000));
    ASSERT_EQ(xs.size(), 9u);  // 3, 6, ... 27 s
    EXPECT_EQ(xs.front(), 200);
    EXPECT_EQ(xs.back(), 1000);
    EXPECT_TRUE(tickXs(plot, 30, axisTickRule(30, 2000)).empty());
    EXPECT_EQ(tickXs(PixelRect{0, 0, 2000, 10}, 30, bandTickRule(30, 2000)).size(), 29u);
}

TEST(SweepGeometry, AxisTickLabelsNeverRunIntoEachOtherOrTheEndLabel) {
    struct Case {
        const char* name;
        std::vector<int> xs;
        std::vector<int> widths;
        int startRight;
        int endLeft;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"room for every label", {100, 200, 300}, {20, 20, 20}, 20, 400, {true, true, true}},
        // "28" at 560 would end at 580, 2 pixels before "30Sec": it is left out.
        {"the last tick label touches the end label", {520, 560}, {20, 20}, 20, 582, {true, false}},
        {"labels closer than their width: every other one",
         {100, 115, 130, 145},
         {20, 20, 20, 20},
         20,
         400,
         {true, false, true, false}},
        {"a tick label over the start label", {22, 100}, {20, 20}, 20, 400, {false, true}},
        {"exactly the gap apart", {100, 124}, {20, 20}, 20, 400, {true, true}},
        {"no ticks", {}, {}, 20, 400, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(axisTickLabelsShown(c.xs, c.widths, c.startRight, c.endLeft, 4), c.shown);
    }
}

TEST(SweepGeometry, BandCoversTheNextTwoBlocksAndStopsAtTheRightEdge) {
    const PixelRect plot{100, 0, 1100, 500};  // W = 1000
    struct Case {
        int position, blocks;
        BandSpan span;
    } cases[] = {
        {0, 150, {100, 118}},      // 100 + 1000·2 div 150 + 5
        {1, 150, {108, 125}},      // + 2 when not the first block
        {149, 150, {1095, 1101}},  // right + 1 at most
        {0, 0, {0, -1}},           // no blocks per sweep: nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clearBand(plot, c.position, c.blocks), c.span) << c.position << "/" << c.blocks;
    }
    EXPECT_TRUE(clearBand(PixelRect{100, 0, 100, 500}, 3, 150).empty());
    EXPECT_TRUE(clearBand(PixelRect{100, 0, 50, 500}, 3, 150).empty());
}

}  // namespace
}  // namespace monitor

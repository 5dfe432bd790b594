/*
 * Checks which channel list a set of sweep rows belongs to, what a restart of the sweeps clears,
 * and how displayed channels are counted. The tests mark a row by writing to it, then ask for the
 * row again: a kept mark means the same row, a zero means a fresh one.
 */
#include "monitor/core/display/sweep_rows.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

// Each channelIndex equals its place in the list, so two lists of equal length differ only in
// identity.
ChannelDisplayList channels(int count) {
    ChannelDisplayList list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) list[static_cast<std::size_t>(i)].channelIndex = i;
    return list;
}

TEST(SweepRows, ARowBelongsToTheVeryChannelItWasMadeFor) {
    SweepRows rows;
    ChannelDisplayList list = channels(2);
    rows.of(&list, 1).sweep.pointCount = 7;
    rows.anchor() = {true, 5};
    EXPECT_EQ(rows.of(&list, 1).sweep.pointCount, 7);  // the same channels: the same rows
    ASSERT_NE(rows.find(1), nullptr);
    EXPECT_EQ(rows.find(2), nullptr);
    EXPECT_EQ(rows.find(&list, 2), nullptr);

    // Rebuilt channels at the same places (and even the same addresses) get fresh rows.
    list = channels(2);
    EXPECT_EQ(rows.of(&list, 1).sweep.pointCount, 0);
    rows.of(&list, 0).sweep.pointCount = 3;
    ChannelDisplayList more = channels(3);
    EXPECT_EQ(rows.of(&more, 0).sweep.pointCount, 0);
    // Only row 0 was requested through of() for this list, yet row 2 is found: rows are made for
    // the whole list at once.
    ASSERT_NE(rows.find(&more, 2), nullptr);
    EXPECT_EQ(rows.find(nullptr, 0), nullptr);  // no channels: no rows
}

TEST(SweepRows, RestartingTheSweepsKeepsTheRowsAndClearsTheAnchor) {
    SweepRows rows;
    ChannelDisplayList list = channels(3);
    SweepRow& row = rows.of(&list, 2);
    row.sweep.pointCount = 40;
    row.sweep.placed = true;
    row.blockMean = 9;
    rows.anchor() = {true, 123};
    // Rows are fetched again after the restart rather than read through the earlier reference.
    rows.restartSweeps(&list);
    EXPECT_EQ(rows.of(&list, 2).sweep.pointCount, 0);
    EXPECT_FALSE(rows.of(&list, 2).sweep.placed);
    EXPECT_EQ(rows.of(&list, 2).blockMean, 9);  // the newest block's statistics stay
    EXPECT_FALSE(rows.anchor().set);
}

TEST(SweepRows, DisplayedChannelsCount) {
    ChannelDisplayList list = channels(3);
    EXPECT_EQ(displayedChannelCount(list), 3);
    list[1].displayed = 0;
    EXPECT_EQ(displayedChannelCount(list), 2);
    EXPECT_EQ(displayedChannelCount({}), 0);
}

}  // namespace
}  // namespace monitor

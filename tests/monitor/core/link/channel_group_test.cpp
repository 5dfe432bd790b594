/*
 * Builds channel group lists from a site record and checks the group made for each format entry in
 * use, the sizes of its rings and how a group is found again. A build comes first in each test,
 * since the lookups and both store calls work on the list it fills. Sample blocks then go into a
 * group's own sample ring, while reply frames go to the one reply ring, held by the first group.
 */
#include "monitor/core/link/channel_group.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/site_records.h"

namespace monitor {
namespace {

ChannelFormat format(std::int32_t chn, std::int32_t samp, std::int32_t dataCnt) {
    return testsupport::formatEntry(chn, samp, 2, dataCnt);
}

TEST(ChannelGroups, EntriesZeroAndTwoGiveTwoGroupsWithReplyRingOnTheFirst) {
    const SiteLinkRecord site = testsupport::siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, groups), 1);
    ASSERT_EQ(groups.size(), 2u);

    const ChannelGroup& g0 = *groups[0];
    EXPECT_EQ(g0.channelIndex, 0);
    EXPECT_EQ(g0.blocksPerSecond, 5);
    EXPECT_EQ(g0.sampleRing.nodeCount(), 300u);
    EXPECT_EQ(g0.sampleRing.valuesPerNode(), 500);
    ASSERT_TRUE(g0.replyRing.allocated());
    EXPECT_EQ(g0.replyRing.nodeCount(), 120u);
    // The ring counts in 4-byte values, so 500 values give a node room for a 2000-byte frame.
    EXPECT_EQ(g0.replyRing.valuesPerNode() * 4, 2000);

    const ChannelGroup& g2 = *groups[1];
    EXPECT_EQ(g2.channelIndex, 2);
    EXPECT_EQ(g2.blocksPerSecond, 17);
    // Sample rings hold sixty nodes for each block per second: 60 * 5 = 300 above, 60 * 17 = 1020
    // here.
    EXPECT_EQ(g2.sampleRing.nodeCount(), 60u * 17u);
    EXPECT_FALSE(g2.replyRing.allocated());

    for (const auto& g : groups) EXPECT_EQ(g->sampleRate.load(), 0);

    // Lookup goes by channelIndex, not by place in the list: index 2 is found at groups[1],
    // because the unused entry 1 leaves no gap.
    EXPECT_EQ(FindChannelGroup(groups, 0), groups[0].get());
    EXPECT_EQ(FindChannelGroup(groups, 1), nullptr);  // data of channel 2 is dropped
    EXPECT_EQ(FindChannelGroup(groups, 2), groups[1].get());
    EXPECT_EQ(ReplyRingOf(groups), &groups[0]->replyRing);
    EXPECT_EQ(SampleRingOf(groups, 2), &groups[1]->sampleRing);
    EXPECT_EQ(SampleRingOf(groups, 1), nullptr);

    FreeChannelGroups(groups);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(ReplyRingOf(groups), nullptr);
}

TEST(ChannelGroups, NoSiteKeepsTheGroupsAndNoEntryGivesNoReplyRing) {
    const SiteLinkRecord site = testsupport::siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, groups), 1);
    // A null site returns 0 before the existing groups are touched, unlike the failed build in the
    // next test, which empties the list.
    EXPECT_EQ(BuildChannelGroups(nullptr, groups), 0);
    EXPECT_EQ(groups.size(), 2u);

    SiteLinkRecord empty = site;
    empty.formats[0] = ChannelFormat{};
    empty.formats[2] = ChannelFormat{};
    // A site with no entry in use still builds successfully, and the two earlier groups are
    // replaced by none.
    ASSERT_EQ(BuildChannelGroups(&empty, groups), 1);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(ReplyRingOf(groups), nullptr);
    const std::vector<std::uint8_t> frame{0x00, 0xC0, 0x02, 0x00, 0x12, 0x34};
    EXPECT_FALSE(StoreReplyFrame(groups, frame));  // nowhere to go: dropped
}

TEST(ChannelGroups, FailedBuildFreesEverything) {
    // An entry whose ring cannot be sized (more than 500 blocks per second) fails the build
    // after the first group was made; nothing of it may stay behind.
    SiteLinkRecord site = testsupport::siteWithEntries0And2();
    // 100000 samples a second at 1 per block would need 100000 blocks per second.
    site.formats[2] = format(3, 100000, 1);
    const SiteLinkRecord good = testsupport::siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&good, groups), 1);
    EXPECT_EQ(BuildChannelGroups(&site, groups), 0);
    EXPECT_TRUE(groups.empty());

    site.formats[2] = format(3, 100, 20);
    // With 0 here the build works the value out itself: 100 / 20 = 5.
    site.formats[2].blocks_per_second = 0;  // not filled in by whoever made the record
    ASSERT_EQ(BuildChannelGroups(&site, groups), 1);
    EXPECT_EQ(groups[1]->blocksPerSecond, 5);
}

TEST(ChannelGroups, StoreSamplesAndReplies) {
    const SiteLinkRecord site = testsupport::siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, groups), 1);
    ChannelGroup& g = *groups[0];

    std::vector<std::int32_t> samples(100);
    std::iota(samples.begin(), samples.end(), 0);
    ASSERT_EQ(StoreChannelSamples(g, {0x55DF, 1000, 0, 100, 100, 30}, 0, 2, samples), BlockDrop::None);
    EXPECT_EQ(g.sampleRate.load(), 100);
    EXPECT_EQ(SampleRateOf(groups, 0), 100);
    EXPECT_EQ(SampleRateOf(groups, 2), 0);  // no block yet
    EXPECT_EQ(SampleRateOf(groups, 1), 0);  // no group
    std::vector<int> counts;
    BlockRingCursor reader;
    BlockRingNode node;
    while (g.sampleRing.read(reader, node)) counts.push_back(node.count);
    // The 100 samples are split into nodes of at most 30, the last taking the remaining 10.
    EXPECT_EQ(counts, (std::vector<int>{30, 30, 30, 10}));

    // A dropped block leaves the ring and the rate alone.
    EXPECT_EQ(StoreChannelSamples(g, {0x55DF, 1001, 200, 200, 10, 30}, 0, 2, samples),
              BlockDrop::OffsetBeyondRate);
    // The refused header holds no 100, so an unchanged rate shows that nothing was taken from it.
    EXPECT_EQ(g.sampleRate.load(), 100);
    EXPECT_EQ(g.sampleRing.published(), 4u);

    // A reply of the largest length a frame can carry (1996) fits; one byte more does not.
    std::vector<std::uint8_t> frame(4 + 1996, 0x5A);
    EXPECT_TRUE(StoreReplyFrame(groups, frame));
    frame.push_back(0);
    // 2001 bytes exceed the 2000-byte node, and the refused frame leaves published() at 1.
    EXPECT_FALSE(StoreReplyFrame(groups, frame));
    EXPECT_EQ(g.replyRing.published(), 1u);
}

}  // namespace
}  // namespace monitor

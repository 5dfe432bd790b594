#include "monitor/core/link/channel_group.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "support/site_records.h"
#include "support/temp_folder.h"

namespace monitor {
namespace {

ChannelFormat format(std::int32_t chn, std::int32_t samp, std::int32_t dataCnt) {
    return testsupport::formatEntry(chn, samp, 2, dataCnt);
}

SiteLinkRecord siteWithEntries0And2() {
    return testsupport::withFormats(testsupport::clientSiteRecord("北京台站", "", 0, "", ""),
                                    {format(1, 100, 20),     // 5 blocks per second
                                     format(3, 500, 30),     // 17 blocks per second
                                     format(6, 100, 100)});  // beyond the first three: no group
}

std::vector<ChannelNameEntry> names() {
    return {{"垂直向", kUnitGal, 2.5f},
            {"东西向", kUnitCount, 1.0f},
            {"北南向超长的通道名称", kUnitMillivolt, 8.0f}};
}

TEST(ChannelGroups, EntriesZeroAndTwoGiveTwoGroupsWithReplyRingOnTheFirst) {
    const SiteLinkRecord site = siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, names(), groups), 1);
    ASSERT_EQ(groups.size(), 2u);

    const ChannelGroup& g0 = *groups[0];
    EXPECT_EQ(g0.channelIndex, 0);
    EXPECT_EQ(g0.siteName, "北京台站");
    EXPECT_EQ(g0.indexText, "1");
    EXPECT_EQ(g0.displayName, "北京台站-垂直向");
    EXPECT_EQ(g0.blocksPerSecond, 5);
    EXPECT_EQ(g0.sampleRing.nodeCount(), 300u);
    EXPECT_EQ(g0.sampleRing.valuesPerNode(), 500);
    EXPECT_EQ(g0.unitKind, kUnitGal);
    EXPECT_FLOAT_EQ(g0.factor, 2.5f);
    ASSERT_TRUE(g0.replyRing.allocated());
    EXPECT_EQ(g0.replyRing.nodeCount(), 120u);
    EXPECT_EQ(g0.replyRing.valuesPerNode() * 4, 2000);

    const ChannelGroup& g2 = *groups[1];
    EXPECT_EQ(g2.channelIndex, 2);
    EXPECT_EQ(g2.indexText, "3");
    // The whole channel name is kept: no fixed field to overflow or cut.
    EXPECT_EQ(g2.displayName, "北京台站-北南向超长的通道名称");
    EXPECT_EQ(g2.blocksPerSecond, 17);
    EXPECT_EQ(g2.sampleRing.nodeCount(), 60u * 17u);
    EXPECT_EQ(g2.unitKind, kUnitMillivolt);
    EXPECT_FALSE(g2.replyRing.allocated());

    for (const auto& g : groups) {
        EXPECT_EQ(g->displayed, 1);
        EXPECT_EQ(g->rowFlag, 1);
        EXPECT_FLOAT_EQ(g->displayMax, 1024.0f);
        EXPECT_FLOAT_EQ(g->displayMin, -1024.0f);
        EXPECT_EQ(g->sampleRate.load(), 0);
    }

    EXPECT_EQ(FindChannelGroup(groups, 0), groups[0].get());
    EXPECT_EQ(FindChannelGroup(groups, 1), nullptr);  // data of channel 2 is dropped
    EXPECT_EQ(FindChannelGroup(groups, 2), groups[1].get());
    EXPECT_EQ(ReplyRingOf(groups), &groups[0]->replyRing);

    FreeChannelGroups(groups);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(ReplyRingOf(groups), nullptr);
}

TEST(ChannelGroups, MissingNamesTakeDefaults) {
    const SiteLinkRecord site = siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, std::vector<ChannelNameEntry>{}, groups), 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->displayName, "北京台站-CH1");
    EXPECT_EQ(groups[1]->displayName, "北京台站-CH3");
    EXPECT_EQ(groups[1]->unitKind, kUnitCount);
}

TEST(ChannelGroups, NamesComeFromTheChannelFile) {
    const testsupport::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    std::filesystem::create_directories(folder / "cfg");
    {
        std::ofstream out(folder / "cfg" / "channel.cfg", std::ios::binary);
        out << "UD 3 2.5\r\nEW 3 2.5\r\nNS 1 1.0\r\n";
    }
    const SiteLinkRecord site = siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, folder, groups), 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->displayName, "北京台站-UD");
    EXPECT_EQ(groups[0]->unitKind, kUnitGal);
    EXPECT_EQ(groups[1]->displayName, "北京台站-NS");
    EXPECT_EQ(groups[1]->unitKind, kUnitMillivolt);
}

TEST(ChannelGroups, NoSiteKeepsTheGroupsAndNoEntryGivesNoReplyRing) {
    const SiteLinkRecord site = siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, names(), groups), 1);
    EXPECT_EQ(BuildChannelGroups(nullptr, names(), groups), 0);
    EXPECT_EQ(groups.size(), 2u);

    SiteLinkRecord empty = site;
    empty.formats[0] = ChannelFormat{};
    empty.formats[2] = ChannelFormat{};
    ASSERT_EQ(BuildChannelGroups(&empty, names(), groups), 1);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(ReplyRingOf(groups), nullptr);
    const std::vector<std::uint8_t> frame{0x00, 0xC0, 0x02, 0x00, 0x12, 0x34};
    EXPECT_FALSE(StoreReplyFrame(groups, frame));  // nowhere to go: dropped
}

TEST(ChannelGroups, FailedBuildFreesEverything) {
    // An entry whose ring cannot be sized (more than 500 blocks per second) fails the build
    // after the first group was made; nothing of it may stay behind.
    SiteLinkRecord site = siteWithEntries0And2();
    site.formats[2] = format(3, 100000, 1);
    const SiteLinkRecord good = siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&good, names(), groups), 1);
    EXPECT_EQ(BuildChannelGroups(&site, names(), groups), 0);
    EXPECT_TRUE(groups.empty());

    site.formats[2] = format(3, 100, 20);
    site.formats[2].blocks_per_second = 0;  // not filled in by whoever made the record
    ASSERT_EQ(BuildChannelGroups(&site, names(), groups), 1);
    EXPECT_EQ(groups[1]->blocksPerSecond, 5);
}

TEST(ChannelGroups, StoreSamplesAndReplies) {
    const SiteLinkRecord site = siteWithEntries0And2();
    ChannelGroupList groups;
    ASSERT_EQ(BuildChannelGroups(&site, names(), groups), 1);
    ChannelGroup& g = *groups[0];

    std::vector<std::int32_t> samples(100);
    std::iota(samples.begin(), samples.end(), 0);
    ASSERT_EQ(StoreChannelSamples(g, {0x55DF, 1000, 0, 100, 100, 30}, 0, 2, samples), BlockDrop::None);
    EXPECT_EQ(g.sampleRate.load(), 100);
    std::vector<int> counts;
    BlockRingCursor reader;
    BlockRingNode node;
    while (g.sampleRing.read(reader, node)) counts.push_back(node.count);
    EXPECT_EQ(counts, (std::vector<int>{30, 30, 30, 10}));

    // A dropped block leaves the ring and the rate alone.
    EXPECT_EQ(StoreChannelSamples(g, {0x55DF, 1001, 200, 200, 10, 30}, 0, 2, samples),
              BlockDrop::OffsetBeyondRate);
    EXPECT_EQ(g.sampleRate.load(), 100);
    EXPECT_EQ(g.sampleRing.published(), 4u);

    // A reply of the largest length a frame can carry (1996) fits; one byte more does not.
    std::vector<std::uint8_t> frame(4 + 1996, 0x5A);
    EXPECT_TRUE(StoreReplyFrame(groups, frame));
    frame.push_back(0);
    EXPECT_FALSE(StoreReplyFrame(groups, frame));
    EXPECT_EQ(g.replyRing.published(), 1u);
}

}  // namespace
}  // namespace monitor

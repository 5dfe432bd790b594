/*
 * Builds channel lists from a site record that has only entries 0 and 2, and checks what the
 * channels carry. The names come either from a list in memory or from cfg/channel.cfg in a
 * temporary folder. In both cases a name goes to the entry with its own index, so the second
 * channel in the result takes the third name.
 */
#include "monitor/core/config/channel_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "support/site_records.h"
#include "support/temp_folder.h"

namespace monitor {
namespace {

// The middle name belongs to entry 1, which the site lacks, so it must not show up. A lookup by
// position in the result would wrongly give it to the second channel.
std::vector<ChannelNameEntry> names() {
    return {{"垂直向", kUnitGal, 2.5f},
            {"东西向", kUnitCount, 1.0f},
            {"北南向超长的通道名称", kUnitMillivolt, 8.0f}};
}

TEST(ChannelDisplays, EntriesZeroAndTwoGiveTwoChannelsNamedFromTheirEntries) {
    const ChannelDisplayList channels = BuildChannelDisplays(testsupport::siteWithEntries0And2(), names());
    ASSERT_EQ(channels.size(), 2u);

    const ChannelDisplay& c0 = channels[0];
    EXPECT_EQ(c0.channelIndex, 0);
    EXPECT_EQ(c0.siteName, "北京台站");
    EXPECT_EQ(c0.indexText, "1");
    EXPECT_EQ(c0.displayName, "北京台站-垂直向");
    EXPECT_EQ(c0.blocksPerSecond, 5);
    EXPECT_EQ(c0.unitKind, kUnitGal);
    EXPECT_FLOAT_EQ(c0.factor, 2.5f);

    const ChannelDisplay& c2 = channels[1];
    EXPECT_EQ(c2.channelIndex, 2);
    EXPECT_EQ(c2.indexText, "3");
    // The whole channel name is kept: no fixed field to overflow or cut.
    EXPECT_EQ(c2.displayName, "北京台站-北南向超长的通道名称");
    EXPECT_EQ(c2.blocksPerSecond, 17);
    EXPECT_EQ(c2.unitKind, kUnitMillivolt);

    for (const ChannelDisplay& c : channels) {
        EXPECT_EQ(c.displayed, 1);
        EXPECT_EQ(c.rowFlag, 1);
        EXPECT_FLOAT_EQ(c.displayMax, 1024.0f);
        EXPECT_FLOAT_EQ(c.displayMin, -1024.0f);
    }
    // Every channel made is told apart from every other, also from those of a rebuild.
    const ChannelDisplayList again = BuildChannelDisplays(testsupport::siteWithEntries0And2(), names());
    // A set drops duplicates, so four members mean that all four serials differ, within one build
    // and between the two.
    const std::set<std::uint64_t> serials{channels[0].serial, channels[1].serial, again[0].serial,
                                          again[1].serial};
    EXPECT_EQ(serials.size(), 4u);
}

TEST(ChannelDisplays, MissingNamesTakeDefaults) {
    // The number in a default name is the entry index plus one: entry 2 becomes CH3, although it
    // is the second channel in the list.
    const ChannelDisplayList channels =
        BuildChannelDisplays(testsupport::siteWithEntries0And2(), std::vector<ChannelNameEntry>{});
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].displayName, "北京台站-CH1");
    EXPECT_EQ(channels[1].displayName, "北京台站-CH3");
    EXPECT_EQ(channels[1].unitKind, kUnitCount);
}

TEST(ChannelDisplays, NamesComeFromTheChannelFile) {
    const testsupport::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    std::filesystem::create_directories(folder / "cfg");
    {
        // The inner block closes the stream before the folder is read; otherwise the lines could
        // still sit in its buffer.
        std::ofstream out(folder / "cfg" / "channel.cfg", std::ios::binary);
        out << "UD 3 2.5\r\nEW 3 2.5\r\nNS 1 1.0\r\n";
    }
    const ChannelDisplayList channels = BuildChannelDisplays(testsupport::siteWithEntries0And2(), folder);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].displayName, "北京台站-UD");
    EXPECT_EQ(channels[0].unitKind, kUnitGal);
    EXPECT_EQ(channels[1].displayName, "北京台站-NS");
    EXPECT_EQ(channels[1].unitKind, kUnitMillivolt);
}

TEST(ChannelDisplays, BlocksPerSecondAreComputedWhenTheRecordLacksThem) {
    SiteLinkRecord site = testsupport::siteWithEntries0And2();
    site.formats[2].blocks_per_second = 0;  // not filled in by whoever made the record
    EXPECT_EQ(BuildChannelDisplays(site, names())[1].blocksPerSecond, 17);
    EXPECT_EQ(entryBlocksPerSecond(site.formats[2]), 17);
    // With both entries reset to a default ChannelFormat the site has no usable entry left, which
    // gives an empty list.
    SiteLinkRecord none = site;
    none.formats[0] = ChannelFormat{};
    none.formats[2] = ChannelFormat{};
    EXPECT_TRUE(BuildChannelDisplays(none, names()).empty());
}

}  // namespace
}  // namespace monitor

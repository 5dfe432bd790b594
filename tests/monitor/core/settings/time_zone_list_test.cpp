// The zone list file: lines, offsets, line ends, malformed lines, the shipped file.
#include "monitor/core/settings/time_zone_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/text/gbk_codec.h"
#include "support/temp_folder.h"

namespace {

using monitor::TimeZoneEntry;

// Zone offsets carry the opposite sign to the GMT text: GMT+8 is held as -8 and GMT-5 as 5.
TEST(TimeZoneList, LinesGiveNameShownTextAndNegatedOffset) {
    // The sample mixes CRLF, LF and a last line without any end. The blank line and the four
    // malformed ones must vanish without stopping the read, so LAST after them is still found.
    const std::string file = text::utf8ToGbk(
        "CCT GMT+8 中国标准时间\r\n"
        "UTC GMT 协调世界时\r\n"
        "\r\n"
        "EST GMT-5 东部时间\n"
        "NOBLANK\n"
        "BAD GMTX 不是时区\n"
        "TOOLONGNAME GMT+1 名称太长\n"
        " GMT+2 没有名称\n"
        "LAST GMT+3 末行");
    const std::vector<TimeZoneEntry> zones = monitor::parseTimeZoneList(file);
    const std::vector<TimeZoneEntry> expected = {
        {"CCT", "GMT+8 中国标准时间", -8},
        {"UTC", "GMT 协调世界时", 0},
        {"EST", "GMT-5 东部时间", 5},
        {"LAST", "GMT+3 末行", -3},
    };
    EXPECT_EQ(zones, expected);
    // The result is an index into the list, not an offset: offset 0 finds UTC at index 1, and an
    // offset no zone has gives -1.
    EXPECT_EQ(monitor::zoneWithOffset(zones, 0), 1);
    EXPECT_EQ(monitor::zoneWithOffset(zones, -8), 0);
    EXPECT_EQ(monitor::zoneWithOffset(zones, 4), -1);
}

TEST(TimeZoneList, TheFrameCarriesTheNameAndTheNegatedOffset) {
    // On the wire the name fills 10 bytes, padded with zeros, and -8 follows as the little-endian
    // 16-bit F8 FF. The length 0x0E counts 10 + 2 plus the two closing bytes.
    const std::vector<std::uint8_t> frame =
        monitor::replyFrame(monitor::timeZoneSetting({"CCT", "GMT+8", -8}), 0xA075);
    EXPECT_EQ(frame,
              (std::vector<std::uint8_t>{0xBF, 0x13, 0x97, 0x74, 0x75, 0xA0, 0x0E, 0x00, 0x43, 0x43, 0x54,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x15, 0x34}));
}

TEST(TimeZoneList, AMissingFileGivesNoZonesAndTheShippedFileReads) {
    testsupport::TempFolder folder;
    EXPECT_TRUE(monitor::readTimeZoneList(folder.path()).empty());
    const std::vector<TimeZoneEntry> shipped = monitor::readTimeZoneList(PROJECT_SOURCE_DIR);
    ASSERT_EQ(shipped.size(), 25u);
    const int china = monitor::zoneWithOffset(shipped, -8);
    // A result of -1 would turn into a huge index in the cast below, so the test stops here
    // instead.
    ASSERT_GE(china, 0);
    EXPECT_EQ(shipped[static_cast<std::size_t>(china)].name, "CCT");
    EXPECT_EQ(shipped[static_cast<std::size_t>(monitor::zoneWithOffset(shipped, 0))].shown.substr(0, 4),
              "GMT ");
}

}  // namespace

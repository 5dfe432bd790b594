// The head of a "digital event" file: golden bytes both ways, the layout sums, the response
// area layouts, and heads that must be refused before they are trusted.
#include "formats/event_file_head.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/event_second_record.h"
#include "hex_bytes.h"
#include "platform/text/fixed_field.h"
#include "support/event_files.h"

namespace {

using formats::EventFileKind;
using formats_test::hexBytes;
using testsupport::recorderHead;
using testsupport::ScopedTimeZone;

constexpr std::int32_t kStart = 1709593209;  // 2024-03-05 07:00:09 in UTC+8

// Overwrites bytes in place and never grows the buffer. A failed ASSERT_LE leaves only this
// helper, not the test that called it.
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view hex) {
    const auto b = hexBytes(hex);
    ASSERT_LE(offset + b.size(), bytes.size());
    std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Little-endian, as the file stores it. The cast to unsigned comes before the shift so that
// negative values split into their two's complement bytes: -5 becomes FB FF FF FF.
void putI32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The 16-bit counterpart, also low byte first: 24 becomes 18 00 and -32 becomes E0 FF.
void putI16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int16_t v) {
    bytes[offset] = static_cast<std::uint8_t>(v);
    bytes[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

// The head of a recorder file of site "TEST" at 100 samples per second that started at
// 2024-03-05 07:00:09 in UTC+8, byte by byte.
std::vector<std::uint8_t> goldenRecorderHead() {
    // 276 header bytes, 120 for the station block and 12312 for one channel block. Fields not set
    // below are expected to be zero.
    std::vector<std::uint8_t> b(12708, 0);
    put(b, 0x000, "64 69 67 69 74 61 6C 20 65 76 65 6E 74 00 00 00");  // "digital event"
    put(b, 0x010, "50 43");                                            // "PC"
    put(b, 0x028, "54 45 53 54");                                      // site name
    put(b, 0x078, "01 00 00 00");                                      // one station block
    // 0x65E65279 is 1709593209, the value of kStart, low byte first.
    put(b, 0x100, "79 52 E6 65");                                      // start time
    // Six 16-bit values in local time, so the test that encodes this head has to fix the time
    // zone.
    put(b, 0x104, "E8 07 03 00 05 00 07 00 00 00 09 00");              // 2024-03-05 07:00:09
    put(b, 0x110, "00 00 00 00");                                      // record count while recording
    // 0x114 is 276, where the first station block begins; 0x7961 is 31073.
    put(b, 0x114 + 0, "61 79 00 00");                                  // station number 31073
    put(b, 0x114 + 4, "54 45 53 54");                                  // station code = site name
    put(b, 0x114 + 34, "20 00");                                       // 32 bits
    put(b, 0x114 + 40, "64 00 00 00");                                 // 100 samples per second
    put(b, 0x114 + 44, "01 00 00 00");                                 // one channel block
    put(b, 0x114 + 100, "01 00 02 00 01 00 00 00");                    // values F, G, H
    // 0x18C is 396, the end of the station block and the start of the first channel block.
    put(b, 0x18C + 0, "55 2D 44");                                     // "U-D"
    put(b, 0x18C + 12, "00 00 00 00");                                 // component 0
    // 0x43FA0000 is 500.0 as a 32-bit float.
    put(b, 0x18C + 16, "00 00 FA 43");                                 // factor 500.0
    return b;
}

TEST(EventFileHead, RecorderHeadIsTheGoldenBytes) {
    // Has to come before recorderHead, which fills the local date fields from the zone in force.
    // In a POSIX zone string the sign counts westward, so CST-8 is eight hours ahead of UTC.
    ScopedTimeZone tz("CST-8");
    const formats::EventFileHead head = recorderHead(100, kStart);
    EXPECT_EQ(head.header.year, 2024);
    EXPECT_EQ(head.header.hour, 7);
    EXPECT_EQ(formats::encodeEventFileHead(head), goldenRecorderHead());
    // The size constants are used for offsets elsewhere, so each encoder must produce exactly that
    // many bytes.
    EXPECT_EQ(formats::encodeEventFileHeader(head.header).size(), formats::kEventHeaderBytes);
    EXPECT_EQ(formats::encodeEventStationBlock(head.stations[0].block).size(), formats::kEventStationBytes);
    EXPECT_EQ(formats::encodeEventChannelBlock(head.stations[0].channels[0]).size(),
              formats::kEventChannelBytes);
}

TEST(EventFileHead, GoldenBytesParseToTheRecorderHead) {
    std::vector<std::uint8_t> file = goldenRecorderHead();
    // One zeroed record after the head, as the layout should say: 4 + 100 * 4 = 404 bytes.
    file.resize(file.size() + 404);  // record 0 at 0x31A4
    const formats::EventHeadResult r = formats::parseEventFileHead(file, file.size());
    // Stops here on a refusal, since the fields checked below mean nothing then.
    ASSERT_EQ(r.kind, EventFileKind::Mine) << r.detail;

    const auto& h = r.head.header;
    EXPECT_EQ(text::readFixedField(h.typeText), "digital event");
    EXPECT_EQ(text::readFixedField(h.source), "PC");
    EXPECT_EQ(text::readFixedField(h.siteName), "TEST");
    EXPECT_EQ(h.stationCount, 1);
    EXPECT_EQ(h.startTime, kStart);
    // Compared as one list so that a failure prints the whole date and time at once.
    EXPECT_EQ((std::vector<int>{h.year, h.month, h.day, h.hour, h.minute, h.second}),
              (std::vector<int>{2024, 3, 5, 7, 0, 9}));
    EXPECT_EQ(h.recordCount, 0);
    ASSERT_EQ(r.head.stations.size(), 1u);
    const auto& s = r.head.stations[0].block;
    EXPECT_EQ(s.stationNumber, 31073);
    EXPECT_EQ(text::readFixedField(s.stationCode), "TEST");
    EXPECT_EQ(s.bitsPerSample, 32);
    EXPECT_EQ(s.samplesPerSecond, 100);
    EXPECT_EQ(s.channelCount, 1);
    ASSERT_EQ(r.head.stations[0].channels.size(), 1u);
    const auto& c = r.head.stations[0].channels[0];
    EXPECT_EQ(text::readFixedField(c.componentName), "U-D");
    EXPECT_EQ(c.componentNumber, 0);
    EXPECT_EQ(c.factor, 500.0f);

    EXPECT_EQ(r.layout.headBytes, 0x31A4u);
    // 0x31A4 is 12708, the offset of the first record.
    EXPECT_EQ(r.layout.recordBytes, 404u);
    // The same structures write the same bytes.
    EXPECT_EQ(formats::encodeEventFileHead(r.head), goldenRecorderHead());
}

TEST(EventFileHead, GbkTextFieldsAreStoredAsGbkAndReadBackAsUtf8) {
    formats::EventFileHeader h;
    text::writeFixedField(h.siteName, "测试站");
    const auto bytes = formats::encodeEventFileHeader(h);
    // The site name begins at byte 40. Three characters take two bytes each in GBK, so six bytes
    // and a terminator are expected; the same text in UTF-8 would take nine.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 40, bytes.begin() + 47),
              hexBytes("B2 E2 CA D4 D5 BE 00"));
    EXPECT_EQ(text::readFixedField(formats::decodeEventFileHeader(bytes)->siteName), "测试站");
}

TEST(EventFileHead, UnreadFieldsAndAFullTextFieldSurviveARoundTrip) {
    // Every byte of a head that no reader interprets comes back as it went in, including a
    // station text I of eight bytes with no terminator and a non-zero response area.
    formats::EventFileHead head = recorderHead(500, kStart);
    auto& b = head.stations[0].block;
    // Copied with memcpy to fill all eight bytes and leave no room for a terminator.
    std::memcpy(b.textI.data(), "ABCDEFGH", 8);
    b.valueA = 1.5f;
    b.valueJ = -7;
    // From here on the values sit in parts the reader only carries along. A decoder that skipped
    // them would still parse the head but lose them on the next write.
    head.header.reserved136[5] = 0xEE;
    head.stations[0].channels[0].responseArea[100] = 0x42;
    head.stations[0].channels[0].valueK = 0xDEADBEEF;
    const auto bytes = formats::encodeEventFileHead(head);
    // The file is the head alone, which is accepted: a head needs no records after it.
    const auto back = formats::parseEventFileHead(bytes, bytes.size());
    ASSERT_EQ(back.kind, EventFileKind::Mine) << back.detail;
    EXPECT_EQ(back.head, head);
    // Reading has to stop at the width of the field, as there is no zero byte to end it.
    EXPECT_EQ(text::readFixedField(back.head.stations[0].block.textI), "ABCDEFGH");
}

// One row of the layout table, with the sizes written out as numbers so that they are not computed
// by the code under test.
struct LayoutCase {
    const char* name;
    std::vector<std::vector<int>> stations;  // {channels, rate, bits} each
    // 276, plus for each station 120 and 12312 per channel.
    std::uint64_t headBytes;
    // For each station 4 bytes, plus channels * rate * stored bytes per sample.
    std::uint64_t recordBytes;
};

TEST(EventFileHead, LayoutSumsOverStationsWith24BitsStoredInFourBytes) {
    // Worked through for the merged row: the head is 276 + 120 + 3 * 12312 = 37332 and the record
    // 4 + 3 * 500 * 4 = 6004. In the last row the stations add 4 + 100 * 2 = 204 and 4 + 3 * 50 *
    // 4 = 604.
    const std::vector<LayoutCase> cases = {
        {"recorder at 100 sps", {{1, 100, 32}}, 12708, 404},
        {"recorder at 500 sps", {{1, 500, 32}}, 12708, 2004},
        {"merged at 500 sps", {{3, 500, 32}}, 37332, 6004},
        {"24 bits take four bytes", {{1, 100, 24}}, 12708, 404},
        {"16 bits", {{2, 50, 16}}, 276 + 120 + 2 * 12312, 4 + 2 * 50 * 2},
        {"8 bits", {{1, 10, 8}}, 12708, 14},
        {"two stations", {{1, 100, 16}, {3, 50, 24}}, 276 + 12432 + 37056, 204 + 604},
    };
    for (const auto& c : cases) {
        formats::EventFileHead head;
        head.header.stationCount = static_cast<std::int32_t>(c.stations.size());
        for (const auto& s : c.stations) {
            formats::EventStation station;
            station.block.channelCount = s[0];
            station.block.samplesPerSecond = s[1];
            station.block.bitsPerSample = static_cast<std::int16_t>(s[2]);
            // Default channel blocks are enough, because only their number enters the sums.
            station.channels.resize(static_cast<std::size_t>(s[0]));
            head.stations.push_back(station);
        }
        const auto checked = formats::validateEventFileHead(head);
        ASSERT_TRUE(checked.layout) << c.name << ": " << checked.problem;
        EXPECT_EQ(checked.layout->headBytes, c.headBytes) << c.name;
        EXPECT_EQ(checked.layout->recordBytes, c.recordBytes) << c.name;
        // The encoder must agree with the computed size, or the first record would not start where
        // the layout says.
        EXPECT_EQ(formats::encodeEventFileHead(head).size(), c.headBytes) << c.name;
    }
}

TEST(EventFileHead, ValidationRefusesCountsThatDoNotMatchTheBlocks) {
    formats::EventFileHead head = recorderHead(100, kStart);
    // Claims a second station while the list still has one.
    head.header.stationCount = 2;
    EXPECT_FALSE(formats::validateEventFileHead(head).layout);
    // Starts again from a valid head, so the channel count is the only fault left.
    head = recorderHead(100, kStart);
    head.stations[0].block.channelCount = 2;
    EXPECT_FALSE(formats::validateEventFileHead(head).layout);
}

// ---- hostile and damaged heads ------------------------------------------------------------------

struct HostileCase {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;  // applied to a valid file
    EventFileKind kind;
    const char* detail;  // a piece of the expected detail
};

TEST(EventFileHead, HostileHeadsAreRefusedBeforeTheyAreTrusted) {
    // Start of the first station block, right after the header. Within it the width is at +34, the
    // rate at +40 and the channel count at +44.
    constexpr std::size_t kStation = 276;
    // The type text decides first whether the file is ours: without it the answer is NotMine, and
    // with it any later fault is Broken. Limits are tried on both sides where that matters, such
    // as rates 1000 and 1001.
    const std::vector<HostileCase> cases = {
        {"no damage", [](auto&) {}, EventFileKind::Mine, ""},
        {"type text upper case", [](auto& b) { std::memcpy(b.data(), "DIGITAL EVENT", 13); },
         EventFileKind::Mine, ""},
        {"another type text", [](auto& b) { std::memcpy(b.data(), "TEP_KLSMA\0\0\0\0", 13); },
         EventFileKind::NotMine, "type text"},
        {"type text with more after it", [](auto& b) { b[13] = 's'; }, EventFileKind::NotMine, "type text"},
        {"empty file", [](auto& b) { b.clear(); }, EventFileKind::NotMine, "type text"},
        {"only the type text", [](auto& b) { b.resize(16); }, EventFileKind::Broken,
         "shorter than its header"},
        {"header cut by one byte", [](auto& b) { b.resize(275); }, EventFileKind::Broken, "shorter"},
        {"station count 0", [](auto& b) { putI32(b, 120, 0); }, EventFileKind::Broken, "station count 0"},
        {"station count -1", [](auto& b) { putI32(b, 120, -1); }, EventFileKind::Broken, "station count -1"},
        {"station count 17", [](auto& b) { putI32(b, 120, 17); }, EventFileKind::Broken, "station count 17"},
        {"station count huge", [](auto& b) { putI32(b, 120, INT_MAX); }, EventFileKind::Broken,
         "station count"},
        {"two stations, one present",
         [](auto& b) {
             // The two records must go as well. Left in place, their 808 bytes would be read as
             // the second station block, and the refusal would no longer be about the missing end.
             putI32(b, 120, 2);
             b.resize(12708);
         },
         EventFileKind::Broken, "past the end"},
        {"channel count 0", [](auto& b) { putI32(b, kStation + 44, 0); }, EventFileKind::Broken,
         "channel count 0"},
        {"channel count 4", [](auto& b) { putI32(b, kStation + 44, 4); }, EventFileKind::Broken,
         "channel count 4"},
        {"channel count negative", [](auto& b) { putI32(b, kStation + 44, INT_MIN); }, EventFileKind::Broken,
         "channel count"},
        {"three channels, one present", [](auto& b) { putI32(b, kStation + 44, 3); }, EventFileKind::Broken,
         "past the end"},
        {"bits 0", [](auto& b) { putI16(b, kStation + 34, 0); }, EventFileKind::Broken, "bits per sample 0"},
        {"bits 12", [](auto& b) { putI16(b, kStation + 34, 12); }, EventFileKind::Broken,
         "bits per sample 12"},
        {"bits 64", [](auto& b) { putI16(b, kStation + 34, 64); }, EventFileKind::Broken,
         "bits per sample 64"},
        {"bits -32", [](auto& b) { putI16(b, kStation + 34, -32); }, EventFileKind::Broken,
         "bits per sample"},
        {"bits 24", [](auto& b) { putI16(b, kStation + 34, 24); }, EventFileKind::Mine, ""},
        {"rate 0", [](auto& b) { putI32(b, kStation + 40, 0); }, EventFileKind::Broken,
         "samples per second 0"},
        {"rate -100", [](auto& b) { putI32(b, kStation + 40, -100); }, EventFileKind::Broken,
         "samples per second"},
        {"rate 1001", [](auto& b) { putI32(b, kStation + 40, 1001); }, EventFileKind::Broken,
         "samples per second"},
        {"rate huge", [](auto& b) { putI32(b, kStation + 40, INT_MAX); }, EventFileKind::Broken,
         "samples per second"},
        {"rate 1000", [](auto& b) { putI32(b, kStation + 40, 1000); }, EventFileKind::Mine, ""},
        {"station block cut", [](auto& b) { b.resize(kStation + 119); }, EventFileKind::Broken,
         "past the end"},
        {"channel block cut", [](auto& b) { b.resize(12707); }, EventFileKind::Broken, "past the end"},
        {"head without records", [](auto& b) { b.resize(12708); }, EventFileKind::Mine, ""},
        {"record count negative", [](auto& b) { putI32(b, 272, -5); }, EventFileKind::Mine, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file = goldenRecorderHead();
        // With two records the file has 13516 bytes. Three channels would need a head of 37332, so
        // that row runs past the end. At rate 1000 one record takes 4004 bytes, more than follows
        // the head, and the file is still accepted: records too short to be whole do not spoil a
        // head.
        file.resize(file.size() + 2 * 404);
        // Applied after the records are added, so a row that cuts the file sets its final length.
        c.damage(file);
        // The bytes live in a buffer of exactly their size: a read past it is reported.
        std::vector<std::uint8_t> exact(file.begin(), file.end());
        const auto r = formats::parseEventFileHead(exact, exact.size());
        EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.detail;
        // Only a piece of the text is compared, enough to tell which check refused the head while
        // its wording stays free.
        EXPECT_NE(r.detail.find(c.detail), std::string::npos) << c.name << ": " << r.detail;
        if (r.kind == EventFileKind::Mine) {
            EXPECT_TRUE(r.detail.empty()) << c.name;
            // Callers go to records behind headBytes, so an accepted head has to end within the
            // file.
            EXPECT_LE(r.layout.headBytes, exact.size()) << c.name;
        }
    }
}

TEST(EventFileHead, AHeadIsJudgedByTheFileLengthNotByTheBytesHandedIn) {
    // Bytes beyond the file's length (a stale buffer) do not complete a cut head.
    std::vector<std::uint8_t> bytes = goldenRecorderHead();
    // The buffer holds all 12708 bytes, but the stated length is one short and wins.
    EXPECT_EQ(formats::parseEventFileHead(bytes, 12707).kind, EventFileKind::Broken);
    EXPECT_EQ(formats::parseEventFileHead(bytes, 12708).kind, EventFileKind::Mine);
}

TEST(EventFileHead, MaxHeadBytesBoundsTheReadForAValidCountOnly) {
    // The bound assumes the most channels a station can have, three, because the real count is not
    // known until the station block is read.
    EXPECT_EQ(formats::maxEventHeadBytes(1), 276u + 120u + 3u * 12312u);
    // An invalid count gives 0, so a damaged header cannot ask for a huge read.
    EXPECT_EQ(formats::maxEventHeadBytes(0), 0u);
    EXPECT_EQ(formats::maxEventHeadBytes(formats::kMaxEventStations + 1), 0u);
    EXPECT_EQ(formats::maxEventHeadBytes(-1), 0u);
}

// ---- response areas ------------------------------------------------------------------------------

std::vector<std::uint8_t> channelBytes(const formats::EventChannelBlock& c) {
    // The response tests compare stored bytes instead of fields. In a channel block the response
    // area starts at byte 20.
    return formats::encodeEventChannelBlock(c);
}

TEST(EventFileHead, RecorderResponseLayoutAndItsLimit) {
    formats::EventChannelBlock c;
    const formats::ResponseEntry entries[] = {{-2.0f, 0.5f}, {1.0f, 3.0f}};
    formats::writeRecorderResponse(c, entries);
    const auto b = channelBytes(c);
    // Three words come first, the third being the number of entries, here 2. Each entry then takes
    // twelve bytes: its two floats and a zero word. -2.0 is stored as 00 00 00 C0 and 0.5 as 00 00
    // 00 3F.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 20, b.begin() + 56),
              hexBytes("01 00 00 00 01 00 00 00 02 00 00 00"
                       "00 00 00 C0 00 00 00 3F 00 00 00 00"
                       "00 00 80 3F 00 00 40 40 00 00 00 00"));
    // The area behind the last entry is zero, so the block does not carry leftovers into the file.
    EXPECT_TRUE(std::all_of(b.begin() + 56, b.end(), [](std::uint8_t x) { return x == 0; }));

    // More than 1022 entries: 1022 are kept, and the list ends before the values K and L.
    const std::vector<formats::ResponseEntry> many(1500, formats::ResponseEntry{7.0f, 7.0f});
    formats::writeRecorderResponse(c, many);
    const auto m = channelBytes(c);
    // The stored count is the number kept, 0x03FE = 1022, not the 1500 passed in.
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin() + 28, m.begin() + 32), hexBytes("FE 03 00 00"));
    // The entries start at byte 32 and end at 32 + 1022 * 12 = 12296. The last one's zero word
    // takes the final four bytes, so 12291 is the high byte of its second float, 0x40 for 7.0.
    EXPECT_NE(m[12295 - 4], 0);  // the last entry's second value
    // The 16 bytes from 12296 to the end of the block must stay untouched by the entries.
    EXPECT_TRUE(std::all_of(m.begin() + 12296, m.end(), [](std::uint8_t x) { return x == 0; }));
}

TEST(EventFileHead, ContinuousRecordResponseLayout) {
    formats::EventChannelBlock c;
    // An entry in these lists is eight raw bytes, so this list has one entry and the next has two.
    const auto list1 = hexBytes("01 02 03 04 05 06 07 08");
    const auto list2 = hexBytes("11 12 13 14 15 16 17 18 21 22 23 24 25 26 27 28");
    ASSERT_TRUE(formats::writeContinuousRecordResponse(c, 9, 1.0f, list1, list2));
    auto b = channelBytes(c);
    // The copied word 9, a zero word, 1.0 as a float, then each list with its own count in front:
    // 1 and eight bytes, 2 and sixteen bytes. The second count follows the first list directly, so
    // its position depends on that list's length.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 20, b.begin() + 68),
              hexBytes("09 00 00 00 00 00 00 00 00 00 80 3F 01 00 00 00"
                       "01 02 03 04 05 06 07 08 02 00 00 00"
                       "11 12 13 14 15 16 17 18 21 22 23 24 25 26 27 28"
                       "00 00 00 00"));

    // One list empty: only the copied word.
    ASSERT_TRUE(formats::writeContinuousRecordResponse(c, 9, 1.0f, list1, {}));
    b = channelBytes(c);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 20, b.begin() + 24), hexBytes("09 00 00 00"));
    EXPECT_TRUE(std::all_of(b.begin() + 24, b.end(), [](std::uint8_t x) { return x == 0; }));

    // More than 55 entries, or a list that is not whole entries: refused, word only.
    const std::vector<std::uint8_t> big(50 * 8, 1);
    // 50 + 6 = 56 entries, one too many. Neither list passes the limit alone, so it is the sum
    // that counts.
    EXPECT_FALSE(
        formats::writeContinuousRecordResponse(c, 9, 1.0f, big, std::vector<std::uint8_t>(6 * 8, 2)));
    // Seven bytes are less than one whole entry.
    EXPECT_FALSE(formats::writeContinuousRecordResponse(c, 9, 1.0f, std::vector<std::uint8_t>(7, 1), list2));
    b = channelBytes(c);
    EXPECT_TRUE(std::all_of(b.begin() + 24, b.end(), [](std::uint8_t x) { return x == 0; }));
}

TEST(EventFileHead, StartTimeSetsTheLocalFieldsOfTheWritersZone) {
    formats::EventFileHeader h;
    {
        // Lives in its own block, so this zone's object is gone before the next one is set up.
        ScopedTimeZone tz("UTC0");
        formats::setStartTime(h, kStart);
        // Eight hours behind the other zone, which also moves the day back from the 5th to the
        // 4th.
        EXPECT_EQ((std::vector<int>{h.year, h.month, h.day, h.hour, h.minute, h.second}),
                  (std::vector<int>{2024, 3, 4, 23, 0, 9}));
    }
    ScopedTimeZone tz("CST-8");
    // Uses the same header again, so fields left over from the first zone would show.
    formats::setStartTime(h, kStart);
    // The instant itself does not depend on the zone; only the six date and time fields do.
    EXPECT_EQ(h.startTime, kStart);
    EXPECT_EQ((std::vector<int>{h.year, h.month, h.day, h.hour, h.minute, h.second}),
              (std::vector<int>{2024, 3, 5, 7, 0, 9}));
}

}  // namespace

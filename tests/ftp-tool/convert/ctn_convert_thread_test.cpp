// Continuous-record files through the converter into "digital event" files, compared record by
// record with the samples the generator coded.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/ctn_file.h"
#include "platform/text/fixed_field.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"

namespace {

using testsupport::CtnFileSpec;
using testsupport::CtnPacketSpec;

// The heads built here set no start time, yet the tests expect files to start at this second, so
// it must stay equal to the generator's default. Were it later, converted files would begin with
// filler seconds; were it earlier, the first packets would be dropped.
constexpr std::int32_t kStart = 1700000000;

// The packets go straight after the head, in the order given. The count stored in the head comes
// from spec alone and isn't matched to the list, which lets a test store a count of 2 before three
// packets.
std::vector<std::uint8_t> ctnFile(const CtnFileSpec& spec, const std::vector<CtnPacketSpec>& packets) {
    auto bytes = testsupport::ctnHead(spec);
    for (const auto& p : packets) testsupport::append(bytes, testsupport::ctnPacket(p));
    return bytes;
}

// A packet of one second with these samples per channel.
CtnPacketSpec onePacket(std::int32_t time, std::vector<std::vector<std::int32_t>> samples, int scheme = -1) {
    CtnPacketSpec p;
    p.time = time;
    p.samples = std::move(samples);
    p.scheme = scheme;
    return p;
}

// SetPaths takes the target first, the reverse of this helper's order; swapping them would make
// the converter read the output path.
ftptool::ConvertResult convert(const std::filesystem::path& source, const std::filesystem::path& target) {
    ftptool::CConvert c;
    c.SetPaths(target, source);
    return c.ConvertCtnToEvent();
}

// Every record of a converted file.
std::vector<formats::EventSecondRecord> recordsOf(const std::filesystem::path& path,
                                                  formats::EventFileHead* head = nullptr,
                                                  std::int32_t* headerCount = nullptr) {
    formats::EventFileReader reader;
    const auto probe = reader.open(path);
    EXPECT_TRUE(probe.mine()) << probe.detail;
    // Returns by hand because gtest's ASSERT macros work only in functions returning void. The
    // caller's head and headerCount then stay as they were, so a headerCount still at -1 shows
    // that nothing was read.
    if (!probe.mine()) return {};
    if (head) *head = reader.head();
    if (headerCount) *headerCount = reader.headerRecordCount();
    EXPECT_FALSE(reader.hasPartialRecord());
    std::vector<formats::EventSecondRecord> out;
    const std::uint64_t n = reader.recordsInLength();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n * reader.layout().recordBytes));
    if (n > 0) {
        EXPECT_TRUE(reader.readRecords(0, n, bytes));
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        out.push_back(*formats::decodeEventSecondRecord(
            reader.layout(), std::span<const std::uint8_t>(bytes).subspan(
                                 static_cast<std::size_t>(i * reader.layout().recordBytes))));
    }
    return out;
}

// Runs 48 combinations, each a file of three packets without gaps, so packet seconds and records
// match one to one. The expected values are the samples handed to the generator, so an error in
// decoding shows up as a differing sample.
TEST(CtnConversion, RoundTripOverRatesChannelsSecondsAndSchemes) {
    testsupport::TempFolder dir;
    std::mt19937 rng(26);
    for (int rate : {1, 100, 500}) {
        for (int channels : {1, 3}) {
            for (int seconds : {1, 5}) {
                for (int scheme : {0, 12, 22, 23}) {
                    SCOPED_TRACE("rate " + std::to_string(rate) + ", channels " + std::to_string(channels) +
                                 ", S " + std::to_string(seconds) + ", k " + std::to_string(scheme));
                    CtnFileSpec spec;
                    spec.rate = rate;
                    spec.channels = channels;
                    spec.packetCount = 3;
                    const int n = rate * seconds;
                    std::vector<CtnPacketSpec> packets;
                    for (int p = 0; p < 3; ++p) {
                        CtnPacketSpec packet;
                        packet.time = kStart + p * seconds;
                        packet.seconds = seconds;
                        packet.scheme = scheme;
                        const int groups = formats::selectorCount(n, formats::SingleSampleSelector::Present);
                        // The packet number shifts the pattern: given enough groups, packet 0 has
                        // selectors 0, 1, 2, 3 and packet 1 has 1, 2, 3, 0. The list must be
                        // complete before walkFor takes it below.
                        for (int g = 0; g < groups; ++g)
                            packet.selectors.push_back(static_cast<std::uint8_t>((g + p) % 4));
                        // Raw samples of three channels at 500 sps for 5 s would not fit a packet's
                        // 30200 bytes: then only channel 0 is raw.
                        const bool rawFirstOnly = scheme == formats::kRawScheme && channels == 3;
                        for (int c = 0; c < channels; ++c) {
                            // With three channels and the raw scheme, channels 1 and 2 use scheme
                            // 12. That holds at every rate and length, so those files also test a
                            // packet whose channels are coded differently.
                            const int k = rawFirstOnly && c > 0 ? 12 : scheme;
                            packet.channelSchemes.push_back(k);
                            packet.samples.push_back(testsupport::walkFor(k, packet.selectors, n, rng));
                        }
                        packets.push_back(packet);
                    }
                    testsupport::writeFileBytes(dir.path() / "in.dat", ctnFile(spec, packets));
                    const auto result = convert(dir.path() / "in.dat", dir.path() / "out.evt");
                    ASSERT_TRUE(result.ok) << result.detail;
                    // Checking ok isn't enough: a run that stopped early at a bad packet can also
                    // return ok, and then says so in detail.
                    EXPECT_TRUE(result.detail.empty()) << result.detail;
                    EXPECT_EQ(result.records, static_cast<std::uint64_t>(3 * seconds));

                    std::int32_t headerCount = -1;
                    const auto records = recordsOf(dir.path() / "out.evt", nullptr, &headerCount);
                    EXPECT_EQ(headerCount, 3 * seconds);
                    ASSERT_EQ(records.size(), static_cast<std::size_t>(3 * seconds));
                    for (std::size_t i = 0; i < records.size(); ++i) {
                        const auto& second = records[i].stations.at(0);
                        EXPECT_EQ(second.code, 0);
                        // Splits the record number into a packet and a second within it: with 5
                        // seconds per packet, record 7 is packet 1, second 2.
                        const auto& packet = packets[i / static_cast<std::size_t>(seconds)];
                        const std::size_t s = i % static_cast<std::size_t>(seconds);
                        for (int c = 0; c < channels; ++c) {
                            for (int x = 0; x < rate; ++x) {
                                // A packet's samples run through all its seconds for one channel,
                                // while a record holds one second, channel after channel. At rate
                                // 100, second 2 and x 5, channel 1 reads packet index 205 and
                                // record index 105.
                                const auto want = packet.samples[static_cast<std::size_t>(
                                    c)][s * static_cast<std::size_t>(rate) + static_cast<std::size_t>(x)];
                                ASSERT_EQ(second.samples[static_cast<std::size_t>(c * rate + x)], want)
                                    << "record " << i << " channel " << c << " sample " << x;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Packets and the records they give: tag 0 in `expected` is a filler second.
struct TimedPacket {
    int offset;  // seconds from the file's start
    int seconds;
    int code;
    // Marks this packet's samples, through taggedSample, so that a record shows which packet wrote
    // it.
    int tag;
};
struct ExpectedSecond {
    // The status word stored in the record, not the packet's own code: sample code 1 becomes 4, 2
    // becomes 6, 3 becomes 2, and 0 and 5 become 0.
    int code;
    int tag;
    int second;  // of the packet that wrote it
};

constexpr int kRate = 2;

// Gives a value that names its origin: tag 3, second 1, x 1 is 3011. Packet tags start at 1,
// second stays below 100 and x below 10, so no two sources share a value.
std::int32_t taggedSample(int tag, int second, int x) {
    return tag * 1000 + second * 10 + x;
}

TEST(CtnConversion, EverySecondLandsAtItsOwnRecord) {
    struct Case {
        const char* name;
        std::vector<TimedPacket> packets;
        std::vector<ExpectedSecond> expected;
    };
    const ExpectedSecond filler{1, 0, 0};
    // In the overlap case packet 3 covers seconds 3 and 4 again and replaces what packet 1 wrote
    // there. Packet 4 must still land at record 10, not right after the rewritten ones: a record's
    // place comes from its packet's time, not from the order of writing. In the next case packet 2
    // replaces seconds 3 and 4 and then extends the file by 5 and 6.
    const Case cases[] = {
        {"a gap of three seconds",
         {{0, 2, 0, 1}, {5, 2, 0, 2}},
         {{0, 1, 0}, {0, 1, 1}, filler, filler, filler, {0, 2, 0}, {0, 2, 1}}},
        {"an overlap followed by an in-order packet",
         {{0, 5, 0, 1}, {5, 5, 0, 2}, {3, 2, 0, 3}, {10, 2, 0, 4}},
         {{0, 1, 0},
          {0, 1, 1},
          {0, 1, 2},
          {0, 3, 0},
          {0, 3, 1},
          {0, 2, 0},
          {0, 2, 1},
          {0, 2, 2},
          {0, 2, 3},
          {0, 2, 4},
          {0, 4, 0},
          {0, 4, 1}}},
        {"a packet reaching past the last second",
         {{0, 5, 0, 1}, {3, 4, 0, 2}, {7, 1, 0, 3}},
         {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 2, 0}, {0, 2, 1}, {0, 2, 2}, {0, 2, 3}, {0, 3, 0}}},
        {"packets before the start are dropped",
         {{-3, 2, 0, 1}, {-1, 3, 0, 2}, {0, 2, 0, 3}},
         {{0, 3, 0}, {0, 3, 1}}},
        {"a first packet after the start", {{2, 1, 0, 1}}, {filler, filler, {0, 1, 0}}},
        {"sample codes map to status words",
         {{0, 1, 1, 1}, {1, 2, 2, 2}, {3, 1, 3, 3}, {4, 1, 5, 4}, {5, 1, 0, 5}},
         {{4, 1, 0}, {6, 2, 0}, {6, 2, 1}, {2, 3, 0}, {0, 4, 0}, {0, 5, 0}}},
    };
    // The cases share this folder, so a later file replaces an earlier one. The count checks then
    // also show that no old records stay behind, as when a case of 8 records is followed by one of
    // 2.
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtnFileSpec spec;
        spec.rate = kRate;
        spec.channels = 2;
        spec.packetCount = static_cast<std::int32_t>(c.packets.size());
        std::vector<CtnPacketSpec> packets;
        for (const TimedPacket& t : c.packets) {
            CtnPacketSpec p;
            p.time = kStart + t.offset;
            p.seconds = t.seconds;
            p.sampleCode = t.code;
            for (int ch = 0; ch < 2; ++ch) {
                std::vector<std::int32_t> samples;
                for (int s = 0; s < t.seconds; ++s)
                    for (int x = 0; x < kRate; ++x)
                        samples.push_back(taggedSample(t.tag, s, x) * (ch == 0 ? 1 : -1));
                p.samples.push_back(samples);
            }
            packets.push_back(p);
        }
        testsupport::writeFileBytes(dir.path() / "in.dat", ctnFile(spec, packets));
        const auto result = convert(dir.path() / "in.dat", dir.path() / "out.evt");
        ASSERT_TRUE(result.ok) << result.detail;
        std::int32_t headerCount = -1;
        const auto records = recordsOf(dir.path() / "out.evt", nullptr, &headerCount);
        // Counts seconds of output, not of packets: the overlap case has 14 packet seconds but 12
        // records, as two are rewritten.
        EXPECT_EQ(headerCount, static_cast<std::int32_t>(c.expected.size()));
        ASSERT_EQ(records.size(), c.expected.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ExpectedSecond& e = c.expected[i];
            const auto& got = records[i].stations.at(0);
            EXPECT_EQ(got.code, e.code) << "record " << i;
            for (int ch = 0; ch < 2; ++ch) {
                for (int x = 0; x < kRate; ++x) {
                    const std::int32_t want =
                        e.tag == 0 ? 0 : taggedSample(e.tag, e.second, x) * (ch == 0 ? 1 : -1);
                    EXPECT_EQ(got.samples[static_cast<std::size_t>(ch * kRate + x)], want) << "record " << i;
                }
            }
        }
    }
}

TEST(CtnConversion, APacketFarAheadStopsTheRunInsteadOfFillingTheGap) {
    // Room for many packets (zero bytes after the two, where the reader stops), so only the gap
    // rule can stop the second packet: one bad packet time never writes a flood of empty seconds.
    // What came before it is converted, and the note says where the file was left.
    testsupport::TempFolder dir;
    // The first packet covers second 0 only, so offset 61 leaves seconds 1 to 60 empty, a gap of
    // 60, and offset 62 leaves 61. The two values sit on either side of the limit.
    for (const int offset : {61, 62}) {
        SCOPED_TRACE(offset);
        CtnFileSpec spec;
        spec.rate = kRate;
        spec.channels = 1;
        spec.packetCount = 100;
        auto bytes = ctnFile(spec, {onePacket(kStart, {{1, 2}}), onePacket(kStart + offset, {{3, 4}})});
        bytes.resize(bytes.size() + 4000, 0);
        testsupport::writeFileBytes(dir.path() / "in.dat", bytes);
        const auto result = convert(dir.path() / "in.dat", dir.path() / "out.evt");
        std::int32_t headerCount = -1;
        const auto records = recordsOf(dir.path() / "out.evt", nullptr, &headerCount);
        if (offset - 1 <= ftptool::kMaxCtnGapSeconds) {
            EXPECT_TRUE(result.ok) << result.detail;
            EXPECT_EQ(records.size(), static_cast<std::size_t>(offset + 1));
        } else {
            // Stopping early still counts as success, because what came before the gap makes a
            // whole file; the detail is what tells a caller that the rest was left.
            EXPECT_TRUE(result.ok);
            EXPECT_NE(result.detail.find("more than 60 s after"), std::string::npos) << result.detail;
            EXPECT_EQ(records.size(), 1U);
            EXPECT_EQ(headerCount, 1);
        }
    }
}

// A stored count above zero is the limit itself, while zero or a negative one falls back to 3600
// packets. Each list has one packet more than its limit, so reading past it would add a record.
TEST(CtnConversion, PacketCountBoundsThePacketsRead) {
    testsupport::TempFolder dir;
    for (const auto& [stored, packets, converted] :
         {std::tuple{0, 3601, 3600}, std::tuple{-5, 3601, 3600}, std::tuple{2, 3, 2}}) {
        SCOPED_TRACE("stored count " + std::to_string(stored));
        CtnFileSpec spec;
        spec.rate = 1;
        spec.channels = 1;
        spec.packetCount = stored;
        std::vector<CtnPacketSpec> list;
        for (int i = 0; i < packets; ++i) list.push_back(onePacket(kStart + i, {{i}}));
        testsupport::writeFileBytes(dir.path() / "in.dat", ctnFile(spec, list));
        const auto result = convert(dir.path() / "in.dat", dir.path() / "out.evt");
        ASSERT_TRUE(result.ok) << result.detail;
        EXPECT_EQ(result.records, static_cast<std::uint64_t>(converted));
        const auto records = recordsOf(dir.path() / "out.evt");
        ASSERT_EQ(records.size(), static_cast<std::size_t>(converted));
        EXPECT_EQ(records.back().stations[0].samples[0], converted - 1);
    }
}

TEST(CtnConversion, HeadFieldsGoToTheirPlaces) {
    // The header's calendar fields are written in local time, so without a fixed zone the day and
    // hour expected below would depend on the machine.
    testsupport::ScopedTimeZone tz("Asia/Shanghai");
    testsupport::TempFolder dir;
    CtnFileSpec spec;
    spec.rate = 1;
    spec.channels = 3;
    spec.siteName = "SITE7";
    spec.stationCode = "XYZ";
    spec.channelSpecs = {{"A-VERY-LONG-CHANNEL-NAME", 12.5f, -3, 0.25f, 2, 3},  // lists written
                         {"BHE", 2.0f, 9, 7.0f, 0, 4},                          // count1 0: no lists
                         {"BHN", 3.0f, 10, 8.0f, 55, 0}};                       // count2 0: no lists
    testsupport::writeFileBytes(dir.path() / "in.dat", ctnFile(spec, {onePacket(kStart, {{1}, {2}, {3}})}));
    const auto result = convert(dir.path() / "in.dat", dir.path() / "out.evt");
    ASSERT_TRUE(result.ok) << result.detail;
    formats::EventFileHead head;
    recordsOf(dir.path() / "out.evt", &head);
    ASSERT_EQ(head.stations.size(), 1u);

    const auto& h = head.header;
    EXPECT_EQ(text::fixedFieldBytes(h.typeText), "digital event");
    EXPECT_EQ(text::fixedFieldBytes(h.source), "");
    EXPECT_EQ(text::fixedFieldBytes(h.siteName), "SITE7");
    EXPECT_EQ(h.stationCount, 1);
    EXPECT_EQ(h.latitude, 39.9f);
    EXPECT_EQ(h.longitude, 116.4f);
    EXPECT_EQ(h.elevation, 43.5f);
    EXPECT_EQ(h.startTime, kStart);  // 2023-11-14 22:13:20 UTC, 06:13:20 the next day in Shanghai
    EXPECT_EQ(h.year, 2023);
    EXPECT_EQ(h.month, 11);
    EXPECT_EQ(h.day, 15);
    EXPECT_EQ(h.hour, 6);
    EXPECT_EQ(h.minute, 13);
    EXPECT_EQ(h.second, 20);

    const auto& b = head.stations[0].block;
    // Values the spec above doesn't set, such as this number and the instrument type, are the
    // generator's defaults; a change there has to be made here too.
    EXPECT_EQ(b.stationNumber, 4711);
    EXPECT_EQ(text::fixedFieldBytes(b.stationCode), "XYZ");
    EXPECT_EQ(text::fixedFieldBytes(b.instrumentType), "REC-24");
    EXPECT_EQ(b.bitsPerSample, 32);  // the recorder said 24
    EXPECT_EQ(b.valueA, 2.5f);
    EXPECT_EQ(b.samplesPerSecond, 1);
    EXPECT_EQ(b.channelCount, 3);
    EXPECT_EQ(b.valueB, 11);
    EXPECT_EQ(text::fixedFieldBytes(b.textC), "TEXTC");
    EXPECT_EQ(b.valueD, 13);
    EXPECT_EQ(text::fixedFieldBytes(b.textE), "TEXTE");
    EXPECT_EQ(b.latitude, 39.9f);
    EXPECT_EQ(b.longitude, 116.4f);
    EXPECT_EQ(b.elevation, 43.5f);
    EXPECT_EQ(b.valueF, 5);
    EXPECT_EQ(b.valueG, 6);
    EXPECT_EQ(b.valueH, 8);
    EXPECT_EQ(text::fixedFieldBytes(b.textI), "TXTI");
    EXPECT_EQ(b.valueJ, 77);

    const auto& channels = head.stations[0].channels;
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(text::fixedFieldBytes(channels[0].componentName), "A-VERY-LONG");  // 11 characters and a NUL
    for (int j = 0; j < 3; ++j) EXPECT_EQ(channels[static_cast<std::size_t>(j)].componentNumber, j);
    EXPECT_EQ(channels[0].factor, 12.5f);
    // Encoding the block again allows a comparison of the whole area, so bytes that should be zero
    // are checked as well as the fields.
    const auto area = formats::encodeEventChannelBlock(channels[0]);
    testsupport::RawBytes want(12312);
    want.text(0, "A-VERY-LONG").i32(12, 0).f32(16, 12.5f).i32(20, -3).i32(24, 0).f32(28, 0.25f).i32(32, 2);
    // The source's list bytes are numbered 1 to 40 through both lists. The first list has 2
    // entries of 8 bytes, which fill places 36 to 51 with 1 to 16.
    for (int e = 0; e < 16; ++e)
        want.bytes()[36 + static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(e + 1);
    want.i32(52, 3);
    // The second count, at 52, stands between the lists, so byte e moves from 36 + e to 40 + e:
    // the 3 entries take places 56 to 79 and hold 17 to 40.
    for (int e = 16; e < 40; ++e)
        want.bytes()[40 + static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(e + 1);
    EXPECT_EQ(area, want.bytes());
    // When either count is zero, everything from byte 24 on stays zero: the other count and the
    // values 7.0 and 8.0 are left out too.
    for (std::size_t j = 1; j < 3; ++j) {
        const auto bytes = formats::encodeEventChannelBlock(channels[j]);
        testsupport::RawBytes only(12312);
        only.text(0, j == 1 ? "BHE" : "BHN")
            .i32(12, static_cast<std::int32_t>(j))
            .f32(16, j == 1 ? 2.0f : 3.0f)
            .i32(20, j == 1 ? 9 : 10);
        EXPECT_EQ(bytes, only.bytes()) << "channel " << j;
    }
}

// Damaged and hostile files: refused before anything is written (no event file), or converted up
// to the damage (a whole event file of the seconds before it); damage before the first second
// gives no event file.
TEST(CtnConversion, HostileFilesFailCleanly) {
    // editSpec runs before the file is built and changes what the generator writes; editBytes
    // patches the finished bytes, for damage to single fields or to the length.
    struct Case {
        const char* name;
        std::function<void(CtnFileSpec&, std::vector<CtnPacketSpec>&)> editSpec;
        std::function<void(std::vector<std::uint8_t>&)> editBytes;
        bool ok;                // an event file was written
        std::uint64_t records;  // in the file's length
        std::int32_t headerCount;
        const char* detail;  // part of the detail
    };
    // Where the first packet begins, 1528: a 24-byte file header, a 128-byte station header, two
    // channel records of 568 and 240 bytes the converter skips. Cases that change the number of
    // channels must not use it.
    const std::size_t data = 24 + 128 + 2 * 568 + 240;  // two channels
    auto nothing = [](auto&...) {};
    auto noBytes = [](std::vector<std::uint8_t>&) {};
    // The byte edits rely on the packet layout: length at 0, time at 4, seconds at 8, a channel's
    // start at 9 and 10, and the scheme in the low five bits of byte 18. Damage in the first
    // packet gives no file; damage in a later one keeps the seconds already converted. A cut in
    // the skipped bytes is different: it counts as a file without packets, so an event file with
    // no records is written.
    const Case cases[] = {
        {"rate 0", [](auto& s, auto&) { s.rate = 0; }, noBytes, false, 0, 0, "samples per second 0"},
        {"rate 501", [](auto& s, auto&) { s.rate = 501; }, noBytes, false, 0, 0, "samples per second 501"},
        {"rate 2^31 - 1", [](auto& s, auto&) { s.rate = INT_MAX; }, noBytes, false, 0, 0,
         "samples per second"},
        {"no channels", [](auto& s, auto&) { s.channels = 0; }, noBytes, false, 0, 0, "channel count 0"},
        {"four channels", [](auto& s, auto&) { s.channels = 4; }, noBytes, false, 0, 0, "channel count 4"},
        {"response lists of 56 entries",
         [](auto& s, auto&) {
             // 30 + 26 makes 56 entries, one more than the 55 that a channel in the head test
             // declares and gets through with.
             s.channelSpecs = {{"Z", 1, 1, 1, 30, 26}};
         },
         noBytes, false, 0, 0, "do not fit"},
        {"magic without its NUL", nothing, [](auto& b) { b[5] = 'X'; }, false, 0, 0, "KOVRA"},
        {"magic in lower case", nothing, [](auto& b) { b[0] = 'k'; }, false, 0, 0, "KOVRA"},
        {"cut inside the station header", nothing, [](auto& b) { b.resize(100); }, false, 0, 0,
         "shorter than its header"},
        {"cut inside the channel records", nothing, [](auto& b) { b.resize(24 + 128 + 600); }, false, 0, 0,
         "shorter than its channel records"},
        {"cut inside the skipped bytes", nothing, [=](auto& b) { b.resize(data - 10); }, true, 0, 0, ""},
        {"cut inside the last packet", nothing, [](auto& b) { b.resize(b.size() - 2); }, true, 2, 2,
         "ends inside packet 3"},
        {"length 30201", nothing,
         [&](auto& b) {
             testsupport::RawBytes r(4);
             r.i32(0, 30201);
             std::copy_n(r.bytes().begin(), 4, b.begin() + static_cast<std::ptrdiff_t>(data));
         },
         false, 0, 0, "length 30201"},
        {"length 0", nothing,
         [&](auto& b) { std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(data), 4, 0); }, false, 0, 0,
         "length 0"},
        {"a channel beyond the packet", nothing,
         [&](auto& b) {
             b[data + 9] = 0xFF;
             b[data + 10] = 0xFF;
         },
         false, 0, 0, "channel 1 starts past the end"},
        {"no seconds", nothing, [&](auto& b) { b[data + 8] = 0; }, false, 0, 0, "no seconds"},
        {"more seconds than the sample buffer holds", nothing, [&](auto& b) { b[data + 8] = 13; }, false, 0,
         0, "do not fit the sample buffer"},
        {"scheme 24", nothing,
         [&](auto& b) { b[data + 18] = static_cast<std::uint8_t>((b[data + 18] & 0xE0) | 24); }, false, 0, 0,
         "scheme"},
        {"a time far in the future", nothing,
         [&](auto& b) {
             const std::size_t second = data + 24 + 4;  // the second packet's time (24-byte packets)
             // Low byte first this makes 0x7FFFFFFF, the largest positive 32-bit time, some 447
             // million seconds after kStart. Only the first packet's second is kept.
             b[second] = 0xFF;
             b[second + 1] = 0xFF;
             b[second + 2] = 0xFF;
             b[second + 3] = 0x7F;
         },
         true, 1, 1, "beyond what the file can span"},
    };
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtnFileSpec spec;
        spec.rate = 1;
        spec.channels = 2;
        spec.packetCount = 3;
        std::vector<CtnPacketSpec> packets;
        // One second at rate 1 in two channels, coded with scheme 0, gives packets of 24 bytes.
        // The offset of the second packet in the table depends on that size.
        for (int i = 0; i < 3; ++i) packets.push_back(onePacket(kStart + i, {{i}, {-i}}, 0));
        c.editSpec(spec, packets);
        auto bytes = ctnFile(spec, packets);
        c.editBytes(bytes);
        testsupport::writeFileBytes(dir.path() / "in.dat", bytes);
        // The check for a file further down must see this case's result and not one left by the
        // case before.
        std::filesystem::remove(dir.path() / "out.evt");
        const auto result = convert(dir.path() / "in.dat", dir.path() / "out.evt");
        EXPECT_EQ(result.ok, c.ok) << result.detail;
        // writeFailed is kept for trouble with the target, so damaged input must not set it.
        EXPECT_FALSE(result.writeFailed);
        // An empty expected detail is found in any text, so the case with cut skipped bytes leaves
        // the message unchecked.
        EXPECT_NE(result.detail.find(c.detail), std::string::npos) << result.detail;
        EXPECT_EQ(std::filesystem::exists(dir.path() / "out.evt"), c.ok);
        if (!c.ok) continue;
        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(dir.path() / "out.evt").mine());
        EXPECT_EQ(reader.recordsInLength(), c.records);
        EXPECT_EQ(reader.headerRecordCount(), c.headerCount);
    }
}

TEST(CtnConversion, MissingSourceOrUnwritableTargetIsReported) {
    testsupport::TempFolder dir;
    auto missing = convert(dir.path() / "none.dat", dir.path() / "out.evt");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.writeFailed);
    EXPECT_NE(missing.detail.find("none.dat"), std::string::npos) << missing.detail;

    CtnFileSpec spec;
    spec.rate = 1;
    spec.channels = 1;
    testsupport::writeFileBytes(dir.path() / "in.dat", ctnFile(spec, {onePacket(kStart, {{5}})}));
    // The folder "no" was never created, so the target can't be opened although the source is
    // good. The detail then names the target, whereas a missing source is named itself and leaves
    // writeFailed unset.
    auto noFolder = convert(dir.path() / "in.dat", dir.path() / "no" / "out.evt");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_TRUE(noFolder.writeFailed);
    EXPECT_NE(noFolder.detail.find("out.evt"), std::string::npos) << noFolder.detail;
}

}  // namespace

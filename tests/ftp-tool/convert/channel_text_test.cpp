// The per-channel text export of "digital event" files.
#include "ftp-tool/convert/channel_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "formats/event_file_writer.h"
#include "platform/text/fixed_field.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"

namespace {

constexpr std::int32_t kStart = 1700000000;  // 2023-11-14 22:13:20 UTC

// One station of `channels` channels named and numbered as the converters write them.
formats::EventFileHead threeChannelHead(int rate, int bits = 32, int channels = 3) {
    auto head = testsupport::recorderHead(rate, kStart, "ABC");
    auto& station = head.stations[0];
    station.block.bitsPerSample = static_cast<std::int16_t>(bits);
    station.block.channelCount = channels;
    // The list has to be as long as the channelCount set above it, because the file's head
    // describes both.
    station.channels.resize(static_cast<std::size_t>(channels));
    // Chosen for their printed form: 500 without decimals, 1E-05 with an exponent and 12.25 with a
    // fraction.
    const float factors[] = {500.0f, 1e-05f, 12.25f};
    for (int c = 0; c < channels; ++c) {
        auto& ch = station.channels[static_cast<std::size_t>(c)];
        text::writeFixedField(ch.componentName, c == 0 ? "UD" : c == 1 ? "EW" : "NS");
        ch.componentNumber = c;
        ch.factor = factors[c % 3];
    }
    return head;
}

// Writes records with the given samples (channel-major per record) and codes.
void writeEventFile(const std::filesystem::path& path, const formats::EventFileHead& head,
                    const std::vector<std::vector<std::int32_t>>& records,
                    std::vector<std::int32_t> codes = {}) {
    // A failed ASSERT leaves only this helper; the calling test goes on and then fails on the
    // conversion or on its output.
    formats::EventFileWriter writer;
    ASSERT_TRUE(writer.create(path, head));
    for (std::size_t i = 0; i < records.size(); ++i) {
        formats::EventSecondRecord record;
        // Records without an entry in codes get 0, so most tests can leave the list out.
        record.stations.push_back({i < codes.size() ? codes[i] : 0, records[i]});
        ASSERT_TRUE(writer.writeRecord(i, record));
    }
    ASSERT_TRUE(writer.finish());
}

// Every line ends in CR LF, the last one included, so the result can be compared with the end of
// an exported file.
std::string sampleLines(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += v + "\r\n";
    return out;
}

TEST(ChannelText, KnownFileGivesExactLines) {
    // The first line of the export shows local time, so the zone is fixed before any text is
    // compared.
    testsupport::ScopedTimeZone tz("UTC");
    testsupport::TempFolder dir;
    const auto path = dir.path() / "abc.evt";
    // Two samples per second, three channels, three records; the middle one a filler.
    writeEventFile(path, threeChannelHead(2),
                   {{1, -2, 300, 4000, -1234567, 123456}, {0, 0, 0, 0, 0, 0}, {7, 8, 9, 10, 11, 2147483647}},
                   {0, 1, 0});
    // The second argument is the start of the output names; a number such as _000 and .txt are
    // added to it.
    const auto result = ftptool::WriteChannelText(path, dir.path() / "abc");
    ASSERT_TRUE(result.ok) << result.detail;
    ASSERT_EQ(result.names.size(), 3u);
    // Length counts samples and not records: 3 records of 2 samples give 6.
    const std::string head =
        "Data begin: 2023-11-14 22:13:20  Record Length: 3\r\nName: ABC Sample: 2 Length: 6\r\n";
    // A record stores all samples of one channel before those of the next, so the first record
    // gives 1 and -2 to channel 0, 300 and 4000 to channel 1. The filler keeps its place as two
    // zeros in each file. Numbers are padded to six characters, and longer ones such as -1234567
    // are written in full.
    const std::string expected[] = {
        head + "Factor: 500\r\n" + sampleLines({"     1", "    -2", "     0", "     0", "     7", "     8"}),
        head + "Factor: 1E-05\r\n" +
            sampleLines({"   300", "  4000", "     0", "     0", "     9", "    10"}),
        head + "Factor: 12.25\r\n" +
            sampleLines({"-1234567", "123456", "     0", "     0", "    11", "2147483647"}),
    };
    for (std::size_t c = 0; c < 3; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "abc_%03zu.txt", c);
        EXPECT_EQ(result.names[c], dir.path() / name);
        EXPECT_EQ(testsupport::readFileBytes(dir.path() / name), expected[c]) << name;
    }
}

TEST(ChannelText, LocalStartTimeWithoutPaddingAndNumbersFromChannelBlocks) {
    testsupport::ScopedTimeZone tz("Asia/Shanghai");
    testsupport::TempFolder dir;
    auto head = threeChannelHead(1, 32, 1);
    head.header.startTime = 1704067205;  // 2024-01-01 00:00:05 UTC, 08:00:05 in Shanghai
    // With a single station the file's number is taken from here, giving x_007.txt and not
    // x_000.txt.
    head.stations[0].channels[0].componentNumber = 7;
    writeEventFile(dir.path() / "x.evt", head, {{5}});
    const auto result = ftptool::WriteChannelText(dir.path() / "x.evt", dir.path() / "x");
    ASSERT_TRUE(result.ok) << result.detail;
    ASSERT_EQ(result.names.size(), 1u);
    EXPECT_EQ(result.names[0], dir.path() / "x_007.txt");
    const std::string text = testsupport::readFileBytes(dir.path() / "x_007.txt");
    // Month, day and hour stand without leading zeros. Only the first line is compared, as the
    // others are checked in the test above.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Data begin: 2024-1-1 8:0:5  Record Length: 1");
}

// Numbering the files by the channels' own numbers would give 0, 1, 0, 1, 2 here, and the second
// station would overwrite the first. A running number over both stations keeps the five files
// apart.
TEST(ChannelText, EveryChannelOfTwoStationsGetsItsOwnFile) {
    testsupport::ScopedTimeZone tz("UTC");
    testsupport::TempFolder dir;
    // Two stations, each numbering its channels from 0: the files follow the channels' order.
    auto head = threeChannelHead(1, 32, 2);
    auto second = threeChannelHead(1, 32, 3);
    text::writeFixedField(second.stations[0].block.stationCode, "XYZ");
    head.stations.push_back(second.stations[0]);
    // The header's count has to follow the list of stations, which has just grown to two.
    head.header.stationCount = 2;
    const auto path = dir.path() / "two.evt";
    {
        // Written by hand because writeEventFile puts just one station into a record. The block
        // ends the writer's life before the file is read.
        formats::EventFileWriter writer;
        ASSERT_TRUE(writer.create(path, head));
        formats::EventSecondRecord record;
        record.stations.push_back({0, {10, 11}});
        record.stations.push_back({0, {20, 21, 22}});
        ASSERT_TRUE(writer.writeRecord(0, record));
        ASSERT_TRUE(writer.finish());
    }
    const auto result = ftptool::WriteChannelText(path, dir.path() / "two");
    ASSERT_TRUE(result.ok) << result.detail;
    const struct {
        const char* name;
        const char* code;
        const char* sample;
    } expected[] = {{"two_000.txt", "ABC", "    10"},
                    {"two_001.txt", "ABC", "    11"},
                    {"two_002.txt", "XYZ", "    20"},
                    {"two_003.txt", "XYZ", "    21"},
                    {"two_004.txt", "XYZ", "    22"}};
    ASSERT_EQ(result.names.size(), std::size(expected));
    for (std::size_t c = 0; c < std::size(expected); ++c) {
        SCOPED_TRACE(expected[c].name);
        EXPECT_EQ(result.names[c], dir.path() / expected[c].name);
        const std::string text = testsupport::readFileBytes(dir.path() / expected[c].name);
        // Each file has to carry the code of the station that owns the channel, so XYZ begins with
        // the third file.
        EXPECT_NE(text.find(std::string("Name: ") + expected[c].code + " Sample: 1 Length: 1\r\n"),
                  std::string::npos)
            << text;
        EXPECT_TRUE(text.ends_with(std::string(expected[c].sample) + "\r\n")) << text;
    }
}

TEST(ChannelText, SamplesAreReadInTheStationsWidth) {
    testsupport::TempFolder dir;
    // 24 bits are stored (and read) in four bytes.
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        // Negative values near the lower limit of each width, -8000000 for a limit of -8388608 in
        // 24 bits. If the sign were lost or too few bytes read, the printed number would change.
        const std::int32_t big = bits == 8 ? -100 : bits == 16 ? -30000 : -8000000;
        writeEventFile(dir.path() / "w.evt", threeChannelHead(2, bits, 1), {{big, 3}});
        const auto result = ftptool::WriteChannelText(dir.path() / "w.evt", dir.path() / "w");
        ASSERT_TRUE(result.ok) << result.detail;
        const std::string text = testsupport::readFileBytes(dir.path() / "w_000.txt");
        char want[32];
        // The width of six is a minimum: -100 gets two spaces in front, -8000000 none.
        std::snprintf(want, sizeof want, "%6d\r\n     3\r\n", big);
        EXPECT_TRUE(text.ends_with(want)) << text;
    }
}

TEST(ChannelText, RecordsAreCountedFromTheFilesLength) {
    testsupport::TempFolder dir;
    const auto path = dir.path() / "open.evt";
    const auto head = threeChannelHead(1, 32, 1);
    {
        formats::EventFileWriter writer;
        ASSERT_TRUE(writer.create(path, head));
        for (std::uint64_t i = 0; i < 3; ++i) {
            formats::EventSecondRecord r;
            r.stations.push_back({0, {static_cast<std::int32_t>(i + 1)}});
            ASSERT_TRUE(writer.writeRecord(i, r));
        }
        // Unlike finish in the other tests, close leaves the header's record count at 0, so the
        // number of records has to come from the file's length.
        ASSERT_TRUE(writer.close());  // the header still counts 0, as while recording
    }
    std::string bytes = testsupport::readFileBytes(path);
    // A record has at least one four-byte sample, so two bytes can't make a fourth one and have to
    // be ignored.
    testsupport::writeFileBytes(path, bytes + "\x01\x02");  // and a cut record at the end
    const auto result = ftptool::WriteChannelText(path, dir.path() / "open");
    ASSERT_TRUE(result.ok) << result.detail;
    const std::string text = testsupport::readFileBytes(dir.path() / "open_000.txt");
    EXPECT_NE(text.find("Record Length: 3\r\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("     1\r\n     2\r\n     3\r\n")) << text;
}

TEST(ChannelText, UntrustedFilesWriteNothing) {
    testsupport::TempFolder dir;
    // A complete head without records. The cases below change or shorten this one buffer, so each
    // differs from a valid head only in the part it is about.
    const auto valid = formats::encodeEventFileHead(threeChannelHead(2));
    struct Case {
        const char* name;
        std::string bytes;
        const char* detail;
    };
    auto withStations = [&](std::int32_t count) {
        std::string b(valid.begin(), valid.end());
        testsupport::RawBytes n(4);
        n.i32(0, count);
        // Replaces the four bytes of the station count, which stand at offset 120 of the head.
        std::copy_n(n.bytes().begin(), 4, b.begin() + 120);
        return b;
    };
    auto withChannels = [&](std::int32_t count) {
        std::string b(valid.begin(), valid.end());
        testsupport::RawBytes n(4);
        n.i32(0, count);
        // The first station's channel count stands at offset 276 + 44 = 320.
        std::copy_n(n.bytes().begin(), 4, b.begin() + 276 + 44);
        return b;
    };
    // Each row names a piece of the expected message, so a refusal for some other reason still
    // fails the test. The shortened case needs a valid head of at least 5000 bytes to copy from.
    const Case cases[] = {
        {"no station block", withStations(0), "station count 0"},
        {"a negative station count", withStations(-1), "station count -1"},
        {"a huge station count", withStations(0x7FFFFFFF), "station count"},
        {"four channels", withChannels(4), "channel count 4"},
        {"a head cut short", std::string(valid.begin(), valid.begin() + 5000), "past the end"},
        {"another file", "KOVRA and more", "type text"},
        {"an empty file", "", "type text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFileBytes(dir.path() / "bad.evt", c.bytes);
        // The folder "out" doesn't exist yet. The last check of the test makes sure that a refused
        // file doesn't cause it to be created.
        const auto result = ftptool::WriteChannelText(dir.path() / "bad.evt", dir.path() / "out" / "bad");
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.names.empty());
        EXPECT_NE(result.detail.find(c.detail), std::string::npos) << result.detail;
    }
    const auto missing = ftptool::WriteChannelText(dir.path() / "none.evt", dir.path() / "none");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none_000.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

TEST(ChannelText, AFileThatCannotBeCreatedFailsAndLeavesNone) {
    testsupport::TempFolder dir;
    writeEventFile(dir.path() / "a.evt", threeChannelHead(1), {{1, 2, 3}});
    // A folder of that name stops the second channel's file from being created, after the first
    // channel has had its turn.
    std::filesystem::create_directory(dir.path() / "a_001.txt");  // a folder in the second file's place
    const auto result = ftptool::WriteChannelText(dir.path() / "a.evt", dir.path() / "a");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.names.empty());
    EXPECT_NE(result.detail.find("a_001.txt"), std::string::npos) << result.detail;
    // The export is all or nothing: the file of channel 0, which had no obstacle of its own, may
    // not remain after the failure.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a_000.txt"));
}

}  // namespace

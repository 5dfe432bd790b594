// The per-channel text export: names, byte-exact text on a small file, counts from the header,
// widths, and failures.
#include "monitor/core/recorder/channel_text_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using monitor::channelTextPath;
using monitor::exportChannelText;

constexpr std::int32_t kStart = 1709593209;

// Each test gets its own fixture object and with it its own folder, so no test sees the data or
// text files of another.
class TextExport : public ::testing::Test {
  protected:
    // Only a path: the file exists once a test writes it, and the failure test relies on its
    // absence at first.
    fs::path data() const { return dir_.path() / "2024030507000901.dat"; }

    // Writes data() with `records` records of `samples(i)` and code 0; `finish` puts the count in
    // the header.
    void write(formats::EventFileHead head, std::uint64_t records,
               const std::function<std::vector<std::int32_t>(std::uint64_t)>& samples, bool finish = true) {
        formats::EventFileWriter w;
        ASSERT_TRUE(w.create(data(), head));
        for (std::uint64_t i = 0; i < records; ++i) {
            formats::EventSecondRecord r;
            r.stations.push_back({0, samples(i)});
            ASSERT_TRUE(w.writeRecord(i, r));
        }
        // close() ends the file without the count, which then still reads 0 in the header. A
        // failed ASSERT in this helper leaves only the helper, and the test goes on.
        ASSERT_TRUE(finish ? w.finish() : w.close());
    }

    testsupport::TempFolder dir_;
};

TEST(TextExportName, IsTheDataFileWithoutExtensionThenStationAndComponentLetter) {
    // Only the last extension is dropped, so "x.y.dat" keeps "x.y", and a dot in a folder name is
    // not taken for one. The station number has at least two digits, 7 becoming 07, and components
    // 0, 1 and 2 end in u, e and n.
    EXPECT_EQ(channelTextPath("/d/TEST/01/2024030507000901.dat", 31073, 0),
              "/d/TEST/01/2024030507000901.31073u");
    EXPECT_EQ(channelTextPath("/d/x.y.dat", 7, 1), "/d/x.y.07e");
    EXPECT_EQ(channelTextPath("/d.v/noext", 12, 2), "/d.v/noext.12n");
}

TEST_F(TextExport, WritesOneDecimalPerLineByteForByte) {
    write(testsupport::recorderHead(3, kStart), 2, [](std::uint64_t i) {
        // Both ends of the 32-bit range are included. The lowest is written as -2147483647 - 1
        // because 2147483648 does not fit an int, and its negation would have a wider type.
        return i == 0 ? std::vector<std::int32_t>{0, -1, 2147483647}
                      : std::vector<std::int32_t>{-2147483647 - 1, 42, -7};
    });
    const auto result = exportChannelText(data());
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_EQ(result.records, 2u);
    ASSERT_EQ(result.files, std::vector<fs::path>{dir_.path() / "2024030507000901.31073u"});
    // Each number ends with a carriage return and a line feed, the last one too, and nothing marks
    // where the second record begins.
    EXPECT_EQ(testsupport::readFileBytes(result.files[0]),
              "0\r\n-1\r\n2147483647\r\n-2147483648\r\n42\r\n-7\r\n");
}

TEST_F(TextExport, TenSecondsAt500GiveFiveThousandLines) {
    write(testsupport::recorderHead(500, kStart), 10, [](std::uint64_t i) {
        std::vector<std::int32_t> v(500);
        for (std::size_t j = 0; j < v.size(); ++j) v[j] = testsupport::numberedSample(1, i, j);
        return v;
    });
    const auto result = exportChannelText(data());
    ASSERT_TRUE(result.ok) << result.detail;
    const std::string text = testsupport::readFileBytes(result.files.at(0));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5000);
    // The first and last lines show the order: record 0 sample 0 is 10000000, and record 9 sample
    // 499 is 10009499. A lost or repeated record would shift the end.
    EXPECT_TRUE(text.starts_with("10000000\r\n10000001\r\n"));
    EXPECT_TRUE(text.ends_with("10009499\r\n"));
}

TEST_F(TextExport, ExportsTheHeadersCountButNeverPastTheFile) {
    const auto ones = [](std::uint64_t i) { return std::vector<std::int32_t>{static_cast<std::int32_t>(i)}; };
    // Still counting 0 (a file that was not closed): empty text.
    write(testsupport::recorderHead(1, kStart), 3, ones, /*finish=*/false);
    auto result = exportChannelText(data());
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_EQ(result.records, 0u);
    EXPECT_EQ(testsupport::readFileBytes(result.files.at(0)), "");

    // A header that counts more than the file holds: the records that are there.
    write(testsupport::recorderHead(1, kStart), 3, ones);
    std::string bytes = testsupport::readFileBytes(data());
    // Raises the count at offset 272 from 3 to 9. The length 4 is given because the text contains
    // zero bytes and would otherwise end after the first byte.
    bytes.replace(272, 4, std::string("\x09\0\0\0", 4));
    bytes.resize(bytes.size() - 3);  // and the last record cut
    testsupport::writeFileBytes(data(), bytes);
    result = exportChannelText(data());
    ASSERT_TRUE(result.ok) << result.detail;
    // The third record lacks its last 3 bytes, so two whole records remain and the count of 9 is
    // not followed.
    EXPECT_EQ(result.records, 2u);
    EXPECT_EQ(testsupport::readFileBytes(result.files.at(0)), "0\r\n1\r\n");
}

TEST_F(TextExport, ThreeChannelsOfNarrowSamplesGoToTheirOwnFiles) {
    formats::EventFileHead head = testsupport::recorderHead(2, kStart);
    head.stations[0].block.bitsPerSample = 16;
    head.stations[0].block.channelCount = 3;
    // The channel list must have as many entries as channelCount announces.
    head.stations[0].channels.resize(3);
    write(head, 2, [](std::uint64_t i) {
        const auto k = static_cast<std::int32_t>(i);
        // Samples are stored channel after channel: at rate 2 the first pair belongs to channel 0,
        // the next to channel 1, the last to channel 2. The values -32768 and 32767 are the ends
        // of 16 bits and show that the sign is kept on reading.
        return std::vector<std::int32_t>{k, -1 - k, 100 + k, -32768, 300 + k, 32767};
    });
    const auto result = exportChannelText(data());
    ASSERT_TRUE(result.ok) << result.detail;
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[1], dir_.path() / "2024030507000901.31073e");
    EXPECT_EQ(testsupport::readFileBytes(result.files[0]), "0\r\n-1\r\n1\r\n-2\r\n");
    EXPECT_EQ(testsupport::readFileBytes(result.files[1]), "100\r\n-32768\r\n101\r\n-32768\r\n");
    EXPECT_EQ(testsupport::readFileBytes(result.files[2]), "300\r\n32767\r\n301\r\n32767\r\n");
}

TEST_F(TextExport, FailuresSayWhatAndLeaveTheDataFileAlone) {
    // No data file has been written yet, so this is the missing-file case.
    auto result = exportChannelText(data());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.files.empty());
    EXPECT_NE(result.detail.find("2024030507000901.dat"), std::string::npos) << result.detail;

    testsupport::writeFileBytes(data(), "not a data file");
    result = exportChannelText(data());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.files.empty());

    write(testsupport::recorderHead(1, kStart), 1,
          [](std::uint64_t) { return std::vector<std::int32_t>{5}; });
    const std::string before = testsupport::readFileBytes(data());
    // A folder that already has the text file's name keeps that file from being created, while the
    // data file itself stays readable.
    fs::create_directory(dir_.path() / "2024030507000901.31073u");  // a folder where the text goes
    result = exportChannelText(data());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.detail.find("31073u"), std::string::npos) << result.detail;
    EXPECT_EQ(testsupport::readFileBytes(data()), before);
}

}  // namespace

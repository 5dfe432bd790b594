// SAC files from "digital event" files, read back with a reader written here from the public
// SAC layout (not the writer's code).
#include "ftp-tool/convert/sac_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/event_file_writer.h"
#include "platform/text/fixed_field.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

constexpr std::int32_t kStart = 1700000000;  // 2023-11-14 22:13:20 UTC, day 318

// Each vector restarts its index at its own section: `f[n]` is header word n, while `i[n]` is word
// 70 + n, so the sample count in word 79 is `i[9]`. The text starts at byte 440 (110 words of 4
// bytes) and the samples at byte 632, which is word 158.
struct SacRead {
    std::vector<float> f;         // words 0..69
    std::vector<std::int32_t> i;  // words 70..109
    std::string text;             // bytes 440..631
    std::vector<float> data;
    std::size_t size = 0;

    // Takes the offset within the whole file, so checks can use header positions directly: byte
    // 448 becomes index 8 of `text`. `byte` must be at least 440, or the unsigned subtraction
    // wraps and `substr` throws.
    std::string slot(std::size_t byte, std::size_t width) const { return text.substr(byte - 440, width); }
};

// Little-endian, as the file says through its header version.
SacRead readSac(const std::filesystem::path& path) {
    SacRead s;
    const std::string bytes = testsupport::readFileBytes(path);
    s.size = bytes.size();
    // `word` and `substr` below index without checking, so a short file has to stop here.
    // ADD_FAILURE is used because gtest's fatal assertions cannot return from a function with a
    // result; the caller gets the size and empty vectors.
    if (bytes.size() < 632) {
        ADD_FAILURE() << path << " is shorter than a SAC header";
        return s;
    }
    // Builds the value from the highest byte down, so the result does not depend on the host's
    // byte order: bytes 01 02 00 00 give 513. The cast to unsigned char keeps bytes from 0x80 up
    // from being sign-extended over the others.
    auto word = [&](std::size_t w) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(bytes[4 * w + static_cast<std::size_t>(k)]);
        return v;
    };
    for (std::size_t w = 0; w < 70; ++w) s.f.push_back(std::bit_cast<float>(word(w)));
    for (std::size_t w = 70; w < 110; ++w) s.i.push_back(static_cast<std::int32_t>(word(w)));
    s.text = bytes.substr(440, 192);
    // The division drops a trailing partial word, so a file of uneven length shows up in `size`
    // and not here.
    for (std::size_t w = 158; w < bytes.size() / 4; ++w) s.data.push_back(std::bit_cast<float>(word(w)));
    return s;
}

// Two channels with different names and component numbers, so that a mix-up between them is
// visible in the exported headers. `channelCount` and the size of `channels` are kept equal.
formats::EventFileHead head(int rate) {
    auto h = testsupport::recorderHead(rate, kStart, "STA1");
    auto& station = h.stations[0];
    station.block.latitude = 39.5f;
    station.block.longitude = 116.25f;
    station.block.elevation = 43.0f;
    station.block.channelCount = 2;
    station.channels.resize(2);
    text::writeFixedField(station.channels[0].componentName, "UD");
    text::writeFixedField(station.channels[1].componentName, "EW");
    station.channels[1].componentNumber = 1;
    return h;
}

TEST(SacExport, HeaderFieldsAndSamplesReadBack) {
    // At UTC+8 the start would read 06:13:20 on day 319, so a conversion through local time would
    // fail both the hour and the day checks.
    testsupport::ScopedTimeZone tz("Asia/Shanghai");  // the SAC times stay UTC
    testsupport::TempFolder dir;
    const int rate = 100;
    const auto path = dir.path() / "abc.evt";
    // The expected samples per channel, joined over all seconds, while the event file holds them
    // second by second.
    std::vector<std::vector<std::int32_t>> channels(2);
    {
        formats::EventFileWriter writer;
        ASSERT_TRUE(writer.create(path, head(rate)));
        for (std::uint64_t r = 0; r < 4; ++r) {
            formats::EventSecondRecord record;
            formats::EventStationSecond second;
            // Record 2 carries a nonzero code and only zeros. Its 100 samples must still appear in
            // the output, keeping the later ones at their right time.
            second.code = r == 2 ? 1 : 0;
            for (int c = 0; c < 2; ++c) {
                for (int x = 0; x < rate; ++x) {
                    // Channel 0 runs from -1500 (r = 0, x = 0) to 3000 + 99 * 37 - 1500 = 5163,
                    // and channel 1 is its mirror image. Minimum and maximum therefore differ
                    // between the channels.
                    const std::int32_t v =
                        r == 2 ? 0
                               : (c == 0 ? 1 : -1) * (static_cast<std::int32_t>(r) * 1000 + x * 37 - 1500);
                    // Within a second the samples lie channel after channel: 100 of the first,
                    // then 100 of the second.
                    second.samples.push_back(v);
                    channels[static_cast<std::size_t>(c)].push_back(v);
                }
            }
            record.stations.push_back(second);
            ASSERT_TRUE(writer.writeRecord(r, record));
        }
        ASSERT_TRUE(writer.finish());
    }

    const auto result = ftptool::writeSacFiles(path, dir.path() / "abc");
    ASSERT_TRUE(result.ok) << result.detail;
    ASSERT_EQ(result.files.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        char name[16];
        std::snprintf(name, sizeof name, "abc_%03zu.sac", c);
        EXPECT_EQ(result.files[c], dir.path() / name);
        const SacRead s = readSac(dir.path() / name);
        const auto& want = channels[c];
        // Four seconds at 100 samples make 400 floats, so 632 + 1600 = 2232 bytes. Both size
        // checks are fatal because the loop below indexes `s.data` by `want`.
        ASSERT_EQ(s.size, 632 + 4 * want.size());
        ASSERT_EQ(s.data.size(), want.size());
        // Exact comparison works because every value is far below 2^24, where a float still holds
        // each integer.
        for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(s.data[k], static_cast<float>(want[k])) << k;

        const auto [lo, hi] = std::minmax_element(want.begin(), want.end());
        double sum = 0;
        for (auto v : want) sum += v;
        EXPECT_FLOAT_EQ(s.f[0], 0.01f);                               // DELTA
        EXPECT_EQ(s.f[1], static_cast<float>(*lo));                   // DEPMIN
        EXPECT_EQ(s.f[2], static_cast<float>(*hi));                   // DEPMAX
        EXPECT_EQ(s.f[3], -12345.0f);                                 // SCALE undefined
        EXPECT_EQ(s.f[5], 0.0f);                                      // B
        // The time of the last sample, not the length of the recording: 399 intervals give 3.99 s,
        // not 4.
        EXPECT_FLOAT_EQ(s.f[6], 399 * 0.01f);                         // E
        EXPECT_EQ(s.f[7], -12345.0f);                                 // O
        EXPECT_EQ(s.f[31], 39.5f);                                    // STLA
        EXPECT_EQ(s.f[32], 116.25f);                                  // STLO
        EXPECT_EQ(s.f[33], 43.0f);                                    // STEL
        EXPECT_FLOAT_EQ(s.f[56], static_cast<float>(sum / 400));      // DEPMEN
        EXPECT_EQ(s.f[57], c == 0 ? 0.0f : 90.0f);                    // CMPAZ
        // SAC counts this angle from vertical up, so UD has 0 and the horizontal EW has 90; its
        // azimuth of 90 above is east.
        EXPECT_EQ(s.f[58], c == 0 ? 0.0f : 90.0f);                    // CMPINC
        EXPECT_EQ(s.i[0], 2023);                                      // NZYEAR
        // Counted from 1: the 304 days up to the end of October 2023 plus 14.
        EXPECT_EQ(s.i[1], 318);                                       // NZJDAY
        EXPECT_EQ(s.i[2], 22);                                        // NZHOUR
        EXPECT_EQ(s.i[3], 13);                                        // NZMIN
        EXPECT_EQ(s.i[4], 20);                                        // NZSEC
        EXPECT_EQ(s.i[5], 0);                                         // NZMSEC
        EXPECT_EQ(s.i[6], 6);                                         // NVHDR
        EXPECT_EQ(s.i[7], -12345);                                    // NORID
        EXPECT_EQ(s.i[9], 400);                                       // NPTS
        EXPECT_EQ(s.i[15], 1);                                        // IFTYPE = ITIME
        EXPECT_EQ(s.i[16], 5);                                        // IDEP = IUNKN
        EXPECT_EQ(s.i[17], 9);                                        // IZTYPE = IB
        EXPECT_EQ(s.i[35], 1);                                        // LEVEN
        EXPECT_EQ(s.slot(440, 8), "STA1    ");                        // KSTNM
        EXPECT_EQ(s.slot(448, 16), "-12345          ");               // KEVNM, 16 wide
        EXPECT_EQ(s.slot(464, 8), "-12345  ");                        // KHOLE
        EXPECT_EQ(s.slot(600, 8), c == 0 ? "UD      " : "EW      ");  // KCMPNM
        EXPECT_EQ(s.slot(608, 8), "-12345  ");                        // KNETWK
        EXPECT_EQ(s.slot(624, 8), "-12345  ");                        // KINST
    }
}

// The C-style entry point answers 1 for success and 0 for failure. The cases go from unreadable
// input to an output that fails halfway, then end with a success under the same stem.
TEST(SacExport, Evt2SACBinReportsFailureAndLeavesNoFiles) {
    testsupport::TempFolder dir;
    const std::string stem = (dir.path() / "x").string();
    EXPECT_EQ(Evt2SACBin((dir.path() / "missing.evt").c_str(), stem.c_str()), 0);
    EXPECT_EQ(Evt2SACBin(nullptr, stem.c_str()), 0);
    testsupport::writeFileBytes(dir.path() / "bad.evt", "digital event, but nothing else");
    EXPECT_EQ(Evt2SACBin((dir.path() / "bad.evt").c_str(), stem.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x_000.sac"));

    testsupport::writeNumberedFile(dir.path() / "good.evt", head(10), 2, 1);
    const std::string noFolder = (dir.path() / "no" / "x").string();
    EXPECT_EQ(Evt2SACBin((dir.path() / "good.evt").c_str(), noFolder.c_str()), 0);
    // A directory under the second file's name makes only that file fail, when the first may
    // already be written. The check for `x_000.sac` below thus covers removal of a partial result.
    std::filesystem::create_directory(dir.path() / "x_001.sac");  // the second file cannot be made
    EXPECT_EQ(Evt2SACBin((dir.path() / "good.evt").c_str(), stem.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x_000.sac"));
    std::filesystem::remove(dir.path() / "x_001.sac");
    EXPECT_EQ(Evt2SACBin((dir.path() / "good.evt").c_str(), stem.c_str()), 1);
    // Two records at 10 samples per second give 20 samples per channel.
    EXPECT_EQ(readSac(dir.path() / "x_001.sac").i[9], 20);
}

}  // namespace

// Merging three component files: byte-exact output on small inputs that start at different
// seconds and end at different lengths, and the inputs that must not be merged.
#include "monitor/core/recorder/component_file_merger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/event_file_head.h"
#include "formats/event_file_reader.h"
#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "platform/file/folder_below.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using monitor::CComponentFileMerger;
using monitor::MergeOutcome;
using testsupport::ScopedTimeZone;

constexpr std::int32_t kStart = 1709593209;  // 2024-03-05 07:00:09 in UTC+8
// At two samples per second a merged record takes 28 bytes: 4 for the code and 3 x 2 x 4 for the
// samples.
constexpr int kRate = 2;

// The samples the fixture writes: component t, its record i, sample j; small, some negative.
std::int32_t value(int t, std::uint64_t i, int j) {
    // Component 2, record 3, sample 1 gives -231. With fewer than ten records and samples each
    // digit tells where a value came from, so a mixed-up component or record shows in the bytes.
    const auto v = static_cast<std::int32_t>(t * 100 + static_cast<int>(i) * 10 + j);
    return j % 2 ? -v : v;
}

// Builds the bytes by shifting, low byte first, so the expected file does not depend on the byte
// order of the host. The cast to unsigned comes before the shift, so no sign bits are involved.
std::string le32(std::int32_t v) {
    std::string out(4, '\0');
    for (int b = 0; b < 4; ++b)
        out[static_cast<std::size_t>(b)] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * b));
    return out;
}

// The low two bytes of the 32-bit form are the 16-bit form, for negative values too.
std::string le16(std::int16_t v) {
    return le32(v).substr(0, 2);
}

// Describes one input file. The defaults give four records of one 32-bit channel at the common
// rate, so a case names only what it changes.
struct Component {
    Component(std::int32_t start_ = kStart, std::uint64_t records_ = 4, std::vector<std::int32_t> codes_ = {},
              int rate_ = kRate, int bits_ = 32, int channels_ = 1)
        : start(start_),
          records(records_),
          codes(std::move(codes_)),
          rate(rate_),
          bits(bits_),
          channels(channels_) {}
    std::int32_t start;
    std::uint64_t records;
    std::vector<std::int32_t> codes;  // per record; 0 when missing
    int rate;
    int bits;
    int channels;
};

class Merger : public ::testing::Test {
  protected:
    // The three inputs share one file name and differ only by folder, 01 to 03; the output lies
    // one level above them.
    fs::path input(int t) const { return dir_.path() / "TEST" / ("0" + std::to_string(t + 1)) / "in.dat"; }
    fs::path output() const { return dir_.path() / "TEST" / "20240305070009_00.dat"; }

    void SetUp() override {
        for (int t = 0; t < 3; ++t) fs::create_directories(input(t).parent_path());
    }

    void write(int t, const Component& c) {
        static const char* names[] = {"U-D", "E-W", "N-S"};
        formats::EventFileHead head = testsupport::recorderHead(c.rate, c.start, "TEST", names[t], 0);
        // The header must be complete before create(), because the writer's layout, and so the
        // record size used below, is taken after it.
        head.stations[0].block.bitsPerSample = static_cast<std::int16_t>(c.bits);
        head.stations[0].block.channelCount = c.channels;
        head.stations[0].channels.resize(static_cast<std::size_t>(c.channels));
        formats::EventFileWriter w;
        ASSERT_TRUE(w.create(input(t), head));
        for (std::uint64_t i = 0; i < c.records; ++i) {
            std::vector<std::int32_t> samples;
            for (int j = 0; j < c.rate * c.channels; ++j) samples.push_back(value(t, i, j));
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w.layout().recordBytes));
            // Encodes the record by hand because the code differs from record to record. Records
            // beyond the end of the list get code 0.
            ASSERT_TRUE(formats::encodeStationSecond(w.layout(), i < c.codes.size() ? c.codes[i] : 0, samples,
                                                     bytes));
            ASSERT_TRUE(w.writeRecords(i, bytes));
        }
        ASSERT_TRUE(w.finish());
    }

    // The merged file as it must be, assembled from the inputs' raw bytes and the fixture's
    // numbers: start `start` (local fields `local`), `n` records, input t from record skip[t].
    std::string expected(const std::array<Component, 3>& in, std::int32_t start,
                         const std::vector<int>& local, std::uint64_t n) const {
        std::array<std::string, 3> raw;
        for (int t = 0; t < 3; ++t) raw[static_cast<std::size_t>(t)] = testsupport::readFileBytes(input(t));
        // The file head of 276 bytes and the station block of 120 are taken from input 0; the
        // lines below then replace only what merging must change.
        std::string out = raw[0].substr(0, 276 + 120);
        out.replace(256, 4, le32(start));
        // Six 16-bit values from 260 to 271, which end just where the record count begins.
        for (std::size_t f = 0; f < 6; ++f)
            out.replace(260 + 2 * f, 2, le16(static_cast<std::int16_t>(local[f])));
        out.replace(272, 4, le32(static_cast<std::int32_t>(n)));
        // Each input has one channel, the merged station three. The count lies 44 bytes into the
        // station block.
        out.replace(276 + 44, 4, le32(3));
        for (int t = 0; t < 3; ++t) {
            // Each input's only channel block starts at 396 and is copied whole, except for the
            // channel number at its offset 12, which becomes the input's position.
            std::string block = raw[static_cast<std::size_t>(t)].substr(396, 12312);
            block.replace(12, 4, le32(t));
            out += block;
        }
        for (std::uint64_t k = 0; k < n; ++k) {
            std::int32_t code = 0;
            // Stops at the first non-zero code, so input 0 wins over input 1 and input 1 over
            // input 2.
            for (int t = 0; t < 3 && code == 0; ++t) {
                const auto& c = in[static_cast<std::size_t>(t)];
                // Skips the seconds before the common start: an input that began one second
                // earlier supplies record k + 1. The start must not lie before any input's own, or
                // the unsigned difference would wrap to a huge index.
                const std::uint64_t i = static_cast<std::uint64_t>(start - c.start) + k;
                code = i < c.codes.size() ? c.codes[i] : 0;
            }
            out += le32(code);
            for (int t = 0; t < 3; ++t) {
                const std::uint64_t i =
                    static_cast<std::uint64_t>(start - in[static_cast<std::size_t>(t)].start) + k;
                // Uses the common rate and 32-bit samples, so this helper fits only inputs that
                // keep those defaults.
                for (int j = 0; j < kRate; ++j) out += le32(value(t, i, j));
            }
        }
        return out;
    }

    testsupport::TempFolder dir_;
};

struct MergeCase {
    const char* name;
    std::array<Component, 3> inputs;
    std::int32_t start;
    std::vector<int> local;  // year, month, day, hour, minute, second of the start
    std::uint64_t records;
};

TEST_F(Merger, AlignsOnTheLatestStartAndStopsAtTheShortestInput) {
    // The header holds local time as well, so the zone is fixed for the test. In this notation
    // CST-8 means 8 hours ahead of UTC, which makes the start 07:00:09 on any machine.
    ScopedTimeZone tz("CST-8");
    const std::vector<int> at09 = {2024, 3, 5, 7, 0, 9};
    const std::vector<int> at10 = {2024, 3, 5, 7, 0, 10};
    // The record count is the smallest of what each input has left after skipping. With 3 records
    // from 09 and 5 from 10 twice, the first input has 2 left, so the result is 2. In the last
    // case the four merged codes are 2, 4, 6 and 0.
    const std::vector<MergeCase> cases = {
        {"starts 09, 09, 10: the first record of inputs 0 and 1 is skipped",
         {Component{kStart, 5, {0, 0, 0, 0, 0}}, Component{kStart, 5}, Component{kStart + 1, 4}},
         kStart + 1,
         at10,
         4},
        {"the shortest input limits the count",
         {Component{kStart, 6}, Component{kStart, 3}, Component{kStart, 5}},
         kStart,
         at09,
         3},
        {"the earlier input is also the shortest: no read past its end",
         {Component{kStart, 3}, Component{kStart + 1, 5}, Component{kStart + 1, 5}},
         kStart + 1,
         at10,
         2},
        {"codes: the first non-zero of the three, input 0's when set",
         {Component{kStart, 4, {0, 4, 0, 0}}, Component{kStart, 4, {2, 2, 0, 0}},
          Component{kStart, 4, {6, 6, 6, 0}}},
         kStart,
         at09,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int t = 0; t < 3; ++t) write(t, c.inputs[static_cast<std::size_t>(t)]);
        CComponentFileMerger merger;
        const auto result = merger.Merge({input(0), input(1), input(2)}, output());
        ASSERT_TRUE(result.merged()) << result.detail;
        EXPECT_EQ(result.startTime, c.start);
        EXPECT_EQ(result.records, c.records);
        const std::string want = expected(c.inputs, c.start, c.local, c.records);
        const std::string got = testsupport::readFileBytes(output());
        // The sizes must match before the bytes are compared, since std::mismatch below walks the
        // expected text for as long as the merged one lasts.
        ASSERT_EQ(got.size(), want.size());
        // Compared as a plain condition, so that a failure prints the first differing offset and
        // not two binary files of over 37000 bytes.
        EXPECT_TRUE(got == want) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();

        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(output()).mine());
        EXPECT_TRUE(reader.closedCleanly());
        // 276 + 120 + 3 x 12312 bytes: the head, one station block and three channel blocks.
        EXPECT_EQ(reader.layout().headBytes, 37332u);
    }
}

TEST_F(Merger, RefusesInputsThatCannotBeMergedAndLeavesNoOutput) {
    struct Refusal {
        const char* name;
        std::function<void()> prepare;
        MergeOutcome outcome;
        // A fragment that must occur in the message, so the wording around it may change.
        const char* detail;
    };
    const Component plain;
    const std::vector<Refusal> cases = {
        {"a different rate",
         [&, this] {
             write(0, plain);
             write(1, Component{kStart, 4, {}, 5});
             write(2, plain);
         },
         MergeOutcome::FormatsDiffer, "samples per second"},
        {"a different sample width",
         [&, this] {
             write(0, plain);
             write(1, plain);
             write(2, Component{kStart, 4, {}, kRate, 16});
         },
         MergeOutcome::FormatsDiffer, "16 bits"},
        {"an input of three channels",
         [&, this] {
             write(0, plain);
             write(1, Component{kStart, 4, {}, kRate, 32, 3});
             write(2, plain);
         },
         MergeOutcome::InputNotMergeable, "one station of one channel"},
        {"a missing input",
         [&, this] {
             write(0, plain);
             write(1, plain);
         },
         MergeOutcome::InputUnreadable, "in.dat"},
        {"a damaged input",
         [&, this] {
             write(0, plain);
             write(1, plain);
             write(2, plain);
             std::string bytes = testsupport::readFileBytes(input(2));
             // Sets the station count at offset 120 to 0 in an otherwise whole file, so the file
             // opens but its header cannot be accepted.
             bytes.replace(120, 4, le32(0));
             testsupport::writeFileBytes(input(2), bytes);
         },
         MergeOutcome::InputUnreadable, "station count 0"},
        {"inputs of different hours",
         [&, this] {
             // Inputs 0 and 1 begin an hour after input 2, which holds only 4 seconds and so has
             // nothing left at the common start.
             write(0, Component{kStart + 3600, 4});
             write(1, Component{kStart + 3600, 4});
             write(2, Component{kStart, 4});
         },
         MergeOutcome::NoCommonSeconds, "no second in common"},
        {"empty inputs",
         [&, this] {
             for (int t = 0; t < 3; ++t) write(t, Component{kStart, 0});
         },
         MergeOutcome::NoCommonSeconds, "no second in common"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Input files of the case before are removed first; otherwise the missing-input case would
        // find an old one in place and merge it.
        for (int t = 0; t < 3; ++t) fs::remove(input(t));
        c.prepare();
        CComponentFileMerger merger;
        const auto result = merger.Merge({input(0), input(1), input(2)}, output());
        EXPECT_EQ(result.outcome, c.outcome) << result.detail;
        EXPECT_NE(result.detail.find(c.detail), std::string::npos) << result.detail;
        EXPECT_FALSE(fs::exists(output()));
    }
}

TEST_F(Merger, AWriteThatFailsRemovesTheOutput) {
    for (int t = 0; t < 3; ++t) write(t, Component{kStart, 200});
    CComponentFileMerger merger;
    {
        // Room for the head and 100 of the 200 records, so the write fails midway and not at the
        // start. The limit ends with the block and must be gone before the merges that follow.
        testsupport::ScopedFileSizeLimit limit(37332 + 100 * 28);
        if (!limit.active()) GTEST_SKIP() << "cannot limit the file size";
        const auto result = merger.Merge({input(0), input(1), input(2)}, output());
        EXPECT_EQ(result.outcome, MergeOutcome::WriteFailed) << result.detail;
    }
    EXPECT_FALSE(fs::exists(output()));

    // The same merger object is used again after a failure, here with an output folder that does
    // not exist.
    const auto noFolder = merger.Merge({input(0), input(1), input(2)}, dir_.path() / "missing" / "x_00.dat");
    EXPECT_EQ(noFolder.outcome, MergeOutcome::WriteFailed);
    EXPECT_NE(noFolder.detail.find("missing"), std::string::npos) << noFolder.detail;

    // The inputs are untouched and merge once there is room.
    const auto result = merger.Merge({input(0), input(1), input(2)}, output());
    ASSERT_TRUE(result.merged()) << result.detail;
    EXPECT_EQ(result.records, 200u);
}

// In its held-open folder, the merged file replaces an earlier one of its name only when whole:
// a write that fails leaves the earlier file byte for byte and no file of its own beside it.
TEST_F(Merger, AWriteThatFailsInTheFolderLeavesAnEarlierMergedFileAsItWas) {
    for (int t = 0; t < 3; ++t) write(t, Component{kStart, 200});
    const std::string earlier = "an earlier merged file of this hour";
    testsupport::writeFileBytes(output(), earlier);
    // Must stay open through both merges below, which get a pointer to it.
    file::OpenFolder folder;
    ASSERT_TRUE(file::OpenFolder::open(output().parent_path(), folder).ok);
    // Lists the folder by name. The order of a directory iterator is unspecified, so the names are
    // sorted to make two lists comparable.
    const auto entriesNow = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(output().parent_path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entriesNow();
    CComponentFileMerger merger;
    {
        testsupport::ScopedFileSizeLimit limit(37332 + 100 * 28);
        if (!limit.active()) GTEST_SKIP() << "cannot limit the file size";
        const auto result = merger.Merge({input(0), input(1), input(2)}, output(), &folder);
        EXPECT_EQ(result.outcome, MergeOutcome::WriteFailed) << result.detail;
    }
    EXPECT_EQ(testsupport::readFileBytes(output()), earlier);
    // The same names as before the attempt: a partly written file under another name would show up
    // here.
    EXPECT_EQ(entriesNow(), before);

    const auto result = merger.Merge({input(0), input(1), input(2)}, output(), &folder);
    ASSERT_TRUE(result.merged()) << result.detail;
    EXPECT_EQ(result.records, 200u);
    // The new file took over the name of the earlier one, so the list is unchanged even though the
    // content, compared next, is not.
    EXPECT_EQ(entriesNow(), before);
    EXPECT_NE(testsupport::readFileBytes(output()), earlier);
}

}  // namespace

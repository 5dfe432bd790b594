// Reading a "digital event" file channel by channel: every channel's samples in time order across
// chunk boundaries and stations of different widths, the visitor's stop, and the text export's
// refusal of files that do not match the channels.
#include "formats/event_channel_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "formats/channel_text_files.h"
#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "support/event_files.h"
#include "support/temp_folder.h"

namespace {

// Only feeds the start time of the head; no check in these tests depends on it.
constexpr std::int32_t kStart = 1'700'000'000;
// More than one chunk, the last one partial.
constexpr std::uint64_t kRecords = formats::kEventChannelChunkRecords + 44;

// Station 0: two 16-bit channels at 5 per second; station 1: one 24-bit channel at 3 per second.
formats::EventFileHead twoStationHead() {
    // The helper's head has one station with one channel; the lines below widen it into the first
    // of two stations.
    formats::EventFileHead head = testsupport::recorderHead(5, kStart);
    formats::EventStation& first = head.stations[0];
    // Sample widths and rates differ between the stations on purpose, so a wrong stride shows up
    // as wrong samples. One record takes 4 + 2 * 5 * 2 = 24 bytes for this station and 4 + 1 * 3 *
    // 4 = 16 for the next, as 24-bit samples are stored in four bytes.
    first.block.bitsPerSample = 16;
    first.block.channelCount = 2;
    // The channel list must grow with channelCount, since a head whose counts and blocks disagree
    // does not validate.
    first.channels.push_back(first.channels[0]);
    first.channels[1].componentNumber = 1;
    formats::EventStation second;
    second.block.stationNumber = 2;
    second.block.bitsPerSample = 24;
    second.block.samplesPerSecond = 3;
    second.block.channelCount = 1;
    second.channels.resize(1);
    head.stations.push_back(second);
    // Has to equal the number of entries in stations for the same reason.
    head.header.stationCount = 2;
    return head;
}

// Gathers what the reader hands over. Channels are numbered straight through the stations, so 0
// and 1 belong to the first station and 2 to the second.
struct Collector : formats::EventChannelVisitor {
    std::vector<std::vector<std::int32_t>> channels = std::vector<std::vector<std::int32_t>>(3);
    std::vector<std::uint64_t> chunks;
    // The default matches no channel, so a plain Collector runs to the end.
    std::size_t stopAtChannel = SIZE_MAX;

    bool channelSamples(std::size_t channel, std::span<const std::int32_t> samples,
                        std::string& problem) override {
        // Tested before the samples are stored, so the refused channel keeps nothing from that
        // chunk.
        if (channel == stopAtChannel) {
            problem = "stopped at channel " + std::to_string(channel);
            return false;
        }
        // Chunks are appended in the order they arrive, so a chunk delivered out of order would
        // break the comparison with the expected samples; at() throws on a channel number past the
        // three slots.
        channels.at(channel).insert(channels.at(channel).end(), samples.begin(), samples.end());
        return true;
    }
    // Stores the running total the reader reports, not the size of the chunk.
    bool chunkDone(std::uint64_t records, std::string&) override {
        chunks.push_back(records);
        return true;
    }
};

class EventChannelReader : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.path() / "two.dat";
        testsupport::writeNumberedFile(path_, twoStationHead(), kRecords, 3);
        ASSERT_TRUE(reader_.open(path_).mine());
    }

    // Declared before reader_, so it is destroyed after it and the folder outlives the reader that
    // works on a file inside it.
    testsupport::TempFolder folder_;
    std::filesystem::path path_;
    formats::EventFileReader reader_;
};

TEST_F(EventChannelReader, EveryChannelGetsItsSamplesInTimeOrderAcrossChunks) {
    Collector collector;
    std::string problem;
    ASSERT_TRUE(formats::readEventChannels(reader_, kRecords, collector, problem)) << problem;
    // Two calls, with totals: the first full chunk, then that chunk plus the 44 records left over.
    EXPECT_EQ(collector.chunks, (std::vector<std::uint64_t>{formats::kEventChannelChunkRecords, kRecords}));

    // The same samples record by record through the record decoder.
    std::vector<std::vector<std::int32_t>> expected(3);
    const formats::EventFileLayout& layout = reader_.layout();
    // Holds exactly one record, because the loop below reads one at a time and so never depends on
    // chunking.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(layout.recordBytes));
    for (std::uint64_t k = 0; k < kRecords; ++k) {
        ASSERT_TRUE(reader_.readRecords(k, 1, bytes));
        const auto record = formats::decodeEventSecondRecord(layout, bytes);
        ASSERT_TRUE(record);
        // Not reset per station, which gives the same straight numbering the visitor sees.
        std::size_t channel = 0;
        for (std::size_t s = 0; s < layout.stations.size(); ++s) {
            const auto rate = static_cast<std::size_t>(layout.stations[s].samplesPerSecond);
            for (int c = 0; c < layout.stations[s].channelCount; ++c, ++channel) {
                // Within a station's record the samples lie channel after channel, each run as
                // long as the rate. In the first station channel 0 is samples 0 to 4 and channel 1
                // is samples 5 to 9.
                const auto from = record->stations[s].samples.begin() + static_cast<std::ptrdiff_t>(c * rate);
                expected[channel].insert(expected[channel].end(), from,
                                         from + static_cast<std::ptrdiff_t>(rate));
            }
        }
    }
    EXPECT_EQ(collector.channels, expected);
    EXPECT_EQ(collector.channels[0].size(), kRecords * 5);
    EXPECT_EQ(collector.channels[2].size(), kRecords * 3);
    EXPECT_EQ(formats::eventChannelCount(layout), 3u);
}

// Channels 0 and 1 of the first chunk arrive whole before channel 2 refuses. The chunk is then
// unfinished, so chunkDone is not called for it.
TEST_F(EventChannelReader, AVisitorThatStopsEndsTheReadingWithItsReason) {
    Collector collector;
    collector.stopAtChannel = 2;
    std::string problem;
    EXPECT_FALSE(formats::readEventChannels(reader_, kRecords, collector, problem));
    EXPECT_EQ(problem, "stopped at channel 2");
    EXPECT_TRUE(collector.chunks.empty());
    EXPECT_EQ(collector.channels[1].size(), formats::kEventChannelChunkRecords * 5);

    // Past the records the file holds: the read fails before any sample is handed over.
    Collector beyond;
    // The first chunk is complete and reported. The second would need 45 records where the file
    // has 44, so it never reaches chunkDone.
    EXPECT_FALSE(formats::readEventChannels(reader_, kRecords + 1, beyond, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(beyond.chunks, (std::vector<std::uint64_t>{formats::kEventChannelChunkRecords}));
}

TEST_F(EventChannelReader, TextFilesThatDoNotMatchTheChannelsAreRefusedWithNoneMade) {
    formats::ChannelTextJob job;
    job.line = [](std::string& out, std::int32_t v) { out += std::to_string(v) + "\n"; };
    job.paths = {folder_.path() / "a.txt", folder_.path() / "b.txt"};  // three channels
    formats::ChannelTextOutcome outcome = formats::writeChannelTextFiles(reader_, kRecords, job);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.detail.empty());
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_FALSE(std::filesystem::exists(job.paths[0]));

    // The paths now match the three channels, which leaves the single head text as the only reason
    // to refuse.
    job.paths.push_back(folder_.path() / "c.txt");
    job.heads = {"head\n"};  // heads, when given, one per channel
    EXPECT_FALSE(formats::writeChannelTextFiles(reader_, kRecords, job).ok);
    EXPECT_FALSE(std::filesystem::exists(job.paths[0]));

    job.heads.clear();
    // With both lists in order the same job goes through, which shows that the earlier refusals
    // came from the mismatch. Asking for fewer records than the file holds is allowed.
    outcome = formats::writeChannelTextFiles(reader_, 2, job);
    ASSERT_TRUE(outcome.ok) << outcome.detail;
    EXPECT_EQ(outcome.files, job.paths);
    EXPECT_EQ(outcome.records, 2u);
}

}  // namespace

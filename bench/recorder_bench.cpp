// The recorder's cost per second of data: 12 channels at 500 samples per second, each in blocks
// of 100 samples (5 a second), taken from their sample rings with the recorder's cursor and
// written as one record per channel into hourly "digital event" files. One iteration is one
// second of all 12 channels, so its time over one second is the share of a core the recording
// takes (the goal: under 0.1%, i.e. under 1 ms an iteration). The rings are filled with the
// timing paused (that is the link thread's work). Hourly files closed on the way are removed.
// The files live in the system's temporary folder (page cache, not the disk).
//
// "late" delivers each second's blocks in reverse order, so every second goes through its slot.
// The reference is a plain copy of the same bytes: each second, the blocks of every channel put
// together into one record (status word and 500 samples) and written at its place in one file
// per channel, in the same folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/event_file_writer.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/recorder/wave_file_store.h"
#include "platform/text/fixed_field.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 12;
constexpr int kRate = 500;
constexpr int kBlock = 100;
constexpr std::int32_t kStart = 1709593200;

formats::EventFileHead headFor(std::int32_t start, int rate) {
    formats::EventFileHead head;
    text::writeFixedField(head.header.typeText, formats::kEventTypeText);
    text::writeFixedField(head.header.source, formats::kMonitorSource);
    head.header.stationCount = 1;
    formats::setStartTime(head.header, start);
    formats::EventStation station;
    station.block.bitsPerSample = 32;
    station.block.samplesPerSecond = rate;
    station.block.channelCount = 1;
    formats::EventChannelBlock channel;
    text::writeFixedField(channel.componentName, "U-D");
    channel.factor = 500.0f;
    station.channels.push_back(channel);
    head.stations.push_back(std::move(station));
    return head;
}

class Recording {
  public:
    Recording() {
        for (int c = 0; c < kChannels; ++c) {
            rings_[static_cast<std::size_t>(c)] = std::make_unique<monitor::BlockRing>();
            monitor::RingAlloc(*rings_[static_cast<std::size_t>(c)], 500, kRate / kBlock);
            monitor::StoreHooks hooks;
            hooks.openFile = [this, c](formats::EventFileWriter& writer, std::int32_t start, int rate) {
                return writer.create(dir_ / (std::to_string(c) + "-" + std::to_string(start) + ".dat"),
                                     headFor(start, rate));
            };
            hooks.fileClosed = [](const monitor::ClosedStreamFile& file) {
                std::error_code ignored;
                fs::remove(file.path, ignored);
            };
            stores_[static_cast<std::size_t>(c)] =
                std::make_unique<monitor::CWaveFileStore>(monitor::SaveMode::Hourly, std::move(hooks));
        }
        samples_.resize(kBlock);
        for (int i = 0; i < kBlock; ++i) samples_[static_cast<std::size_t>(i)] = i * 37 - 1800;
    }
    ~Recording() {
        for (auto& s : stores_) s->Close();
    }

    // The link thread's part: one second of blocks into every ring.
    void fill(bool reversed) {
        for (auto& ring : rings_) {
            for (int b = 0; b < kRate / kBlock; ++b) {
                const int block = reversed ? kRate / kBlock - 1 - b : b;
                monitor::BlockHeader h;
                h.time = second_;
                h.offset = static_cast<std::int16_t>(block * kBlock);
                h.packetCode = 0x55FF;
                h.rate = kRate;
                ring->pushSamples(h, samples_);
            }
        }
        ++second_;
    }
    // The recorder's part: timer 3 over every channel.
    void record() {
        for (std::size_t c = 0; c < kChannels; ++c) {
            while (rings_[c]->read(cursors_[c], node_)) {
                if (!stores_[c]->ConsumeNode(node_)) throw std::runtime_error("write failed");
            }
        }
    }

  private:
    testsupport::TempFolder temp_;
    fs::path dir_ = temp_.path();
    std::array<std::unique_ptr<monitor::BlockRing>, kChannels> rings_;
    std::array<monitor::BlockRingCursor, kChannels> cursors_{};
    std::array<std::unique_ptr<monitor::CWaveFileStore>, kChannels> stores_;
    std::vector<std::int32_t> samples_;
    monitor::BlockRingNode node_;
    std::int32_t second_ = kStart;
};

void recordOneSecond(benchmark::State& state, bool reversed) {
    Recording recording;
    for (auto _ : state) {
        state.PauseTiming();
        recording.fill(reversed);
        state.ResumeTiming();
        recording.record();
    }
    state.SetLabel("vs BM_WriteTwelveRecordsOneSecond");
}

void BM_RecordTwelveChannelsOneSecond(benchmark::State& state) {
    recordOneSecond(state, false);
}
void BM_RecordTwelveChannelsOneSecondLate(benchmark::State& state) {
    recordOneSecond(state, true);
}

BENCHMARK(BM_RecordTwelveChannelsOneSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordTwelveChannelsOneSecondLate)->Unit(benchmark::kMicrosecond);

// The reference: the same second's bytes copied from memory into one record per channel and
// written at the record's place in the channel's file (a new file every hour, as the recorder's
// hourly files).
void BM_WriteTwelveRecordsOneSecond(benchmark::State& state) {
    const testsupport::TempFolder folder;
    const fs::path& dir = folder.path();
    std::vector<std::int32_t> blockSamples(kBlock);
    for (int i = 0; i < kBlock; ++i) blockSamples[static_cast<std::size_t>(i)] = i * 37 - 1800;
    const std::size_t recordBytes = 4 + 4 * static_cast<std::size_t>(kRate);
    std::vector<std::uint8_t> record(recordBytes);
    std::array<int, kChannels> fds{};
    fds.fill(-1);
    std::int64_t second = 0;
    auto openHour = [&] {
        for (int c = 0; c < kChannels; ++c) {
            int& fd = fds[static_cast<std::size_t>(c)];
            if (fd >= 0) ::close(fd);
            const fs::path path = dir / (std::to_string(c) + "-" + std::to_string(second) + ".dat");
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
    };
    openHour();
    for (auto _ : state) {
        if (second % 3600 == 0 && second > 0) {
            state.PauseTiming();
            for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
            openHour();
            state.ResumeTiming();
        }
        const auto offset = static_cast<off_t>((second % 3600) * static_cast<std::int64_t>(recordBytes));
        for (int c = 0; c < kChannels; ++c) {
            std::memset(record.data(), 0, 4);
            for (int b = 0; b < kRate / kBlock; ++b) {
                std::memcpy(record.data() + 4 + static_cast<std::size_t>(b) * kBlock * 4, blockSamples.data(),
                            kBlock * 4);
            }
            if (::pwrite(fds[static_cast<std::size_t>(c)], record.data(), recordBytes, offset) !=
                static_cast<ssize_t>(recordBytes))
                state.SkipWithError("write failed");
        }
        ++second;
    }
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
}
BENCHMARK(BM_WriteTwelveRecordsOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

// The recorder's cost per second of data: 12 channels at 500 samples per second, each in blocks
// of 100 samples (5 a second), taken from their sample rings with the recorder's cursor and
// written as one record per channel into hourly "digital event" files. One iteration is one
// second of all 12 channels, so its time over one second is the share of a core the recording
// takes (the goal: under 0.1%, i.e. under 1 ms an iteration). The rings are filled with the
// timing paused (that is the link thread's work). Hourly files closed on the way are removed.
// The files live in the system's temporary folder (page cache, not the disk).
//
// "late" delivers each second's blocks in reverse order, so every second goes through its slot.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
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
            while (rings_[c]->read(rings_[c]->recorderCursor, node_)) {
                if (!stores_[c]->ConsumeNode(node_)) throw std::runtime_error("write failed");
            }
        }
    }

  private:
    testsupport::TempFolder temp_;
    fs::path dir_ = temp_.path();
    std::array<std::unique_ptr<monitor::BlockRing>, kChannels> rings_;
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
}

void BM_RecordTwelveChannelsOneSecond(benchmark::State& state) {
    recordOneSecond(state, false);
}
void BM_RecordTwelveChannelsOneSecondLate(benchmark::State& state) {
    recordOneSecond(state, true);
}

BENCHMARK(BM_RecordTwelveChannelsOneSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordTwelveChannelsOneSecondLate)->Unit(benchmark::kMicrosecond);

}  // namespace

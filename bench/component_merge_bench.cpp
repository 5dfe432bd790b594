// The component file merger against a plain copy of the same bytes: three one-hour files of one
// channel at 500 samples per second (3600 records of 2004 bytes, about 7.2 MB each) merged into
// one three-component file, and the same three files copied with read and write in 1 MiB pieces.
// Bytes processed are the inputs' bytes in both cases. The files live in the system's temporary
// folder, so the page cache usually holds them: this measures the merger's own work, not a disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "monitor/core/recorder/component_file_merger.h"
#include "platform/text/fixed_field.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 500;
constexpr std::uint64_t kRecords = 3600;
constexpr std::int32_t kStart = 1709593209;

class MergeData {
  public:
    MergeData() {
        for (int t = 0; t < 3; ++t) {
            inputs_[static_cast<std::size_t>(t)] = dir_ / ("in" + std::to_string(t) + ".dat");
            writeInput(inputs_[static_cast<std::size_t>(t)], t);
            bytes_ += fs::file_size(inputs_[static_cast<std::size_t>(t)]);
        }
    }
    const std::array<fs::path, 3>& inputs() const { return inputs_; }
    fs::path output(int i) const { return dir_ / ("out" + std::to_string(i) + ".dat"); }
    std::uint64_t bytes() const { return bytes_; }

  private:
    static void writeInput(const fs::path& path, int t) {
        formats::EventFileHead head;
        text::writeFixedField(head.header.typeText, formats::kEventTypeText);
        head.header.stationCount = 1;
        formats::setStartTime(head.header, kStart);
        formats::EventStation station;
        station.block.bitsPerSample = 32;
        station.block.samplesPerSecond = kRate;
        station.block.channelCount = 1;
        station.channels.resize(1);
        head.stations.push_back(station);
        formats::EventFileWriter w;
        if (!w.create(path, head)) throw std::runtime_error("cannot create " + path.string());
        std::vector<std::int32_t> samples(kRate);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(w.layout().recordBytes));
        for (std::uint64_t i = 0; i < kRecords; ++i) {
            for (int j = 0; j < kRate; ++j) samples[static_cast<std::size_t>(j)] = t * 1000000 + j;
            formats::encodeStationSecond(w.layout(), 0, samples, record);
            if (!w.writeRecords(i, record)) throw std::runtime_error("cannot write " + path.string());
        }
        if (!w.finish()) throw std::runtime_error("cannot finish " + path.string());
    }

    testsupport::TempFolder temp_;
    fs::path dir_ = temp_.path();
    std::array<fs::path, 3> inputs_;
    std::uint64_t bytes_ = 0;
};

MergeData& data() {
    static MergeData d;
    return d;
}

void BM_MergeComponents(benchmark::State& state) {
    MergeData& d = data();
    for (auto _ : state) {
        monitor::CComponentFileMerger merger;
        const auto result = merger.Merge(d.inputs(), d.output(0));
        if (!result.merged()) state.SkipWithError(result.detail.c_str());
        benchmark::DoNotOptimize(result.records);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes()));
    state.SetLabel("vs BM_PlainCopy");
}
BENCHMARK(BM_MergeComponents)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain copy: read and write in 1 MiB pieces, no kernel copy shortcuts.
bool copyFile(const fs::path& from, const fs::path& to, std::vector<char>& buffer) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ok = ::close(out) == 0 && ok;
    return ok;
}

void BM_PlainCopy(benchmark::State& state) {
    MergeData& d = data();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        for (int t = 0; t < 3; ++t) {
            if (!copyFile(d.inputs()[static_cast<std::size_t>(t)], d.output(t + 1), buffer)) {
                state.SkipWithError("copy failed");
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes()));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

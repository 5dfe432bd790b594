// Conversion of one hour of a continuous-record file (3 channels at 500 samples per second, one
// packet per second) into a "digital event" file, against writing the same bytes from memory into
// a new file and syncing them (fdatasync, as "dd bs=1M conv=fdatasync" does), in the same run: the
// conversion should take no longer than the disk takes its output. Also the conversion of an
// instrument event file of the same hour against the same write, and the exports of that hour
// (text and SAC) against writing as many bytes into as many files. Every conversion and export
// writes its files aside and makes them durable before they take their names, so each reference
// syncs its files too.
//
// Each figure is the time of one run (ratio: ours over the reference's). Every run writes new
// files (an old one is removed first, outside the timing), as a download does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ftp-tool/convert/channel_text.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/sac_export.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recorder_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ftptool::CConvert;
using ftptool::ConvertResult;
using ftptool::WriteChannelText;
constexpr int kRate = 500;
constexpr int kChannels = 3;
constexpr int kSeconds = 3600;
constexpr std::int32_t kStart = 1700000000;

// The files of the run, made once.
struct HourFiles {
    testsupport::TempFolder dir;
    fs::path ctn;
    fs::path instrumentEvent;
    fs::path converted;  // the "digital event" file of the hour

    HourFiles() {
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0.0, 40.0);
        testsupport::CtnFileSpec spec;
        spec.rate = kRate;
        spec.channels = kChannels;
        spec.packetCount = kSeconds;
        auto bytes = testsupport::ctnHead(spec);
        testsupport::InstrumentEventSpec eventSpec;
        eventSpec.rate = kRate;
        eventSpec.firstSecond = kStart;
        eventSpec.lastSecond = kStart + kSeconds - 1;
        auto event = testsupport::instrumentEventHead(eventSpec);
        std::vector<double> level(kChannels, 0.0);
        for (int s = 0; s < kSeconds; ++s) {
            testsupport::CtnPacketSpec p;
            p.time = kStart + s;
            std::vector<std::int32_t> all;
            for (int c = 0; c < kChannels; ++c) {
                std::vector<std::int32_t> samples;
                for (int x = 0; x < kRate; ++x) {
                    level[static_cast<std::size_t>(c)] += noise(rng);
                    samples.push_back(static_cast<std::int32_t>(level[static_cast<std::size_t>(c)]));
                }
                all.insert(all.end(), samples.begin(), samples.end());
                p.samples.push_back(std::move(samples));
            }
            testsupport::append(bytes, testsupport::ctnPacket(p));
            testsupport::append(event, testsupport::instrumentEventRecord(p.time, all));
        }
        ctn = dir.path() / "hour.dat";
        instrumentEvent = dir.path() / "hour.evt.src";
        converted = dir.path() / "hour.evt";
        testsupport::writeFileBytes(ctn, std::string(bytes.begin(), bytes.end()));
        testsupport::writeFileBytes(instrumentEvent, std::string(event.begin(), event.end()));
        ftptool::CConvert c;
        c.SetPaths(converted, ctn);
        if (!c.ConvertCtnToEvent()) throw std::runtime_error("the hour does not convert");
    }
};

HourFiles& files() {
    static HourFiles f;
    return f;
}

void removeOutputs(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directory(dir);
}

// Times `run(out)` once per iteration, each time into an emptied output folder `out`.
template <class Run>
void eachIntoEmptyOutput(benchmark::State& state, Run run) {
    const fs::path out = files().dir.path() / "out";
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs(out);
        state.ResumeTiming();
        run(out);
    }
}

// Converts with `convert` (a CConvert member) from `source`; the conversion syncs its output.
void convertBench(benchmark::State& state, const fs::path& source, ConvertResult (CConvert::*convert)(),
                  const char* reference) {
    HourFiles& f = files();
    eachIntoEmptyOutput(state, [&](const fs::path& out) {
        CConvert c;
        c.SetPaths(out / "x.evt", source);
        if (!(c.*convert)()) state.SkipWithError("conversion failed");
    });
    state.counters["input_MB"] = static_cast<double>(fs::file_size(source)) / 1e6;
    state.counters["output_MB"] = static_cast<double>(fs::file_size(f.converted)) / 1e6;
    state.SetLabel(std::string("vs ") + reference);
}

void BM_ConvertContinuousRecordHourSynced(benchmark::State& state) {
    convertBench(state, files().ctn, &CConvert::ConvertCtnToEvent, "BM_WriteOutputSynced");
}
BENCHMARK(BM_ConvertContinuousRecordHourSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertInstrumentEventHourSynced(benchmark::State& state) {
    convertBench(state, files().instrumentEvent, &CConvert::ConvertInstrumentEvent, "BM_WriteOutputSynced");
}
BENCHMARK(BM_ConvertInstrumentEventHourSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes new files of `sizes` bytes from memory in 1 MiB pieces; with `sync`, each is then
// made durable with fdatasync.
void writeFiles(benchmark::State& state, const fs::path& out, const std::vector<std::uint64_t>& sizes,
                bool sync) {
    static const std::vector<char> piece(1 << 20, 0x5A);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int fd = ::open((out / ("copy" + std::to_string(i))).c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        for (std::uint64_t done = 0; ok && done < sizes[i];) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), sizes[i] - done));
            ok = ::write(fd, piece.data(), n) == static_cast<ssize_t>(n);
            done += n;
        }
        if (ok && sync) ok = ::fdatasync(fd) == 0;
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
        if (!ok) state.SkipWithError("write failed");
    }
}

// The references of the conversion: the converted file's bytes written plainly.
void writeOutputBench(benchmark::State& state, bool sync) {
    const std::vector<std::uint64_t> sizes = {fs::file_size(files().converted)};
    eachIntoEmptyOutput(state, [&](const fs::path& out) { writeFiles(state, out, sizes, sync); });
}
void BM_WriteOutputSynced(benchmark::State& state) {
    writeOutputBench(state, true);
}
BENCHMARK(BM_WriteOutputSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sizes of the files `run(out)` writes into an empty folder `out`, made once.
template <class Run>
std::vector<std::uint64_t> outputSizes(const char* name, Run run) {
    const fs::path out = files().dir.path() / name;
    removeOutputs(out);
    run(out);
    std::vector<std::uint64_t> sizes;
    for (const auto& entry : fs::directory_iterator(out)) sizes.push_back(entry.file_size());
    removeOutputs(out);
    return sizes;
}

void exportText(const fs::path& out) {
    if (!WriteChannelText(files().converted, out / "x")) throw std::runtime_error("text export failed");
}
void exportSac(const fs::path& out) {
    if (Evt2SACBin(files().converted.c_str(), (out / "x").c_str()) != 1)
        throw std::runtime_error("SAC export failed");
}

const std::vector<std::uint64_t>& textSizes() {
    static const std::vector<std::uint64_t> sizes = outputSizes("text-sizes", exportText);
    return sizes;
}
const std::vector<std::uint64_t>& sacSizes() {
    static const std::vector<std::uint64_t> sizes = outputSizes("sac-sizes", exportSac);
    return sizes;
}

void BM_ChannelTextHour(benchmark::State& state) {
    eachIntoEmptyOutput(state, exportText);
    state.counters["lines_per_file"] = 3.0 + kRate * kSeconds;
    state.SetLabel("vs BM_WriteTextSizedFiles");
}
BENCHMARK(BM_ChannelTextHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteTextSizedFiles(benchmark::State& state) {
    eachIntoEmptyOutput(state, [&](const fs::path& out) { writeFiles(state, out, textSizes(), true); });
}
BENCHMARK(BM_WriteTextSizedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SacHour(benchmark::State& state) {
    eachIntoEmptyOutput(state, exportSac);
    state.SetLabel("vs BM_WriteSacSizedFiles");
}
BENCHMARK(BM_SacHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteSacSizedFiles(benchmark::State& state) {
    eachIntoEmptyOutput(state, [&](const fs::path& out) { writeFiles(state, out, sacSizes(), true); });
}
BENCHMARK(BM_WriteSacSizedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

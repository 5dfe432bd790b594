// Conversion of one hour of a continuous-record file (3 channels at 500 samples per second, one
// packet per second) into a "digital event" file, against a plain copy of the same file and a
// plain copy of a file the size of the output, in the same run: the conversion should go at
// least as fast as the disk takes the output. Also the exports of that hour (text and SAC) and
// the conversion of an instrument event file of the same hour.
//
// Every run writes new files (an old one is removed first, outside the timing), as a download
// does; replacing a file in place would have the file system flush it on close.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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

void BM_ConvertContinuousRecordHour(benchmark::State& state) {
    HourFiles& f = files();
    eachIntoEmptyOutput(state, [&](const fs::path& out) {
        ftptool::CConvert c;
        c.SetPaths(out / "x.evt", f.ctn);
        if (!c.ConvertCtnToEvent()) state.SkipWithError("conversion failed");
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.converted)));
    state.counters["input_MB"] = static_cast<double>(fs::file_size(f.ctn)) / 1e6;
    state.counters["output_MB"] = static_cast<double>(fs::file_size(f.converted)) / 1e6;
}
BENCHMARK(BM_ConvertContinuousRecordHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertInstrumentEventHour(benchmark::State& state) {
    HourFiles& f = files();
    eachIntoEmptyOutput(state, [&](const fs::path& out) {
        ftptool::CConvert c;
        c.SetPaths(out / "x.evt", f.instrumentEvent);
        if (!c.ConvertInstrumentEvent()) state.SkipWithError("conversion failed");
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.converted)));
}
BENCHMARK(BM_ConvertInstrumentEventHour)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain copies: of the continuous-record file itself, and of a file the output's size.
void copyBench(benchmark::State& state, const fs::path& source) {
    eachIntoEmptyOutput(state, [&](const fs::path& out) { fs::copy_file(source, out / "copy"); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(source)));
}
void BM_CopyContinuousRecordHour(benchmark::State& state) {
    copyBench(state, files().ctn);
}
BENCHMARK(BM_CopyContinuousRecordHour)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CopyOutputSizedFile(benchmark::State& state) {
    copyBench(state, files().converted);
}
BENCHMARK(BM_CopyOutputSizedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copy made durable (synced): the rate the disk itself takes the output at.
void BM_CopyOutputSizedFileSynced(benchmark::State& state) {
    const fs::path source = files().converted;
    eachIntoEmptyOutput(state, [&](const fs::path& out) {
        fs::copy_file(source, out / "copy");
        const int fd = ::open((out / "copy").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("sync failed");
        if (fd >= 0) ::close(fd);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(source)));
}
BENCHMARK(BM_CopyOutputSizedFileSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChannelTextHour(benchmark::State& state) {
    HourFiles& f = files();
    eachIntoEmptyOutput(state, [&](const fs::path& out) {
        if (!ftptool::WriteChannelText(f.converted, out / "x")) state.SkipWithError("export failed");
    });
    state.counters["lines_per_file"] = 3.0 + kRate * kSeconds;
}
BENCHMARK(BM_ChannelTextHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SacHour(benchmark::State& state) {
    HourFiles& f = files();
    eachIntoEmptyOutput(state, [&](const fs::path& out) {
        if (Evt2SACBin(f.converted.c_str(), (out / "x").c_str()) != 1) state.SkipWithError("SAC failed");
    });
}
BENCHMARK(BM_SacHour)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The recorder end to end: the instrument simulator sends three channels, faster than real time,
// across a change of the local hour, to the document's real link; the recorder, started before
// the data flows and ticked as timer 3 would, writes them. Read back with the project's reader,
// every file holds exactly the samples the simulator sent, each in its second; the hourly files
// are closed with their counts and the three components of each hour merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "monitor/core/recorder/waveform_recorder.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/document_test_doubles.h"
#include "monitor/core/session/plenvar_doc.h"
#include "support/day_log_lines.h"
#include "support/event_files.h"
#include "support/loopback.h"
#include "support/temp_folder.h"
#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_signal.h"

namespace monitor::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::int32_t kFirstSecond = 1709596796;  // 2024-03-04 23:59:56 UTC
constexpr int kSeconds = 8;
constexpr int kRate = 100;
constexpr int kChannels = 3;

class QuietRecorderUi : public RecorderUi {
  public:
    bool askYesNo(int, std::string_view) override { return true; }
    void showMessage(int stringId, std::string_view text) override {
        ADD_FAILURE() << "box " << stringId << ": " << text;
    }
    void beep() override {}
};

// The simulator as an active-send instrument of three channels at `rate` on `port`, sending
// `seconds` from `start` once (channel 2 steps, the others a sine), as fast as it goes unless
// `realTime`.
sim::SimulatorOptions simulatorOptions(int port, int rate, std::int64_t start, int seconds,
                                       bool realTime = false) {
    sim::SimulatorOptions options;
    options.mode = sim::SimMode::Server;
    options.port = port;
    options.retryInterval = 20ms;
    options.verbose = false;
    options.startTime = start;
    options.seconds = seconds;
    options.realTime = realTime;
    options.reconnect = false;
    for (int c = 1; c <= kChannels; ++c) {
        sim::SimChannel channel;
        channel.number = c;
        channel.rate = rate;
        channel.signal = c == 2 ? sim::SignalKind::Steps : sim::SignalKind::Sine;
        options.channels.push_back(channel);
    }
    return options;
}

// The samples the simulator of simulatorOptions sends on `channel` (1..kChannels) in second `t`
// at `rate`.
std::vector<std::int32_t> samplesSent(int rate, int channel, std::int64_t t) {
    const sim::SimulatorOptions options = simulatorOptions(0, rate, 0, 0);
    sim::SignalShape shape = options.signal;
    shape.kind = options.channels[static_cast<std::size_t>(channel - 1)].signal;
    std::vector<std::int32_t> sent;
    for (int j = 0; j < rate; ++j) sent.push_back(sim::signalSampleAt(shape, channel, t, j, rate));
    return sent;
}

// The active-send site "SIM" of three channels at kRate on `port`.
SiteLinkRecord simulatorSite(int port) {
    SiteLinkRecord site;
    site.name = "SIM";
    site.ch_sum = kChannels;
    site.sens_sum = 1;
    site.protocol = SiteProtocol::Server;
    site.cmd_port = port;
    for (int c = 0; c < kChannels; ++c)
        site.formats[static_cast<std::size_t>(c)] = ChannelFormat{c + 1, kRate, 2, 20, 5};
    return site;
}

// Hourly recording into `folder`'s data folder, day logs in its log folder.
DocumentSettings recorderSettings(const fs::path& folder) {
    DocumentSettings settings;
    settings.appFolder = folder;
    settings.logFolder = folder / "log";
    settings.dataFolder = folder / "data";
    settings.saveMode = 0;  // hourly
    fs::create_directories(settings.logFolder);
    return settings;
}

TEST(RecorderWithSimulator, EverySampleSentIsInItsFileAtItsSecond) {
    testsupport::TempFolder folder;
    testsupport::ScopedTimeZone utc("UTC");
    const int monitorPort = testsupport::freePort();

    const sim::SimulatorOptions options = simulatorOptions(monitorPort, kRate, kFirstSecond, kSeconds);

    const SiteLinkRecord site = simulatorSite(monitorPort);
    EventLog log;
    ScriptedDocumentUi ui(log);
    const DocumentSettings settings = recorderSettings(folder.path());
    CPlenvarDoc doc(ui, settings);  // the real link
    doc.OnNewDocument();
    doc.sites().push_back(std::make_unique<CQKSitelinkObj>(site));
    ui.onChooseSite = [&](const ConnectionManagerRequest&) { return ConnectionChoice{1, 0, true}; };
    doc.OnConnectionManager();
    ASSERT_EQ(monitor::DocumentChannelGroups(doc).size(), static_cast<std::size_t>(kChannels));

    QuietRecorderUi recorderUi;
    CWaveformRecorder recorder(doc, recorderUi);
    ASSERT_TRUE(recorder.Start());  // before any data: each file opens at its first second
    ASSERT_EQ(doc.StartConnection(), 1);
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();

    // Timer 3, as often as the data comes: until every channel's last second is in its file.
    const auto end = Clock::now() + 20s;
    auto done = [&] {
        for (std::size_t s = 0; s < kChannels; ++s) {
            const CWaveFileStore* store = recorder.store(s);
            if (store == nullptr || !store->fileOpen() ||
                store->startTime() + static_cast<std::int64_t>(store->recordsInFile()) <
                    kFirstSecond + kSeconds) {
                return false;
            }
        }
        return true;
    };
    while (!done() && Clock::now() < end) {
        recorder.OnRecorderTimer();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(done()) << simLog.str();
    recorder.Stop();
    doc.StopLink();
    simulator.Stop();

    // Two hours per channel: 23:59:56..59 and 00:00:00..03.
    ASSERT_EQ(recorder.closedFiles().size(), static_cast<std::size_t>(2 * kChannels));
    for (const ClosedStreamFile& closed : recorder.closedFiles()) {
        SCOPED_TRACE(closed.path.string());
        const int channel = std::stoi(closed.path.parent_path().filename().string());
        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(closed.path).mine());
        EXPECT_TRUE(reader.closedCleanly());
        ASSERT_EQ(reader.headerRecordCount(), 4);
        const std::int32_t start = reader.head().header.startTime;
        EXPECT_EQ(start,
                  closed.path.filename().string().starts_with("20240304") ? kFirstSecond : kFirstSecond + 4);
        EXPECT_EQ(reader.head().stations[0].block.samplesPerSecond, kRate);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.layout().recordBytes));
        for (std::uint64_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(reader.readRecords(i, 1, bytes));
            const auto record = formats::decodeEventSecondRecord(reader.layout(), bytes);
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->stations[0].code, 0);
            const std::int64_t t = start + static_cast<std::int64_t>(i);
            EXPECT_EQ(record->stations[0].samples, samplesSent(kRate, channel, t)) << "second " << t;
        }
    }
    ASSERT_EQ(recorder.mergedFiles().size(), 2u);
    EXPECT_EQ(recorder.mergedFiles()[0], folder.path() / "data" / "SIM" / "20240304235956_00.dat");
    formats::EventFileReader merged;
    ASSERT_TRUE(merged.open(recorder.mergedFiles()[1]).mine());
    EXPECT_EQ(merged.head().stations[0].block.channelCount, 3);
    EXPECT_EQ(merged.headerRecordCount(), 4);
}

// The instrument restarts at twice the rate while the recorder runs: the recording goes on into
// a new set of files at the new rate, and the files at both rates hold every sample they cover.
TEST(RecorderWithSimulator, ARecordingGoesOnAcrossARateChangeIntoFilesAtTheNewRate) {
    testsupport::TempFolder folder;
    testsupport::ScopedTimeZone utc("UTC");
    const int monitorPort = testsupport::freePort();
    constexpr std::int32_t kFirst = 1709550000;  // 2024-03-04 11:00:00 UTC: one hour throughout
    constexpr int kRunSeconds = 3;
    constexpr std::int32_t kSecondRun = kFirst + 10;

    const auto simOptions = [&](int rate, std::int32_t start, bool realTime = false) {
        return simulatorOptions(monitorPort, rate, start, kRunSeconds, realTime);
    };

    const SiteLinkRecord site = simulatorSite(monitorPort);
    EventLog log;
    ScriptedDocumentUi ui(log);
    const DocumentSettings settings = recorderSettings(folder.path());
    CPlenvarDoc doc(ui, settings);
    doc.OnNewDocument();
    doc.sites().push_back(std::make_unique<CQKSitelinkObj>(site));
    ui.onChooseSite = [&](const ConnectionManagerRequest&) { return ConnectionChoice{1, 0, true}; };
    doc.OnConnectionManager();
    QuietRecorderUi recorderUi;
    CWaveformRecorder recorder(doc, recorderUi);
    ASSERT_TRUE(recorder.Start());
    ASSERT_EQ(doc.StartConnection(), 1);

    // Timers 3 and 4 while `until` is false.
    const auto runTimers = [&](const std::function<bool()>& until) {
        const auto end = Clock::now() + 20s;
        while (!until() && Clock::now() < end) {
            doc.OnStatusTimer();
            recorder.OnRecorderTimer();
            std::this_thread::sleep_for(5ms);
        }
        return until();
    };
    const auto storesReach = [&](std::int64_t second, int rate) {
        return [&recorder, second, rate] {
            if (recorder.streamCount() != static_cast<std::size_t>(kChannels)) return false;
            for (std::size_t s = 0; s < kChannels; ++s) {
                const CWaveFileStore* store = recorder.store(s);
                if (store == nullptr || !store->fileOpen() || store->rate() != rate ||
                    store->startTime() + static_cast<std::int64_t>(store->recordsInFile()) < second)
                    return false;
            }
            return true;
        };
    };
    std::ostringstream simLog;
    {
        sim::InstrumentSimulator first(simOptions(kRate, kFirst), &simLog);
        ASSERT_TRUE(first.Start()) << first.error();
        ASSERT_TRUE(runTimers(storesReach(kFirst + kRunSeconds, kRate))) << simLog.str();
        first.Stop();
    }
    {
        // In real time, so that the new files begin while the instrument still sends.
        sim::InstrumentSimulator second(simOptions(2 * kRate, kSecondRun, true), &simLog);
        ASSERT_TRUE(second.Start()) << second.error();
        const bool reached = runTimers(storesReach(kSecondRun + kRunSeconds, 2 * kRate));
        std::string state = "recording " + std::to_string(recorder.recording()) + " streams " +
                            std::to_string(recorder.streamCount()) + " bps " +
                            std::to_string(monitor::DocumentChannelGroups(doc)[0]->blocksPerSecond);
        for (std::size_t s = 0; s < recorder.streamCount(); ++s) {
            const CWaveFileStore* store = recorder.store(s);
            state += " [" + std::to_string(store->fileOpen()) + " " + std::to_string(store->rate()) + " " +
                     std::to_string(store->startTime()) + " " + std::to_string(store->recordsInFile()) + "]";
        }
        ASSERT_TRUE(reached) << state << "\n" << simLog.str() << testsupport::logText(settings.logFolder);
        second.Stop();
    }
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(doc.currentSite()->record.formats[0].samp, 2 * kRate);
    recorder.Stop();
    doc.StopLink();
    EXPECT_TRUE(ui.boxes.empty());

    // Every channel file: whole, and every record it holds is the samples sent for its second.
    std::map<int, std::set<std::int64_t>> secondsAtRate;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data" / "SIM")) {
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "SIM") continue;
        SCOPED_TRACE(entry.path().string());
        const int channel = std::stoi(entry.path().parent_path().filename().string());
        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(entry.path()).mine());
        EXPECT_TRUE(reader.closedCleanly());
        const int rate = reader.head().stations[0].block.samplesPerSecond;
        const std::int32_t start = reader.head().header.startTime;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.layout().recordBytes));
        for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(reader.headerRecordCount()); ++i) {
            ASSERT_TRUE(reader.readRecords(i, 1, bytes));
            const auto record = formats::decodeEventSecondRecord(reader.layout(), bytes);
            ASSERT_TRUE(record.has_value());
            const std::int64_t t = start + static_cast<std::int64_t>(i);
            if (record->stations[0].code != 0) continue;  // a second the connection change cut
            EXPECT_EQ(record->stations[0].samples, samplesSent(rate, channel, t)) << "second " << t;
            if (channel == 1) secondsAtRate[rate].insert(t);
        }
    }
    // Both runs are in the files: every second of the first at the old rate, and the second's at
    // the new rate from at most its first second on.
    for (std::int64_t t = kFirst; t < kFirst + kRunSeconds; ++t)
        EXPECT_TRUE(secondsAtRate[kRate].contains(t)) << t;
    for (std::int64_t t = kSecondRun + 1; t < kSecondRun + kRunSeconds; ++t)
        EXPECT_TRUE(secondsAtRate[2 * kRate].contains(t)) << t;
}

// The instrument reconnects at one rate after another while the recorder runs, sending in real
// time, so that each new rate begins while the old rings are read: every block sent is in exactly
// one file, at its own rate, and each connection makes exactly one file per channel, beginning
// with its first block.
TEST(RecorderWithSimulator, EveryBlockSentAcrossRateChangesIsInExactlyOneFile) {
    testsupport::TempFolder folder;
    testsupport::ScopedTimeZone utc("UTC");
    const int monitorPort = testsupport::freePort();
    constexpr std::int32_t kFirst = 1709550000;  // 2024-03-04 11:00:00 UTC: one hour throughout
    constexpr int kRunSeconds = 2;
    const int rates[] = {200, 500, 50, 125, 100, 20, 200, 10, 100};
    const auto runStart = [&](std::size_t run) { return kFirst + 10 * static_cast<std::int32_t>(run); };

    const SiteLinkRecord site = simulatorSite(monitorPort);
    EventLog log;
    ScriptedDocumentUi ui(log);
    const DocumentSettings settings = recorderSettings(folder.path());
    CPlenvarDoc doc(ui, settings);
    doc.OnNewDocument();
    doc.sites().push_back(std::make_unique<CQKSitelinkObj>(site));
    ui.onChooseSite = [&](const ConnectionManagerRequest&) { return ConnectionChoice{1, 0, true}; };
    doc.OnConnectionManager();
    QuietRecorderUi recorderUi;
    CWaveformRecorder recorder(doc, recorderUi);
    ASSERT_TRUE(recorder.Start());
    ASSERT_EQ(doc.StartConnection(), 1);

    std::ostringstream simLog;
    for (std::size_t run = 0; run < std::size(rates); ++run) {
        SCOPED_TRACE("run at " + std::to_string(rates[run]));
        const std::int64_t end = runStart(run) + kRunSeconds;
        sim::InstrumentSimulator simulator(
            simulatorOptions(monitorPort, rates[run], runStart(run), kRunSeconds, true), &simLog);
        ASSERT_TRUE(simulator.Start()) << simulator.error();
        // Timers 3 and 4 until every channel's file at this rate holds the run's last second.
        const auto reached = [&] {
            for (std::size_t s = 0; s < kChannels; ++s) {
                const CWaveFileStore* store = recorder.store(s);
                if (store == nullptr || !store->fileOpen() || store->rate() != rates[run] ||
                    store->startTime() + static_cast<std::int64_t>(store->recordsInFile()) < end)
                    return false;
            }
            return true;
        };
        const auto limit = Clock::now() + 20s;
        while (!reached() && Clock::now() < limit) {
            doc.OnStatusTimer();
            recorder.OnRecorderTimer();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(reached()) << simLog.str() << testsupport::logText(settings.logFolder);
        simulator.Stop();
    }
    EXPECT_TRUE(recorder.recording());
    recorder.Stop();
    doc.StopLink();
    EXPECT_TRUE(ui.boxes.empty());

    // (channel, second) -> the files that hold it whole, with the samples sent for it.
    std::map<std::pair<int, std::int64_t>, int> holders;
    std::map<int, std::vector<std::pair<std::int32_t, int>>> filesOf;  // channel -> (start, rate)
    for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data" / "SIM")) {
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "SIM") continue;
        SCOPED_TRACE(entry.path().string());
        const int channel = std::stoi(entry.path().parent_path().filename().string());
        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(entry.path()).mine());
        EXPECT_TRUE(reader.closedCleanly());
        const int rate = reader.head().stations[0].block.samplesPerSecond;
        const std::int32_t start = reader.head().header.startTime;
        filesOf[channel].emplace_back(start, rate);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.layout().recordBytes));
        for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(reader.headerRecordCount()); ++i) {
            ASSERT_TRUE(reader.readRecords(i, 1, bytes));
            const auto record = formats::decodeEventSecondRecord(reader.layout(), bytes);
            ASSERT_TRUE(record.has_value());
            const std::int64_t t = start + static_cast<std::int64_t>(i);
            EXPECT_EQ(record->stations[0].code, 0) << "second " << t;
            if (record->stations[0].code == 0 && record->stations[0].samples == samplesSent(rate, channel, t))
                ++holders[{channel, t}];
        }
    }
    std::vector<std::pair<std::int32_t, int>> expectedFiles;
    for (std::size_t run = 0; run < std::size(rates); ++run)
        expectedFiles.emplace_back(runStart(run), rates[run]);
    for (int channel = 1; channel <= kChannels; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        std::sort(filesOf[channel].begin(), filesOf[channel].end());
        EXPECT_EQ(filesOf[channel], expectedFiles);
        for (std::size_t run = 0; run < std::size(rates); ++run) {
            for (std::int64_t t = runStart(run); t < runStart(run) + kRunSeconds; ++t)
                EXPECT_EQ((holders[{channel, t}]), 1) << "second " << t;
        }
    }
}

}  // namespace
}  // namespace monitor::testing

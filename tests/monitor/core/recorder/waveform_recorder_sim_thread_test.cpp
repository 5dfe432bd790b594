// The recorder end to end: the instrument simulator sends three channels, faster than real time,
// across a change of the local hour, to the document's real link; the recorder, started before
// the data flows and ticked as timer 3 would, writes them. Read back with the project's reader,
// every file holds exactly the samples the simulator sent, each in its second; the hourly files
// are closed with their counts and the three components of each hour merged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "monitor/core/recorder/waveform_recorder.h"
#include "monitor/core/session/document_test_doubles.h"
#include "monitor/core/session/plenvar_doc.h"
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

TEST(RecorderWithSimulator, EverySampleSentIsInItsFileAtItsSecond) {
    testsupport::TempFolder folder;
    testsupport::ScopedTimeZone utc("UTC");
    const int monitorPort = testsupport::freePort();

    sim::SimulatorOptions options;
    options.mode = sim::SimMode::Server;
    options.port = monitorPort;
    options.retryInterval = 20ms;
    options.verbose = false;
    options.startTime = kFirstSecond;
    options.seconds = kSeconds;
    options.realTime = false;
    options.reconnect = false;
    for (int c = 1; c <= kChannels; ++c) {
        sim::SimChannel channel;
        channel.number = c;
        channel.rate = kRate;
        channel.signal = c == 2 ? sim::SignalKind::Steps : sim::SignalKind::Sine;
        options.channels.push_back(channel);
    }

    SiteLinkRecord site;
    site.name = "SIM";
    site.ch_sum = kChannels;
    site.sens_sum = 1;
    site.protocol = SiteProtocol::Server;
    site.cmd_port = monitorPort;
    for (int c = 0; c < kChannels; ++c)
        site.formats[static_cast<std::size_t>(c)] = ChannelFormat{c + 1, kRate, 2, 20, 5};

    EventLog log;
    ScriptedDocumentUi ui(log);
    DocumentSettings settings;
    settings.appFolder = folder.path();
    settings.logFolder = folder.path() / "log";
    settings.dataFolder = folder.path() / "data";
    settings.saveMode = 0;  // hourly
    fs::create_directories(settings.logFolder);
    CPlenvarDoc doc(ui, settings);  // the real link
    doc.OnNewDocument();
    doc.sites().push_back(std::make_unique<CQKSitelinkObj>(site));
    ui.onChooseSite = [&](const ConnectionManagerRequest&) { return ConnectionChoice{1, 0, true}; };
    doc.OnConnectionManager();
    ASSERT_EQ(doc.groups().size(), static_cast<std::size_t>(kChannels));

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
    const sim::SignalShape shape = options.signal;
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
            sim::SignalShape channelShape = shape;
            channelShape.kind = options.channels[static_cast<std::size_t>(channel - 1)].signal;
            std::vector<std::int32_t> sent;
            for (int j = 0; j < kRate; ++j)
                sent.push_back(sim::signalSampleAt(channelShape, channel, t, j, kRate));
            EXPECT_EQ(record->stations[0].samples, sent) << "second " << t;
        }
    }
    ASSERT_EQ(recorder.mergedFiles().size(), 2u);
    EXPECT_EQ(recorder.mergedFiles()[0], folder.path() / "data" / "SIM" / "20240304235956_00.dat");
    formats::EventFileReader merged;
    ASSERT_TRUE(merged.open(recorder.mergedFiles()[1]).mine());
    EXPECT_EQ(merged.head().stations[0].block.channelCount, 3);
    EXPECT_EQ(merged.headerRecordCount(), 4);
}

}  // namespace
}  // namespace monitor::testing

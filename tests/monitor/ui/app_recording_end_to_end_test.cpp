// The monitor as a user runs it, recording: the shipped demo site chosen with Connect, Ctrl+S
// (command 57603) answered Yes while the monitor listens, then the demo instrument sends a few
// seconds of its three channels faster than real time; the view's own timer 3 records them, and
// closing the monitor ends the recording. Every data file then has its final header and holds
// exactly the samples the instrument sent, each in its second.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "monitor/core/recorder/waveform_recorder.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/dialogs/connection_dlg.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/plenvar_app.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"
#include "support/config_home.h"
#include "support/event_files.h"
#include "support/loopback.h"
#include "support/qt_test_app.h"
#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_options.h"
#include "tools/instrument-sim/sim_signal.h"

namespace {

namespace fs = std::filesystem;

// The data file name expected at the end spells this second as clock time, so the two change
// together.
constexpr std::int32_t kFirstSecond = 1709622000;  // 2024-03-05 07:00:00 UTC
// Sets how many seconds the instrument sends and how many records each file must reach; the status
// pane text checked below holds the same number as a literal 6 for each channel.
constexpr int kSeconds = 6;

// Yes to the questions of this road (270 the changed port, 147 the recording), OK to the rest.
class YesMessageService : public ui::MessageService {
  public:
    // Notes the string id before answering, so the test can compare the boxes and their order. The
    // answer follows the buttons, not the id: any Yes/No box gets Yes.
    int show(const ui::MessageRequest& request) override {
        shown.push_back(request.stringId);
        return request.buttons == ui::MessageButtons::YesNo ? ui::IDYES : ui::IDOK;
    }
    std::vector<int> shown;
};

TEST(AppRecording, TheDemoInstrumentIsRecordedUntilTheMonitorCloses) {
    // The expected file name is in UTC clock time, so the zone is fixed before the monitor starts
    // and stays so to the end of the test.
    testsupport::ScopedTimeZone utc("UTC");
    QTemporaryDir startFolder;
    ASSERT_TRUE(startFolder.isValid());
    testsupport::ScopedConfigHome configHome;
    const fs::path start = fs::path(startFolder.path().toStdString());
    // The monitor gets its own copy of the shipped cfg folder, because the port typed below is
    // saved into the site list. The current folder must be switched before InitInstance, which
    // takes it as the program's folder.
    fs::copy(fs::path(PROJECT_SOURCE_DIR) / "cfg", start / "cfg", fs::copy_options::recursive);
    const fs::path oldFolder = fs::current_path();
    fs::current_path(start);
    YesMessageService messages;
    ui::ScopedMessageService installMessages(messages);

    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.mainFrame();
    monitor::CPlenvarDoc* doc = app.document();
    monitor::CWaveformRecorder* recorder = app.recorder();
    ASSERT_NE(recorder, nullptr);

    // The same free port goes to the site and to the simulator: the site listens on it and the
    // instrument connects to it.
    const int port = testsupport::freePort();
    {
        ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
            d.select(CConnectionDlg::kSiteListId, 0);
            d.type(CConnectionDlg::kPortId, std::to_string(port));
            d.press(CConnectionDlg::kConnectId);
        });
        ui::ScopedDialogRunner install(runner);
        ASSERT_TRUE(frame->executeCommand(monitor::kCmdConnectionManager));
    }
    // State 2 is reached while no instrument exists yet: the monitor is listening. Recording is
    // switched on in this state, so that the first second sent already finds the recorder running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetLinkState() == 2; }, 15000));
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdSaveWaveform));
    ASSERT_TRUE(recorder->recording());
    // Comparing the whole list also proves that no other box came up, neither during start-up nor
    // here.
    EXPECT_EQ(messages.shown, (std::vector<int>{270, 147}));

    sim::SimulatorOptions demo = sim::demoOptions();
    demo.port = port;
    demo.retryInterval = std::chrono::milliseconds(50);
    demo.realTime = false;
    demo.reconnect = false;
    // A fixed start makes the samples predictable: the check below computes them again for
    // kFirstSecond to kFirstSecond + 5.
    demo.startTime = kFirstSecond;
    demo.seconds = kSeconds;
    demo.statusPeriod = std::chrono::milliseconds(0);
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(demo, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();

    // Polled by qWaitFor, which keeps the event loop running so that the view's timer can fire.
    // The stream count is tested first, so store(s) is asked only for streams that exist.
    const auto allRecorded = [&] {
        if (recorder->streamCount() != 3) return false;
        for (std::size_t s = 0; s < 3; ++s) {
            if (recorder->store(s)->recordsInFile() < static_cast<std::uint64_t>(kSeconds)) return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allRecorded, 15000)) << simLog.str();
    EXPECT_EQ(frame->statusPaneText(monitor::kRecorderPane), QString::fromUtf8("存盘：6 6 6 "));

    // Closing the monitor ends the recording as Ctrl+S would.
    app.ExitInstance();
    simulator.Stop();
    fs::current_path(oldFolder);

    std::map<int, fs::path> files;  // by channel folder
    for (const auto& entry : fs::recursive_directory_iterator(start / "data")) {
        const std::string name = entry.path().filename().string();
        // Channel files have no underscore in their name and lie in a folder named by the channel
        // number, so a file in folder 1 gets key 1. The file with the "_00" ending lies one level
        // higher and is passed over; stoi would otherwise be given a folder name that need not be
        // a number.
        if (entry.path().extension() == ".dat" && name.find('_') == std::string::npos) {
            files[std::stoi(entry.path().parent_path().filename().string())] = entry.path();
        }
    }
    ASSERT_EQ(files.size(), 3u);
    for (const auto& [channel, path] : files) {
        SCOPED_TRACE(path.string());
        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(path).mine());
        EXPECT_TRUE(reader.closedCleanly());
        ASSERT_EQ(reader.headerRecordCount(), kSeconds);
        EXPECT_EQ(reader.head().header.startTime, kFirstSecond);
        sim::SignalShape shape = demo.signal;
        // Channel numbers start at 1 and the options' list at 0: channel 3 takes its signal and
        // rate from channels[2]. The rest of the shape is common to all channels.
        shape.kind = demo.channels[static_cast<std::size_t>(channel - 1)].signal;
        const int rate = demo.channels[static_cast<std::size_t>(channel - 1)].rate;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.layout().recordBytes));
        for (int i = 0; i < kSeconds; ++i) {
            // Record i must hold second kFirstSecond + i, so a lost, doubled or swapped second
            // shows up as a difference in the samples.
            ASSERT_TRUE(reader.readRecords(static_cast<std::uint64_t>(i), 1, bytes));
            const auto record = formats::decodeEventSecondRecord(reader.layout(), bytes);
            ASSERT_TRUE(record.has_value());
            std::vector<std::int32_t> sent;
            for (int j = 0; j < rate; ++j) {
                sent.push_back(sim::signalSampleAt(shape, channel, kFirstSecond + i, j, rate));
            }
            // Comparing whole vectors checks the number of samples, which must equal the channel's
            // rate, as well as their values.
            EXPECT_EQ(record->stations[0].samples, sent) << "second " << i;
        }
    }
    EXPECT_TRUE(fs::exists(files.begin()->second.parent_path().parent_path() / "20240305070000_00.dat"));
}

}  // namespace

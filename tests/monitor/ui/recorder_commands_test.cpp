// The recorder in the main window: command 57603 asks, starts and stops, its menu item follows
// the recording (enabled while the link is down once recording, text 143/144, radio mark), the
// save-mode command waits meanwhile, the session adapter's timer 3 drives the recorder, and a box shown
// from inside the timer's work does not start that work again when timer 3 fires under it.
#include "monitor/ui/recorder_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimerEvent>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "formats/event_file_reader.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/recorder/waveform_recorder.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/document_test_doubles.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/document_commands.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/plenvar_app.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/scripted_message_service.h"
#include "support/event_files.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace monitor;
using monitor::testing::EventLog;
using monitor::testing::ScriptedLink;

// 1709593200 % 1000 is 200, so the sample values that pushSecond derives from this second start at
// 200000.
constexpr std::int32_t kT0 = 1709593200;  // 2024-03-04 23:00:00 UTC

// Runs the real frame, session, document and recorder together; only the link, the message boxes
// and the site choice are scripted. Members are declared in dependency order: the link made for
// the document writes to log_, the document uses the frame's session, and the recorder uses both
// the document and recorderUi_.
class RecorderCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before anything that could open a box; the service it replaces is kept so that
        // TearDown can put it back.
        previous_ = ui::setMessageService(&boxes_);
        connectSessionToFrame(frame_);
        DocumentSettings settings;
        settings.appFolder = folder_.path();
        settings.dataFolder = folder_.path() / "data";
        settings.saveMode = 1;
        doc_ = std::make_unique<CPlenvarDoc>(*frame_.session(), settings, nullptr,
                                             [this]() -> std::unique_ptr<DocumentLink> {
                                                 // The document owns the link. link_ only borrows it,
                                                 // so tests can change its state, and it must not be
                                                 // used once doc_ is reset.
                                                 auto made = std::make_unique<ScriptedLink>(log_);
                                                 link_ = made.get();
                                                 return made;
                                             });
        doc_->OnNewDocument();
        SiteLinkRecord site;
        site.name = "TEST";
        site.ch_sum = 1;
        site.sens_sum = 1;
        site.ip_addr = "192.168.1.10";
        site.cmd_port = 5001;
        site.formats[0] = ChannelFormat{1, 100, 2, 20, 5};
        doc_->sites().push_back(std::make_unique<CQKSitelinkObj>(site));
        // Answers the connection manager in place of a dialog, so it has to be set before
        // OnConnectionManager runs.
        frame_.session()->setSiteChooser([](const ConnectionManagerRequest&) {
            return ConnectionChoice{2, 0, false};
        });
        doc_->OnConnectionManager();
        // link_ is null until the document has called the factory above, so this can only follow
        // the connection.
        link_->state = 1;

        bindDocumentCommands(frame_, *doc_);
        recorder_ = std::make_unique<CWaveformRecorder>(*doc_, recorderUi_);
        bindRecorderCommands(frame_, *recorder_);
        // The document is attached once both command sets are bound, and OnInitialUpdate comes
        // last; the first test expects timer 3 to be running straight after it.
        frame_.session()->setDocument(doc_.get());
        frame_.session()->OnInitialUpdate();
    }
    // Takes things down in reverse: the session lets go of the document first, then the recorder
    // goes, because it holds a reference to the document, and the document follows.
    void TearDown() override {
        frame_.session()->setDocument(nullptr);
        recorder_.reset();
        doc_.reset();
        ui::setMessageService(previous_);
    }

    // Delivers the event synchronously, so the tick's work, including any box it opens, is over
    // when this returns and no test waits for real time.
    void fireTimer3() {
        const int id = frame_.session()->timerId(3);
        ASSERT_NE(id, 0);
        QTimerEvent event(id);
        QCoreApplication::sendEvent(frame_.session(), &event);
    }
    // Puts one second of data straight into the ring of channel group 0, bypassing the link: five
    // blocks of 20 samples at offsets 0, 20, 40, 60 and 80. Values run on without a gap, so kT0
    // gives 200000 to 200099 and kT0 + 1 starts at 201000.
    void pushSecond(std::int32_t t) {
        BlockRing& ring = FindChannelGroup(monitor::DocumentChannelGroups(*doc_), 0)->sampleRing;
        for (int o = 0; o < 100; o += 20) {
            std::vector<std::int32_t> samples;
            for (int i = 0; i < 20; ++i) samples.push_back(t % 1000 * 1000 + o + i);
            BlockHeader h;
            h.time = t;
            h.offset = static_cast<std::int16_t>(o);
            h.packetCode = 0x55FF;
            h.rate = 100;
            ring.pushSamples(h, samples);
        }
    }
    // Refreshes first, because the action's enabled state, text and check mark otherwise still
    // show the last refresh.
    QAction* saveAction() {
        frame_.refreshCommands();
        return frame_.commandAction(kCmdSaveWaveform);
    }

    testsupport::TempFolder folder_;
    // Fixes the time zone so that local times derived from kT0 do not depend on the machine
    // running the test.
    testsupport::ScopedTimeZone utc_{"UTC"};
    ui::ScriptedMessageService boxes_;
    ui::MessageService* previous_ = nullptr;
    CMainFrame frame_;
    EventLog log_;
    ScriptedLink* link_ = nullptr;
    std::unique_ptr<CPlenvarDoc> doc_;
    FrameRecorderUi recorderUi_{frame_};
    std::unique_ptr<CWaveformRecorder> recorder_;
};

TEST_F(RecorderCommands, TheCommandStartsAndStopsAndItsItemFollowsTheRecording) {
    EXPECT_TRUE(frame_.session()->timerRunning(3));
    QAction* save = saveAction();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(save->text().startsWith(QString::fromUtf8("波形存盘(&S)")));
    EXPECT_FALSE(save->isChecked());
    link_->state = 0;
    EXPECT_FALSE(saveAction()->isEnabled());  // nothing to record while the link is down
    link_->state = 1;

    // The answer is queued beforehand because the question opens inside executeCommand.
    boxes_.expect(147, ui::IDYES);
    ASSERT_TRUE(frame_.executeCommand(kCmdSaveWaveform));
    ASSERT_TRUE(recorder_->recording());
    // Read without a refresh, so running the command must itself have updated this item.
    EXPECT_FALSE(frame_.commandAction(kCmdSaveMode)->isEnabled());

    pushSecond(kT0);
    pushSecond(kT0 + 1);
    fireTimer3();
    // Both seconds were queued before a single tick, so the count of 2 shows that one tick takes
    // everything waiting.
    EXPECT_EQ(frame_.statusPaneText(kRecorderPane), QString::fromUtf8("存盘：2 "));

    link_->state = 0;  // the link went down: the recording can still be stopped
    save = saveAction();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(save->text().startsWith(QString::fromUtf8("停止存盘(&S)")));
    EXPECT_TRUE(save->isChecked());
    ASSERT_TRUE(frame_.executeCommand(kCmdSaveWaveform));
    EXPECT_FALSE(recorder_->recording());
    EXPECT_TRUE(frame_.commandAction(kCmdSaveMode)->isEnabled());
    ASSERT_EQ(recorder_->closedFiles().size(), 1u);
    formats::EventFileReader reader;
    ASSERT_TRUE(reader.open(recorder_->closedFiles()[0].path).mine());
    // One record for each second pushed, matching the count in the status pane.
    EXPECT_EQ(reader.headerRecordCount(), 2);
    EXPECT_TRUE(boxes_.scriptDone());
}

TEST_F(RecorderCommands, TimerThreeUnderTheTicksOwnBoxDoesNothing) {
    // A plain file where the channel folder belongs: the file cannot be created (box 146).
    fs::remove_all(folder_.path() / "data" / "TEST" / "01");
    // The temporary stream closes at the end of the statement, so the blocking file is in place
    // before recording starts.
    std::ofstream(folder_.path() / "data" / "TEST" / "01") << "x";
    boxes_.expect(147, ui::IDYES);
    ASSERT_TRUE(frame_.executeCommand(kCmdSaveWaveform));
    boxes_.expect(146, ui::IDOK);
    int firedUnderBox = 0;
    // Set after question 147 has been answered, so it runs only for box 146, while the outer tick
    // is still on the stack.
    boxes_.whileOpen = [&](const ui::MessageRequest&) {
        ++firedUnderBox;
        // Pushed before the nested tick so that there is something it could wrongly take;
        // otherwise the pending count below would prove nothing.
        pushSecond(kT0 + 5);
        fireTimer3();
    };
    pushSecond(kT0);
    fireTimer3();
    EXPECT_EQ(firedUnderBox, 1);
    EXPECT_EQ(boxes_.shown().size(), 2u);  // the question and one 146
    // The blocks pushed under the box are still waiting for the next tick.
    EXPECT_EQ(recorder_->pendingBlocks(0), 5u);
    // The hook captures a local by reference and would push more blocks under any later box.
    boxes_.whileOpen = nullptr;
    // Shows that the block on nested ticks ends with the outer tick: this one drains the five
    // waiting blocks.
    fireTimer3();
    EXPECT_EQ(recorder_->pendingBlocks(0), 0u);
    EXPECT_TRUE(boxes_.scriptDone());
}

}  // namespace

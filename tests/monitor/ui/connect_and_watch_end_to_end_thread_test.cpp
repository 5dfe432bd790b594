// The monitor's main road, end to end: the program starts in its folder with the shipped site
// list, the user chooses a site in the connection manager (dialog 130, the real dialog under a
// script) and presses Connect, and the instrument simulator on loopback delivers waveforms to
// the channel groups and answers the queries of the administrator session, whose replies reach
// the message window. Both connection modes: the shipped demo site (the monitor listens), and
// a client-mode site added in the dialog (the monitor logs in).
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/session/connection_manager_rules.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/site_list_file.h"
#include "monitor/ui/dialogs/connection_dlg.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/plenvar_app.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/protect/secret_protector.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"
#include "support/config_home.h"
#include "support/loopback.h"
#include "support/qt_test_app.h"
#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_options.h"

namespace {

namespace fs = std::filesystem;

using testsupport::freePort;

// Answers every message box: Yes to the question about unsaved edits (string 270), No to other
// questions, OK otherwise; and records them. The replies of the simulated instrument may raise
// boxes of their own (a changed sensor count, say); the demo site's test checks that it raises
// none.
class AnsweringMessageService : public ui::MessageService {
  public:
    int show(const ui::MessageRequest& request) override {
        shown.push_back(request);
        if (request.stringId == 270 || (!yesTo.empty() && request.text == yesTo)) return ui::IDYES;
        return request.buttons == ui::MessageButtons::YesNo ? ui::IDNO : ui::IDOK;
    }
    int count(int stringId, std::string_view text = {}) const {
        return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const ui::MessageRequest& r) {
            return r.stringId == stringId && (text.empty() || r.text == text);
        }));
    }
    std::vector<ui::MessageRequest> shown;
    std::string yesTo;  // a further question answered Yes
};

// The rows of each channel's band that hold trace pixels, from the first to the last: a flat line
// spans a pixel or two, a waveform that the range shows a good part of the row.
std::vector<int> traceHeightPerRow(const QImage& image, const monitor::PixelRect& plot, int rows) {
    std::vector<int> heights(static_cast<std::size_t>(rows), 0);
    const QRgb trace = sweepColours().trace.rgb();
    for (int r = 0; r < rows; ++r) {
        const monitor::RowBand band = monitor::rowBand(plot, rows, r);
        int first = -1;
        int last = -1;
        for (int y = band.top; y < band.bottom && y < image.height(); ++y) {
            for (int x = plot.left; x < plot.right && x < image.width(); ++x) {
                if (image.pixel(x, y) != trace) continue;
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
        heights[static_cast<std::size_t>(r)] = first < 0 ? 0 : last - first + 1;
    }
    return heights;
}

// The program started in a folder of its own, with its own profile and key folder, and a copy
// of the repository's shipped cfg folder (site list, channel names and units, model and menu).
class MainRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startFolder_.isValid());
        ASSERT_TRUE(fs::is_directory(configHome_.path()));
        start_ = fs::path(startFolder_.path().toStdString());
        fs::copy(fs::path(PROJECT_SOURCE_DIR) / "cfg", start_ / "cfg", fs::copy_options::recursive);
        oldFolder_ = fs::current_path();
        fs::current_path(start_);
        ASSERT_TRUE(app_.InitInstance());
        frame_ = app_.mainFrame();
        doc_ = app_.document();
        ASSERT_NE(doc_, nullptr);
        QObject::connect(frame_->session(), &SessionAdapter::replyText,
                         [this](const std::string& text) { messageText_ += text; });
    }
    void TearDown() override {
        app_.ExitInstance();
        if (simulator_) simulator_->Stop();
        fs::current_path(oldFolder_);
    }

    // Runs command 32779 (connection manager) with the dialog under `script`.
    void chooseSite(const std::function<void(ui::DialogDriver&)>& script) {
        ui::ScriptedDialogRunner runner(script);
        ui::ScopedDialogRunner install(runner);
        ASSERT_TRUE(frame_->executeCommand(monitor::kCmdConnectionManager));
        EXPECT_EQ(runner.runs(), 1);
    }

    void startSimulator(const sim::SimulatorOptions& options) {
        simulator_ = std::make_unique<sim::InstrumentSimulator>(options, &simLog_);
        ASSERT_TRUE(simulator_->Start()) << simulator_->error();
    }

    // Connected, waveforms in every channel group, the query-all sequence answered and rendered.
    void expectTheInstrumentOnScreen() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return doc_->GetLinkState() == 1; }, 15000)) << simLog_.str();
        ASSERT_EQ(monitor::DocumentChannelGroups(*doc_).size(), 3u);
        const auto blocksEverywhere = [&] {
            return std::all_of(monitor::DocumentChannelGroups(*doc_).begin(),
                               monitor::DocumentChannelGroups(*doc_).end(),
                               [](const auto& g) { return g->sampleRing.published() >= 5; });
        };
        EXPECT_TRUE(QTest::qWaitFor(blocksEverywhere, 15000)) << simLog_.str();
        EXPECT_TRUE(doc_->administratorSession());
        const auto queriesAnswered = [&] {
            std::set<std::uint16_t> queries;
            for (const std::uint16_t code : simulator_->receivedCodes()) {
                if ((code & 0xFF00) == 0xB000) queries.insert(code);
            }
            return queries.size() >= 10 && queries.count(0xB060) == 1 && !messageText_.empty();
        };
        EXPECT_TRUE(QTest::qWaitFor(queriesAnswered, 15000)) << simLog_.str();
        EXPECT_EQ(frame_->statusPaneText(monitor::kConnectionPane), QString::fromUtf8("已经建立连接!"));
    }

    QTemporaryDir startFolder_;
    testsupport::ScopedConfigHome configHome_;
    fs::path start_;
    fs::path oldFolder_;
    CPlenvarApp app_;
    CMainFrame* frame_ = nullptr;
    monitor::CPlenvarDoc* doc_ = nullptr;
    std::string messageText_;
    std::ostringstream simLog_;
    std::unique_ptr<sim::InstrumentSimulator> simulator_;
    AnsweringMessageService messages_;
    ui::ScopedMessageService installMessages_{messages_};
};

TEST_F(MainRoad, TheShippedDemoSiteChosenWithConnectListensAndTheDemoInstrumentShowsUp) {
    ASSERT_EQ(doc_->sites().size(), 1u);
    ASSERT_EQ(doc_->sites()[0]->record.protocol, monitor::SiteProtocol::Server);
    // The demo's own port may be taken on a shared machine: the test moves the site to a free
    // one in the dialog, and Connect saves it after the question.
    const int port = freePort();
    chooseSite([&](ui::DialogDriver& d) {
        d.select(CConnectionDlg::kSiteListId, 0);
        EXPECT_EQ(d.checked(CConnectionDlg::kActiveSendId), ui::kChecked);
        d.type(CConnectionDlg::kPortId, std::to_string(port));
        d.press(CConnectionDlg::kConnectId);
    });
    ASSERT_NE(doc_->currentSite(), nullptr);
    EXPECT_EQ(doc_->currentSite()->record.cmd_port, port);
    EXPECT_TRUE(doc_->linkRunning());
    EXPECT_EQ(messages_.count(270), 1) << "Connect asked about the changed port";

    sim::SimulatorOptions demo = sim::demoOptions();
    demo.port = port;
    demo.retryInterval = std::chrono::milliseconds(50);
    startSimulator(demo);
    expectTheInstrumentOnScreen();
    // The demo instrument has the demo site's one sensor: once its station reply is in the
    // message window, no box about a changed sensor count (452) has come, nor any other box.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return messageText_.find("北京白家疃台") != std::string::npos; }, 15000))
        << messageText_;
    EXPECT_EQ(messages_.count(452), 0);
    EXPECT_EQ(messages_.shown.size(), 1u) << "only the question about the changed port";

    // Waveform display on (command 32771): with the shipped channel units the demo's waves fill
    // a good part of every channel's row at once, without zooming.
    ASSERT_TRUE(frame_->executeCommand(monitor::kCmdWaveformDisplay));
    CPlenvarView* view = frame_->view();
    ASSERT_EQ(view->rows(), 3);
    const int rowHeight = monitor::rowHeight(view->plotRect(), 3);
    const auto wavesInEveryRow = [&] {
        const std::vector<int> heights = traceHeightPerRow(view->canvas(), view->plotRect(), 3);
        return std::all_of(heights.begin(), heights.end(), [&](int h) { return h >= rowHeight / 3; });
    };
    EXPECT_TRUE(QTest::qWaitFor(wavesInEveryRow, 15000))
        << "trace heights "
        << ::testing::PrintToString(traceHeightPerRow(view->canvas(), view->plotRect(), 3)) << " in rows of "
        << rowHeight;

    // The next start reads the site as it was saved.
    protect::SecretProtector protector;
    monitor::SiteListFile file(monitor::siteListPath(start_), protector);
    monitor::SiteList read;
    ASSERT_EQ(file.LoadSiteList(read), 1) << file.lastError().detail;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->record.cmd_port, port);
}

TEST_F(MainRoad, AClientSiteAddedInTheDialogAndConnectedLogsInToTheInstrument) {
    sim::SimulatorOptions options = sim::demoOptions();
    options.mode = sim::SimMode::Client;
    options.port = 0;
    options.user = "zovu";  // the administrator: the session queries everything
    options.password = "演示pw&1";
    startSimulator(options);

    chooseSite([&](ui::DialogDriver& d) {
        d.type(CConnectionDlg::kNameId, "客户端");
        d.type(CConnectionDlg::kAddressId, "127.0.0.1");
        d.type(CConnectionDlg::kPortId, std::to_string(simulator_->commandPort()));
        d.type(CConnectionDlg::kUserId, "zovu");
        d.type(CConnectionDlg::kPasswordId, "演示pw&1");
        d.press(CConnectionDlg::kAddId);
        EXPECT_EQ(d.selection(CConnectionDlg::kSiteListId), 1) << "the added site is the one chosen";
        d.press(CConnectionDlg::kConnectId);
    });
    ASSERT_NE(doc_->currentSite(), nullptr);
    EXPECT_EQ(doc_->currentSite()->record.name, "客户端");
    expectTheInstrumentOnScreen();
    EXPECT_GE(simulator_->connections(), 1);
}

// A client link that keeps retrying (nobody listens) still owns the current site: it can be
// neither updated nor deleted until the user disconnects; then deleting it leaves the document
// without a current site, and nothing uses the freed entry (AddressSanitizer watches).
TEST_F(MainRoad, TheCurrentSiteOfARetryingLinkIsLockedUntilTheLinkStops) {
    const int port = freePort();
    chooseSite([&](ui::DialogDriver& d) {
        d.type(CConnectionDlg::kNameId, "不通");
        d.type(CConnectionDlg::kAddressId, "127.0.0.1");
        d.type(CConnectionDlg::kPortId, std::to_string(port));
        d.type(CConnectionDlg::kUserId, "u");
        d.type(CConnectionDlg::kPasswordId, "p");
        d.press(CConnectionDlg::kAddId);
        d.press(CConnectionDlg::kConnectId);
    });
    ASSERT_TRUE(doc_->linkRunning());
    EXPECT_EQ(doc_->GetLinkState(), 0);

    chooseSite([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CConnectionDlg::kSiteListId), 1);
        EXPECT_FALSE(d.enabled(CConnectionDlg::kDeleteId));
        EXPECT_FALSE(d.enabled(CConnectionDlg::kUpdateId));
        d.dialog().command(CConnectionDlg::kDeleteId);
        d.dialog().command(CConnectionDlg::kUpdateId);
        EXPECT_EQ(d.dialog().itemCount(CConnectionDlg::kSiteListId), 2);
        d.pressEscape();
    });
    EXPECT_EQ(messages_.count(0, monitor::siteInUseText()), 2);
    EXPECT_EQ(messages_.shown.size(), 2u);
    ASSERT_EQ(doc_->sites().size(), 2u);
    EXPECT_TRUE(doc_->linkRunning());

    ASSERT_TRUE(frame_->executeCommand(monitor::kCmdConnectDisconnect));
    ASSERT_FALSE(doc_->linkRunning());
    messages_.yesTo = monitor::deleteSiteQuestion("不通");
    chooseSite([&](ui::DialogDriver& d) {
        EXPECT_TRUE(d.enabled(CConnectionDlg::kDeleteId));
        d.press(CConnectionDlg::kDeleteId);
        EXPECT_EQ(doc_->currentSite(), nullptr);
        d.pressEscape();
    });
    EXPECT_EQ(doc_->currentSite(), nullptr);
    EXPECT_EQ(doc_->sites().size(), 1u);
    frame_->refreshCommands();
    EXPECT_FALSE(frame_->executeCommand(monitor::kCmdConnectDisconnect)) << "nothing left to connect";
}

}  // namespace

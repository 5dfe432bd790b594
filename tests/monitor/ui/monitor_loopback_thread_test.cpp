// The monitor's frame, view and document against the instrument simulator on loopback: the
// demo-like site is made current through the document (server mode: the monitor listens, the
// simulator connects), and the test watches samples reach the view, the level meters and the
// status panel, and the restart question send exactly one restart frame.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sstream>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/ui/channel_button.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/main_toolbar.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/status_panel_bar.h"
#include "monitor/ui/sweep_colours.h"
#include "monitor_session.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/instrument_frame.h"
#include "support/loopback.h"
#include "support/qt_app.h"
#include "support/sim_options.h"
#include "support/trace_pixels.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace {

using testsupport::freePort;
using testsupport::tracePixelsPerRow;

sim::SimulatorOptions simulatorOptions(int port) {
    sim::SimulatorOptions o = testsupport::threeChannelSimulatorOptions(port);
    o.signal.amplitude = 800;
    return o;
}

TEST(MonitorLoopback, SimulatorSamplesReachTheViewAndTheRestartQuestionSendsOneFrame) {
    testsupport::QtAppGuard app;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path root(folder.path().toStdString());
    ui::ScriptedMessageService boxes;
    ui::ScopedMessageService scope(boxes);

    const int port = freePort();
    monitor::ConnectionChoice choice;
    choice.result = 2;  // Connect
    choice.selectedIndex = 0;
    testsupport::MonitorSession session(testsupport::monitorSettings(root),
                                        testsupport::threeChannelServerSite("演示台站", port), choice);
    auto& frame = session.frame;
    auto& document = session.document;
    session.attach();
    frame->resize(1280, 800);
    frame->show();

    // Choose the site and connect: the monitor listens, the simulator connects.
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdConnectionManager));
    ASSERT_EQ(monitor::DocumentChannelGroups(*document).size(), 3u);
    EXPECT_EQ(frame->view()->rows(), 3);
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(simulatorOptions(port), &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->GetLinkState() == 1; }, 10000)) << simLog.str();

    ASSERT_TRUE(frame->executeCommand(32771));
    ASSERT_TRUE(frame->view()->displayOn());
    const auto drawnInEveryRow = [&] {
        const std::vector<int> rows =
            tracePixelsPerRow(frame->view()->canvas(), frame->view()->plotRect(), 3);
        return std::all_of(rows.begin(), rows.end(), [](int n) { return n > 20; });
    };
    ASSERT_TRUE(QTest::qWaitFor(drawnInEveryRow, 10000)) << simLog.str();
    EXPECT_FALSE(frame->toolBar()->timeBox()->text().isEmpty());
    for (int id : {1277, 1278, 1279, 1280, 1281, 1282}) {
        EXPECT_FALSE(frame->statusPanel()->field(id)->text().isEmpty()) << id;
    }
    EXPECT_TRUE(frame->view()->channelButton(0)->toolTip().contains("Current Data(count)"));

    // A setting asked for the restart: the next reply with text asks string 241; Yes sends the
    // restart frame, once.
    std::vector<std::string> messages;
    QObject::connect(&session.adapter(), &SessionAdapter::replyText,
                     [&](const std::string& t) { messages.push_back(t); });
    document->paramFields().restartFlag = monitor::RestartFlag::AskAfterNextReply;
    boxes.expect(241, ui::IDYES);
    boxes.expect(244, ui::IDOK);  // the instrument's answer: "restarting in three minutes"
    ASSERT_TRUE(document->OnQueryCommand(monitor::kCmdQueryEnvironment));
    const auto restartSent = [&] {
        const std::vector<std::uint16_t> codes = simulator.receivedCodes();
        return std::count(codes.begin(), codes.end(), 0xA078) == 1;
    };
    ASSERT_TRUE(QTest::qWaitFor(restartSent, 10000)) << simLog.str();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.scriptDone(); }, 5000));
    EXPECT_FALSE(messages.empty());
    // The environment reply's temperature (the simulated instrument's 23.5 degrees) reached the panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->statusPanel()->field(1283)->text() == "23.500"; }, 5000));
    // One more reply with text goes through the reply pump, then a last query goes out: a
    // second restart frame, sent while a reply was pumped, would have reached the simulator
    // before that query.
    const std::size_t shown = messages.size();
    const std::vector<std::uint8_t> statusQuery = monitor::InstrumentFrame::build(0xB060, {});
    ASSERT_EQ(document->SendFrame(statusQuery), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() > shown; }, 10000)) << simLog.str();
    ASSERT_EQ(document->SendFrame(statusQuery), 1);
    const auto statusQueries = [&] {
        const std::vector<std::uint16_t> received = simulator.receivedCodes();
        return std::count(received.begin(), received.end(), 0xB060);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusQueries() == 2; }, 10000)) << simLog.str();
    const std::vector<std::uint16_t> codes = simulator.receivedCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0xA078), 1);
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());

    // A picture of the whole window for anyone to look at.
    frame->grab().save(QStringLiteral(PROJECT_BINARY_DIR "/monitor_loopback.png"));

    session.detach();
    document.reset();
    simulator.Stop();
    frame.reset();
}

}  // namespace

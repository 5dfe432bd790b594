// Automatic triggers from the menu to the instrument and back: the monitor listens, the
// simulator connects as an active-send (administrator) site and reports its two triggers; the
// trigger command adds one at the "正常" level of the shipped presets, the instrument answers
// with its whole list, the dialog then shows the new trigger at that level, and deleting it
// leaves the instrument's list as it was.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sstream>

#include "fake_view_document.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/auto_trigger_dlg.h"
#include "monitor/ui/document_ui_adapter.h"
#include "monitor/ui/document_view_adapter.h"
#include "monitor/ui/main_frame.h"
#include "platform/ui/scripted_message_service.h"
#include "support/loopback.h"
#include "support/qt_test_app.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace {

constexpr int kAutoTriggerCommand = 32809;

monitor::SiteLinkRecord listeningSite(int port) {
    monitor::SiteLinkRecord site;
    site.name = "演示台站";
    site.ch_sum = 3;
    site.sens_sum = 1;
    site.ip_addr = "127.0.0.1";
    site.cmd_port = port;
    site.protocol = monitor::SiteProtocol::Server;
    for (int i = 0; i < 3; ++i)
        site.formats[static_cast<std::size_t>(i)] = testsupport::channelFormat(i + 1, 100, 5);
    return site;
}

sim::SimulatorOptions simulatorOptions(int port) {
    sim::SimulatorOptions o;
    o.mode = sim::SimMode::Server;
    o.host = "127.0.0.1";
    o.port = port;
    for (int c = 1; c <= 3; ++c) {
        sim::SimChannel channel;
        channel.number = c;
        channel.rate = 100;
        channel.packet = sim::ChannelPacket::Frame;
        channel.frameLength = 20;
        o.channels.push_back(channel);
    }
    o.realTime = true;
    o.retryInterval = std::chrono::milliseconds(50);
    o.verbose = false;
    o.instrument = sim::defaultInstrumentState(1);
    return o;
}

TEST(TriggerAgainstSimulator, ATriggerAddedAtAPresetLevelComesBackAtThatLevelAndIsDeleted) {
    monitor::installDialogLayer();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path root(folder.path().toStdString());
    std::filesystem::create_directories(root / "cfg");
    for (const char* name : {"channel.cfg", "rate1.cfg", "rate2.cfg", "rate3.cfg", "rate4.cfg"}) {
        std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "cfg" / name,
                                   root / "cfg" / name);
    }
    ui::ScriptedMessageService boxes;
    ui::ScopedMessageService scope(boxes);

    const int port = testsupport::freePort();
    auto frame = std::make_unique<CMainFrame>();
    frame->setSiteChooser([](const monitor::ConnectionManagerRequest&) {
        return monitor::ConnectionChoice{2, 0, true};  // Connect, active send: an administrator session
    });
    monitor::DocumentSettings settings;
    settings.appFolder = root;
    settings.logFolder = root / "log";
    settings.dataFolder = root / "data";
    DocumentUiAdapter documentUi(*frame);
    auto document = std::make_unique<monitor::CPlenvarDoc>(documentUi, settings);
    document->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(listeningSite(port)));
    document->OnNewDocument();
    DocumentViewAdapter adapter(*document, *frame, root, root / "log");
    bindDocumentCommands(*frame, *document);
    monitor::SettingCommands commands(*document, documentUi, documentUi);
    bindSettingCommands(*frame, commands);
    frame->attachDocument(&adapter);

    ASSERT_TRUE(frame->executeCommand(monitor::kCmdConnectionManager));
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(simulatorOptions(port), &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->GetLinkState() == 1; }, 10000)) << simLog.str();
    ASSERT_TRUE(document->administratorSession());
    const auto triggers = [&] { return document->paramCache().sensors[0].storedTriggerCount(); };
    // The connection's own query-all sequence reports the instrument's two triggers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return triggers() == 2; }, 10000)) << simLog.str();
    frame->refreshCommands();
    ASSERT_TRUE(frame->commandAction(kAutoTriggerCommand)->isEnabled());

    // Add a trigger at the "正常" level.
    {
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            ASSERT_EQ(d.dialog().itemCount(CAutoTriggerDlg::kTriggerListId), 2);
            d.select(CAutoTriggerDlg::kMethodListId, monitor::kMethodStaLta);
            d.select(CAutoTriggerDlg::kLevelListId, 2);
            d.press(CAutoTriggerDlg::kAddId);
        });
        ui::ScopedDialogRunner install(runner);
        ASSERT_TRUE(frame->executeCommand(kAutoTriggerCommand));
        EXPECT_EQ(runner.runs(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return triggers() == 3; }, 10000)) << simLog.str();
    const monitor::TriggerEntry added = document->paramCache().sensors[0].triggers[2];
    EXPECT_EQ(added.triggerNumber, 3);
    EXPECT_EQ(added.triggerThreshold, 400);
    EXPECT_EQ(added.shortWindowTenths, 5);

    // The instrument's new trigger shows at that level; deleting it takes it off the list.
    {
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            ASSERT_EQ(d.dialog().itemCount(CAutoTriggerDlg::kTriggerListId), 3);
            EXPECT_EQ(d.dialog().itemString(CAutoTriggerDlg::kTriggerListId, 2), "触发器3");
            d.select(CAutoTriggerDlg::kTriggerListId, 2);
            EXPECT_EQ(d.selection(CAutoTriggerDlg::kLevelListId), 2);
            EXPECT_FALSE(d.enabled(CAutoTriggerDlg::kLongWindowId));
            d.press(CAutoTriggerDlg::kDeleteId);
        });
        ui::ScopedDialogRunner install(runner);
        ASSERT_TRUE(frame->executeCommand(kAutoTriggerCommand));
        EXPECT_EQ(runner.runs(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return triggers() == 2; }, 10000)) << simLog.str();
    const std::vector<std::uint16_t> codes = simulator.receivedCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0xA040), 2);
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());

    frame->attachDocument(nullptr);
    document.reset();
    simulator.Stop();
    frame.reset();
}

}  // namespace

// Forwarding and response settings from the menu to the instrument and back: the monitor listens,
// the simulator connects as an active-send (administrator) site; the MERIX dialog opens on the
// servers the instrument reported, OK sends them with a new verification code, the simulator
// applies and echoes them, and the message window shows the code masked only; the sensor
// response dialog opened on the reported response sends it back unchanged.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sstream>

#include "fake_view_document.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/merix_send_dlg.h"
#include "monitor/ui/dialogs/sensor_response_dlg.h"
#include "monitor/ui/document_ui_adapter.h"
#include "monitor/ui/document_view_adapter.h"
#include "monitor/ui/main_frame.h"
#include "platform/ui/scripted_message_service.h"
#include "support/loopback.h"
#include "support/qt_test_app.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace {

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
    o.instrument = sim::defaultInstrumentState(1);  // as many sensors as the site has
    return o;
}

TEST(ForwardingAgainstSimulator, MerixServersAndTheResponseGoOutAndComeBack) {
    monitor::installDialogLayer();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path root(folder.path().toStdString());
    std::filesystem::create_directories(root / "cfg");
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
    std::vector<std::string> messages;
    frame->setMessageWindowHooks([&](const std::string& t) { messages.push_back(t); }, [] {}, [] {});
    const auto shown = [&](const std::string& text) {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    };

    ASSERT_TRUE(frame->executeCommand(monitor::kCmdConnectionManager));
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(simulatorOptions(port), &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->GetLinkState() == 1; }, 10000)) << simLog.str();
    const monitor::DeviceParamCache& cache = document->paramCache();
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdQueryDataServices));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.merixServers[0].address.text() == "192.0.2.20"; }, 10000))
        << simLog.str();
    const auto received = [&](std::uint16_t code) {
        const std::vector<std::uint16_t> codes = simulator.receivedCodes();
        return std::count(codes.begin(), codes.end(), code);
    };

    // MERIX: the reported servers, a new address and verification code for server 1.
    constexpr int kMerixCommand = 32917;
    frame->refreshCommands();
    ASSERT_TRUE(frame->commandAction(kMerixCommand)->isEnabled());
    ui::ScriptedDialogRunner merixRunner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CMerixSendDlg::kAddressId), "192.0.2.20");
        EXPECT_EQ(d.text(CMerixSendDlg::kVerificationCodeId), "merix-sim");
        d.type(CMerixSendDlg::kAddressId, "192.0.2.99");
        d.type(CMerixSendDlg::kVerificationCodeId, "s3cret-code");
        d.press(ui::IDOK);
    });
    {
        ui::ScopedDialogRunner installRunner(merixRunner);
        messages.clear();
        ASSERT_TRUE(frame->executeCommand(kMerixCommand));
    }
    EXPECT_EQ(merixRunner.runs(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(0xA037) == 1; }, 10000)) << simLog.str();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.merixServers[0].address.text() == "192.0.2.99"; }, 10000))
        << simLog.str();
    EXPECT_EQ(cache.merixServers[0].verificationCode.text(), "s3cret-code");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("***********"); }, 5000));
    EXPECT_FALSE(shown("s3cret-code"));
    EXPECT_FALSE(simLog.str().find("s3cret-code") != std::string::npos);

    // The sensor response as the instrument reported it goes back byte for byte.
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdQueryResponse));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.sensors[0].responsePoleCount() > 0; }, 10000))
        << simLog.str();
    const auto reported = cache.sensors[0].response;
    constexpr int kResponseCommand = 32894;
    ui::ScriptedDialogRunner responseRunner([](ui::DialogDriver& d) { d.press(ui::IDOK); });
    {
        ui::ScopedDialogRunner installRunner(responseRunner);
        messages.clear();
        ASSERT_TRUE(frame->executeCommand(kResponseCommand));
    }
    EXPECT_EQ(responseRunner.runs(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(0xA002) == 1; }, 10000)) << simLog.str();
    // The instrument's answer to the setting is the response it now holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("仪器响应"); }, 10000)) << simLog.str();
    EXPECT_EQ(cache.sensors[0].response, reported);
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());

    frame->attachDocument(nullptr);
    document.reset();
    simulator.Stop();
    frame.reset();
}

}  // namespace

// Forwarding and response settings from the menu to the instrument and back: the monitor listens,
// the simulator connects as an active-send (administrator) site; the MERIX dialog opens on the
// servers the instrument reported, OK sends them with a new verification code, the simulator
// applies and echoes them, and the message window shows the code masked only; the sensor
// response dialog opened on the reported response sends it back unchanged.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "administrator_against_simulator.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/ui/dialogs/merix_send_dlg.h"
#include "monitor/ui/dialogs/sensor_response_dlg.h"
#include "support/qt_test_app.h"

namespace {

class ForwardingAgainstSimulator : public testsupport::AdministratorAgainstSimulator {};

TEST_F(ForwardingAgainstSimulator, MerixServersAndTheResponseGoOutAndComeBack) {
    ASSERT_NO_FATAL_FAILURE(connect(testsupport::monitorSettings(root), "演示台站"));
    const monitor::DeviceParamCache& cache = document->paramCache();
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdQueryDataServices));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.merixServers[0].address.text() == "192.0.2.20"; }, 10000))
        << simLog.str();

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
}

}  // namespace

// A setting from the menu to the instrument and back: the monitor listens, the simulator
// connects as an active-send (administrator) site, the time zone command opens its dialog on
// the shipped zone list, OK sends the frame, the simulator applies it and answers, and the
// answer is shown and asks for the restart the setting needs; a query then reads the new zone.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "administrator_against_simulator.h"
#include "fake_view_document.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/ui/dialogs/accelerometer_dlg.h"
#include "monitor/ui/dialogs/dialog_registry.h"
#include "monitor/ui/dialogs/time_zone_dlg.h"
#include "support/qt_test_app.h"

namespace {

// The monitor listening with the simulator connected as an administrator site, its own
// query-all sequence answered.
class SettingAgainstSimulator : public testsupport::AdministratorAgainstSimulator {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AdministratorAgainstSimulator::SetUp());
        std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "cfg" / "zone.txt",
                                   root / "cfg" / "zone.txt");
        ASSERT_NO_FATAL_FAILURE(connect(testsupport::monitorSettings(root), "演示台站"));
        // The connection's own query-all sequence is answered first (the instrument's zone GMT+8).
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown("（GMT+8）"); }, 10000)) << simLog.str();
        frame->refreshCommands();
    }
};

TEST_F(SettingAgainstSimulator, TheTimeZoneIsSetAnsweredAndReadBack) {
    EXPECT_EQ(document->paramCache().timeZoneOffset, -8);

    // The command, its dialog on the shipped zone list, and the frame it sends.
    constexpr int kTimeZoneCommand = 32876;
    // A dialog command is offered exactly when the program has its dialog.
    for (const monitor::SettingDialogCommand& c : monitor::kSettingDialogCommands) {
        const DialogRegistryEntry* entry = findRegisteredDialog(c.dialogId);
        EXPECT_EQ(frame->commandAction(c.commandId)->isEnabled(),
                  entry != nullptr && entry->makeParamDialog != nullptr)
            << c.commandId;
    }
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        const int count = d.dialog().itemCount(CTimeZoneDlg::kZoneListId);
        ASSERT_GT(count, 0);
        EXPECT_EQ(d.dialog()
                      .itemString(CTimeZoneDlg::kZoneListId, d.selection(CTimeZoneDlg::kZoneListId))
                      .substr(0, 5),
                  "GMT+8");
        for (int i = 0; i < count; ++i) {
            if (d.dialog().itemString(CTimeZoneDlg::kZoneListId, i).rfind("GMT-5 ", 0) == 0)
                d.select(CTimeZoneDlg::kZoneListId, i);
        }
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner installRunner(runner);
    boxes.expect(monitor::kRestartQuestionString, ui::IDNO);  // the zone needs a restart: not now
    ASSERT_TRUE(frame->executeCommand(kTimeZoneCommand));
    EXPECT_EQ(runner.runs(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(0xA075) == 1; }, 10000)) << simLog.str();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("（GMT-5）"); }, 10000)) << simLog.str();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.scriptDone(); }, 5000));
    EXPECT_EQ(document->paramCache().timeZoneOffset, 5);
    EXPECT_EQ(document->paramCache().timeZoneName.text(), "EST");
    EXPECT_EQ(document->paramFields().restartFlag, monitor::RestartFlag::Nothing);

    // Asked again, the instrument reports the zone it now has.
    messages.clear();
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdQueryTimeZone));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("（GMT-5）"); }, 10000)) << simLog.str();
    EXPECT_EQ(received(0xA078), 0);  // no restart was sent
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());
}

TEST_F(SettingAgainstSimulator, TheAccelerometerAndItsAnglesGoOutInOrder) {
    constexpr int kAccelerometerCommand = 32870;
    ASSERT_TRUE(frame->commandAction(kAccelerometerCommand)->isEnabled());
    commands->setAngleSwitch(1);
    ASSERT_FALSE(document->paramCache().sensors[0].accelerometerSerialNumber().empty())
        << "reported at connection";
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_TRUE(d.visible(CAccelerometerDlg::kAzimuthId));
        d.type(CAccelerometerDlg::kDepthId, "42");
        d.type(CAccelerometerDlg::kAzimuthId, "90.5");
        d.type(CAccelerometerDlg::kVerticalAngleId, "1.25");
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner installRunner(runner);
    ASSERT_TRUE(frame->executeCommand(kAccelerometerCommand));
    EXPECT_EQ(runner.runs(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(0xA007) == 1; }, 10000)) << simLog.str();
    const std::vector<std::uint16_t> codes = simulator->receivedCodes();
    const auto first = std::find(codes.begin(), codes.end(), 0xA001);
    const auto second = std::find(codes.begin(), codes.end(), 0xA007);
    ASSERT_NE(first, codes.end());
    EXPECT_LT(first, second);
    // The instrument's answers come back into the cache.
    const monitor::SensorParamRecord& sensor = document->paramCache().sensors[0];
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sensor.azimuth == 90.5F && sensor.accelerometerDepth() == 42; }, 10000))
        << simLog.str();
    EXPECT_EQ(sensor.verticalAngle, 1.25F);
    EXPECT_EQ(sensor.accelerometerResponseFile(), "sens_0.cfg");
    EXPECT_EQ(sensor.accelerometerComponentCount(), 3);
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());
}

}  // namespace

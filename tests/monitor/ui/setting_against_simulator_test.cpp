// A setting from the menu to the instrument and back: the monitor listens, the simulator
// connects as an active-send (administrator) site, the time zone command opens its dialog on
// the shipped zone list, OK sends the frame, the simulator applies it and answers, and the
// answer is shown and asks for the restart the setting needs; a query then reads the new zone.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <algorithm>
#include <iterator>

#include "administrator_against_simulator.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/dialogs/accelerometer_dlg.h"
#include "monitor/ui/dialogs/dialog_registry.h"
#include "monitor/ui/dialogs/time_zone_dlg.h"
#include "monitor/ui/monitor_menu.h"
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

// Every command of the command tables has a menu entry (an action that another one of the
// same question and frame stands for, 32914 beside 32815, counts as reached through it), and
// the seismometer control signals are set from the settings menu, beside the other sensor
// settings and enabled as they are.
TEST_F(SettingAgainstSimulator, EveryCommandIsInTheMenuAndTheControlSignalsOpenFromIt) {
    for (const monitor::SettingDialogCommand& c : monitor::kSettingDialogCommands)
        EXPECT_TRUE(monitor::menu128HasCommand(c.commandId)) << c.commandId;
    for (const monitor::QueryCommandInfo& q : monitor::kQueryCommands)
        EXPECT_TRUE(monitor::menu128HasCommand(q.id)) << q.id;
    for (const monitor::SettingActionCommand& a : monitor::kSettingActionCommands) {
        const bool reached = std::any_of(
            std::begin(monitor::kSettingActionCommands), std::end(monitor::kSettingActionCommands),
            [&](const monitor::SettingActionCommand& other) {
                return other.question == a.question && other.stringId == a.stringId && other.code == a.code &&
                       other.frame == a.frame && monitor::menu128HasCommand(other.commandId);
            });
        EXPECT_TRUE(reached) << a.commandId;
    }

    constexpr int kControlSignalCommand = 32797;
    constexpr int kZeroOffsetCommand = 32837;
    QMenu* settings = frame->popupMenu(QStringLiteral("设置(&S)"));
    ASSERT_NE(settings, nullptr);
    const QList<QAction*> items = settings->actions();
    const auto at = std::find(items.begin(), items.end(), frame->commandAction(kControlSignalCommand));
    ASSERT_NE(at, items.end()) << "not in the settings menu";
    ASSERT_NE(at, items.begin());
    EXPECT_EQ(*(at - 1), frame->commandAction(kZeroOffsetCommand));
    EXPECT_EQ((*at)->text(), QStringLiteral("设置地震计控制信号"));
    EXPECT_TRUE((*at)->isEnabled());
    EXPECT_EQ((*at)->isEnabled(), frame->commandAction(kZeroOffsetCommand)->isEnabled());

    int opened = 0;
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        opened = d.dialog().dialogTemplate().id;
        EXPECT_EQ(d.dialog().windowTitle(), QStringLiteral("设置地震计控制信号"));
        d.press(ui::IDCANCEL);
    });
    ui::ScopedDialogRunner installRunner(runner);
    (*at)->trigger();
    EXPECT_EQ(runner.runs(), 1);
    EXPECT_EQ(opened, 176);
    EXPECT_EQ(received(0xA054), 0);  // cancelled: nothing sent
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

// Automatic triggers from the menu to the instrument and back: the monitor listens, the
// simulator connects as an active-send (administrator) site and reports its two triggers; the
// trigger command adds one at the "正常" level of the shipped presets, the instrument answers
// with its whole list, the dialog then shows the new trigger at that level, and deleting it
// leaves the instrument's list as it was.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "administrator_against_simulator.h"
#include "monitor/ui/dialogs/auto_trigger_dlg.h"
#include "support/qt_test_app.h"

namespace {

constexpr int kAutoTriggerCommand = 32809;

class TriggerAgainstSimulator : public testsupport::AdministratorAgainstSimulator {};

TEST_F(TriggerAgainstSimulator, ATriggerAddedAtAPresetLevelComesBackAtThatLevelAndIsDeleted) {
    for (const char* name : {"channel.cfg", "rate1.cfg", "rate2.cfg", "rate3.cfg", "rate4.cfg"}) {
        std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "cfg" / name,
                                   root / "cfg" / name);
    }
    ASSERT_NO_FATAL_FAILURE(connect(testsupport::monitorSettings(root), "演示台站"));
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
    const std::vector<std::uint16_t> codes = simulator->receivedCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0xA040), 2);
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());
}

}  // namespace

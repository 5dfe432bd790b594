// Calibration settings from the menu to the instrument and back: the monitor listens, the
// simulator connects as an active-send (administrator) site; the sine calibration command opens
// its dialog on the points the instrument reported, a point file is imported, OK sends the frame,
// the simulator applies it and answers, and the answer puts the new points into the cache; the
// wait before a calibration goes the same way.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <fstream>

#include "administrator_against_simulator.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/ui/dialogs/calib_wait_dlg.h"
#include "monitor/ui/dialogs/sine_calib_dlg.h"
#include "platform/ui/file_chooser.h"
#include "support/qt_test_app.h"

namespace {

constexpr int kSineCommand = 32803;
constexpr int kWaitCommand = 32897;

// The file chooser answers the point file import.
class CalibrationAgainstSimulator : public testsupport::AdministratorAgainstSimulator {
  protected:
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser{chooser};
};

TEST_F(CalibrationAgainstSimulator, SinePointsAndWaitAreSentAppliedAndReportedBack) {
    const auto pointFile = root / "cfg" / "three.cal";
    {
        std::ofstream out(pointFile, std::ios::binary);
        out << "3\r\n10 1.5 100\r\n20 2.25 50\r\n30 10 25\r\n";
    }
    monitor::DocumentSettings settings = testsupport::monitorSettings(root);
    settings.calibrationQueries = 1;  // the CALIBRATION switch: the query asks for every schedule
    ASSERT_NO_FATAL_FAILURE(connect(settings, "标定台站"));

    // The instrument's schedules: the sine calibration weekly on Monday at 03:00 with five points.
    const monitor::SineCalibration& sine = document->paramCache().sensors[0].sineCalibration;
    ASSERT_TRUE(frame->executeCommand(monitor::kCmdQueryCalibration));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sine.pointCount == 5; }, 10000)) << simLog.str();

    // The sine command: its dialog shows what the instrument reported; a point file replaces
    // the points, and OK sends them.
    frame->refreshCommands();
    ASSERT_TRUE(frame->commandAction(kSineCommand)->isEnabled());
    chooser.answer(pointFile.string());
    ui::ScriptedDialogRunner sineRunner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CSineCalibDlg::kModeId), 1);
        EXPECT_EQ(d.text(CSineCalibDlg::kDayLabelId), "星期：");
        EXPECT_EQ(d.selection(CSineCalibDlg::kDayId), 0);
        EXPECT_EQ(d.selection(CSineCalibDlg::kHourId), 3);
        EXPECT_EQ(d.text(CSineCalibDlg::kPointCountId), "5");
        d.press(CSineCalibDlg::kImportId);
        EXPECT_EQ(d.text(CSineCalibDlg::kPointCountId), "3");
        d.press(ui::IDOK);
    });
    {
        ui::ScopedDialogRunner installRunner(sineRunner);
        ASSERT_TRUE(frame->executeCommand(kSineCommand));
    }
    EXPECT_EQ(sineRunner.runs(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(0xA021) == 1; }, 10000)) << simLog.str();
    // The instrument's answer carries the schedule it now has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sine.pointCount == 3; }, 10000)) << simLog.str();
    EXPECT_EQ(sine.points[0], (monitor::SinePoint{10, 15, 100}));
    EXPECT_EQ(sine.points[1], (monitor::SinePoint{20, 22, 50}));
    EXPECT_EQ(sine.points[2], (monitor::SinePoint{30, 100, 25}));
    EXPECT_EQ(sine.mode, 1);
    EXPECT_EQ(sine.when, (std::array<std::int16_t, 4>{1, 3, 0, 0}));
    EXPECT_GT(sine.firstStart, 0);

    // The wait before a calibration.
    ui::ScriptedDialogRunner waitRunner([](ui::DialogDriver& d) {
        d.type(CCalibWaitDlg::kWaitId, "90");
        d.press(ui::IDOK);
    });
    {
        ui::ScopedDialogRunner installRunner(waitRunner);
        ASSERT_TRUE(frame->executeCommand(kWaitCommand));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(0xA029) == 1; }, 10000)) << simLog.str();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return document->paramCache().sensors[0].calibrationWaitSeconds == 90; }, 10000))
        << simLog.str();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(boxes.failures().empty()) << (boxes.failures().empty() ? "" : boxes.failures().front());
}

}  // namespace

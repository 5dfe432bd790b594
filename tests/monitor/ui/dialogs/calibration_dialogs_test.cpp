// The calibration dialogs end to end through the scripted runner: wait (174), pulse (142),
// pseudo-random (144), strong motion (145) and sine (143) with its point files.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <optional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/next_timed_start.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/calib_wait_dlg.h"
#include "monitor/ui/dialogs/pseudo_random_calib_dlg.h"
#include "monitor/ui/dialogs/pulse_calib_dlg.h"
#include "monitor/ui/dialogs/sine_calib_dlg.h"
#include "monitor/ui/dialogs/strong_calib_dlg.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/comma_locale.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The clock of every schedule dialog here: 2023-11-14 22:13:20 UTC.
constexpr std::int64_t kNow = 1700000000;

// Checks a schedule head handed to the settings: sensor 0, the timed-start flag, the mode, the
// four schedule numbers and the next start the dialog computed from its clock.
void expectHead(const monitor::CalibrationScheduleHead& head, std::int16_t timedStart, std::int16_t mode,
                std::array<std::int16_t, 4> when, std::optional<std::int32_t> start) {
    // A head stores its four schedule numbers in an order that depends on the mode: daily (0)
    // holds hour, minute; weekly (1) and monthly (2) hold day, hour, minute; yearly (3) holds
    // month, day, hour, minute; mode 4 holds a number of hours. Unused places stay 0, so a weekly
    // Wednesday at 8:30 is {3, 8, 30, 0}.
    EXPECT_EQ(head.sensor, 0);
    EXPECT_EQ(head.timedStart, timedStart);
    EXPECT_EQ(head.mode, mode);
    EXPECT_EQ(head.when, when);
    // NextTimedStart returns an optional, so an empty one has to stop here before it is
    // dereferenced. The ASSERT leaves only this helper; the calling test goes on with its own
    // checks.
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(head.firstStart, *start);
}

// Shared ground for the tests: a temporary folder with a cfg subfolder, a scripted file chooser in
// place of a real one, and the cache, message script and dialog parameters of the base fixture. A
// test fills the cache, constructs a dialog on it, drives it through run() and then looks at the
// frame or at settingValues().
class CalibrationDialogs : public testsupport::SettingDialogTest {
  protected:
    // The base is set up first. The cfg folder must exist before writeFile() is used, because an
    // ofstream does not create missing directories and would fail without a word.
    void SetUp() override {
        SettingDialogTest::SetUp();
        std::filesystem::create_directories(folder.path() / "cfg");
    }

    // Plays the script on the dialog and returns the frame it built, or nullopt when the dialog
    // was cancelled. Schedule dialogs get the fixed clock before the script starts, since the
    // first start they compute on OK is compared with one computed from kNow; other dialogs fail
    // the cast and skip that step.
    std::optional<Bytes> run(monitor::ParamDialog& dlg, std::function<void(ui::DialogDriver&)> script) {
        if (auto* schedule = dynamic_cast<CCalibScheduleDlg*>(&dlg)) schedule->setClock([] { return kNow; });
        return testsupport::frameOf(testsupport::runScripted(dlg, std::move(script)));
    }

    // Binary mode keeps the line ends exactly as the test wrote them, so files with CR LF and with
    // bare LF both reach the importer unchanged. The stream closes on return, so the contents are
    // on disk when the caller gets the path.
    std::filesystem::path writeFile(const std::string& name, std::string_view bytes) {
        const auto path = folder.path() / "cfg" / name;
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Gives the cached record itself, not a copy: what a test writes here is what a dialog built
    // on the cache opens with. The tests write to it before constructing that dialog. Sensor 0 is
    // also the one expectHead() looks for.
    monitor::SensorParamRecord& first() { return cache.sensors[0]; }

    testsupport::TempFolder folder;
    // The chooser must be declared before installChooser, which refers to it. Members are
    // destroyed in reverse order, so the installation ends while the chooser is still alive.
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser{chooser};
};

// ---- wait (174)

TEST_F(CalibrationDialogs, WaitRefusesTheResetValueAndHandsTheTypedSeconds) {
    CCalibWaitDlg dlg(onCache());
    // A message has to be announced before the script that provokes it runs. The script then
    // collects it with take(), straight after the OK that raised it.
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // An empty cache shows 0 seconds, which is outside 40 to 600, so pressing OK without
        // typing is refused and the dialog stays open. The typed 60 lies inside the range and
        // passes.
        EXPECT_EQ(d.text(CCalibWaitDlg::kWaitId), "0");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在40和600之间的整数。”");
        EXPECT_FALSE(d.ended());
        d.type(CCalibWaitDlg::kWaitId, "60");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::CalibrationWait{60}));
}

// ---- pulse (142)

TEST_F(CalibrationDialogs, PulseHandsTheChosenSchedule) {
    CPulseCalibDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // The timed start is off on an empty cache, so one press turns it on; the head below must
        // therefore carry the flag 1.
        d.press(CPulseCalibDlg::kEnabledId);
        d.select(CPulseCalibDlg::kModeId, 1);  // weekly
        EXPECT_EQ(d.text(CPulseCalibDlg::kDayLabelId), "星期：");
        EXPECT_FALSE(d.enabled(CPulseCalibDlg::kMonthId));
        // The day list counts from 0 and the schedule from 1: index 2 becomes weekday 3. Hours and
        // minutes start at 0, so their index is the value itself.
        d.select(CPulseCalibDlg::kDayId, 2);  // Wednesday
        d.select(CPulseCalibDlg::kHourId, 8);
        d.select(CPulseCalibDlg::kMinuteId, 30);
        d.select(CPulseCalibDlg::kAmplitudeTypeId, 0);
        d.type(CPulseCalibDlg::kAmplitudeId, "-100");
        d.type(CPulseCalibDlg::kWidthId, "0.7");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const monitor::setting::PulseCalibration values = dlg.settingValues();
    // The expected start comes from the same function and the same clock as the dialog's. A weekly
    // schedule has no month, so the second argument is only a filler.
    expectHead(values.head, 1, 1, {3, 8, 30, 0}, monitor::NextTimedStart(1, 1, 3, 8, 30, kNow));
    EXPECT_EQ(values.unitIndex, 0);
    EXPECT_EQ(values.amplitude, -100);
    // The width travels as whole tenths: 0.7 becomes 7.
    EXPECT_EQ(values.widthTenths, 7);
}

TEST_F(CalibrationDialogs, PulseChecksRefuseWhatItsFieldsCannotCarry) {
    // A complete daily schedule at 8:30 lets OK get past the schedule part, so that only the
    // amplitude and the width decide the outcome of a case.
    first().pulseCalibration.mode = 0;
    first().pulseCalibration.when = {8, 30, 0, 0};
    first().pulseCalibration.pulseWidthTenths = 15;
    first().pulseCalibration.unitFlag = 1;
    // One pair of typed texts and what OK makes of it. With message 0 the dialog is accepted and
    // tenths is compared; otherwise text and focus are compared and tenths is not read.
    struct Case {
        const char* amplitude;
        const char* width;
        int message;  // 0: accepted
        const char* text;
        int focus;
        std::uint16_t tenths;
    };
    // The width is an unsigned 16-bit count of tenths: 6553.5 gives 65535 and fits, 6553.6 would
    // need 65536 and is refused, as is anything below zero. The spare half tenth of 0.25 is
    // dropped, leaving 2. The amplitude is a signed 16-bit integer, so 40000 is too large. Text
    // that is no number at all gets a different message from a number out of range, and a decimal
    // comma counts as no number.
    const Case cases[] = {
        {"-100", "0.7", 0, "", 0, 7},
        {"32767", "0.25", 0, "", 0, 2},
        {"-32768", "6553.5", 0, "", 0, 65535},
        {"1", "3276.7", 0, "", 0, 32767},
        {"40000", "1", 61714, "“请填入一个在-32768和32767之间的整数。”", CPulseCalibDlg::kAmplitudeId, 0},
        {"abc", "1", 61712, "请键入一个整数。", CPulseCalibDlg::kAmplitudeId, 0},
        {"1", "6553.6", 61714, "“请填入一个在0和6553.5之间的整数。”", CPulseCalibDlg::kWidthId, 0},
        {"1", "-0.1", 61714, "“请填入一个在0和6553.5之间的整数。”", CPulseCalibDlg::kWidthId, 0},
        {"1", "1,5", 61713, "请键入一个数。", CPulseCalibDlg::kWidthId, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amplitude) + " " + c.width);
        // A fresh dialog for each case, because an accepted OK ends it.
        CPulseCalibDlg dlg(onCache());
        if (c.message != 0) messages.expect(c.message);
        const auto frame = run(dlg, [&](ui::DialogDriver& d) {
            // The cached 15 tenths appear as 1.5 and the cached unit flag 1 selects the uA label,
            // before anything is typed.
            EXPECT_EQ(d.text(CPulseCalibDlg::kWidthId), "1.5");
            EXPECT_EQ(d.text(CPulseCalibDlg::kUnitLabelId), "(uA)");
            d.type(CPulseCalibDlg::kAmplitudeId, c.amplitude);
            d.type(CPulseCalibDlg::kWidthId, c.width);
            d.press(ui::IDOK);
            // An accepted case has already ended the dialog and raised no message, so there is
            // nothing left to collect or to close.
            if (c.message == 0) return;
            EXPECT_EQ(messages.take().text, c.text);
            EXPECT_EQ(d.focus(), c.focus);
            EXPECT_FALSE(d.ended());
            // A refused dialog is still open; Escape ends it, and run() then returns no frame.
            d.pressEscape();
        });
        EXPECT_EQ(frame.has_value(), c.message == 0);
        if (frame) {
            const testsupport::FrameCheck check(*frame);
            EXPECT_TRUE(check.sound()) << check.problem();
            // The frame holds the unit at offset 18 and the width in tenths at 22. Reading them
            // here shows that the values survive the way into the bytes, beyond what the dialog
            // displays.
            EXPECT_EQ(check.u16(22), c.tenths);
            EXPECT_EQ(check.u16(18), 1);  // µA
        }
    }
    // Fails if an announced message never came, which the checks inside the script cannot notice
    // by themselves.
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CalibrationDialogs, SwitchingMonthlyToWeeklyNeverSendsWeekdayZero) {
    // Day 31 of the month sits at index 30, a position that the seven weekdays do not have.
    first().pulseCalibration.mode = 2;
    first().pulseCalibration.when = {31, 8, 30, 0};
    CPulseCalibDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CPulseCalibDlg::kDayId), 30);
        d.select(CPulseCalibDlg::kModeId, 1);
        EXPECT_EQ(d.text(CPulseCalibDlg::kDayLabelId), "星期：");
        EXPECT_EQ(d.dialog().itemCount(CPulseCalibDlg::kDayId), 7);
        EXPECT_EQ(d.dialog().itemString(CPulseCalibDlg::kDayId, 0), "星期一");
        // The old day means nothing in the new list, so no weekday is selected. Index -1 plus one
        // would give weekday 0, which is why OK must refuse until the user picks a day.
        EXPECT_EQ(d.selection(CPulseCalibDlg::kDayId), -1);
        d.press(ui::IDOK);
        // This refusal is silent: the focus moves to the day list and no message appears, as the
        // last check of the test confirms.
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), CPulseCalibDlg::kDayId);
        d.select(CPulseCalibDlg::kDayId, 6);  // Sunday
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    // Offset 8 is the mode, and from 10 on come the schedule numbers: Sunday as 7 (index 6 plus
    // one), then the cached hour 8 and minute 30, which the switch of mode left alone.
    EXPECT_EQ(check.u16(8), 1);
    EXPECT_EQ(check.u16(10), 7);
    EXPECT_EQ(check.u16(12), 8);
    EXPECT_EQ(check.u16(14), 30);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CalibrationDialogs, ModeChangeKeepsWhatTheUserTyped) {
    CPulseCalibDlg dlg(onCache());
    run(dlg, [](ui::DialogDriver& d) {
        // The text is deliberately not an integer. Changing the mode or the unit must neither
        // validate the field, which would raise a message, nor rewrite it from the cache.
        d.type(CPulseCalibDlg::kAmplitudeId, "not yet");
        d.select(CPulseCalibDlg::kModeId, 3);
        EXPECT_EQ(d.text(CPulseCalibDlg::kAmplitudeId), "not yet");
        EXPECT_TRUE(d.enabled(CPulseCalibDlg::kMonthId));
        d.select(CPulseCalibDlg::kAmplitudeTypeId, 1);
        EXPECT_EQ(d.text(CPulseCalibDlg::kUnitLabelId), "(uA)");
        d.pressEscape();
    });
    EXPECT_TRUE(messages.shown().empty());
}

// ---- strong motion (145)

TEST_F(CalibrationDialogs, StrongHandsTheChosenSchedule) {
    CStrongCalibDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // The yearly mode uses all four lists. Month index 11 becomes 12 and day index 30 becomes
        // 31, while hour and minute are taken as they are.
        d.select(CStrongCalibDlg::kModeId, 3);
        d.select(CStrongCalibDlg::kMonthId, 11);
        d.select(CStrongCalibDlg::kDayId, 30);
        d.select(CStrongCalibDlg::kHourId, 23);
        d.select(CStrongCalibDlg::kMinuteId, 59);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The timed start was never switched on, so the flag is 0; the next start is computed all the
    // same.
    expectHead(dlg.settingValues().head, 0, 3, {12, 31, 23, 59},
               monitor::NextTimedStart(3, 12, 31, 23, 59, kNow));
}

TEST_F(CalibrationDialogs, AnEveryNHoursScheduleGoesBackUnchangedAndAnUnknownModeIsRefused) {
    // Mode 4 with 6 means every six hours, and the flag 1 switches the timed start on. The mode
    // list has no entry for it, so the dialog opens with nothing selected and the date and time
    // lists disabled.
    first().strongCalibration = {1, 4, {6, 0, 0, 0}, 0};
    CStrongCalibDlg everySix(onCache());
    const auto frame = run(everySix, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CStrongCalibDlg::kModeId), -1);
        for (const int id : {CStrongCalibDlg::kMonthId, CStrongCalibDlg::kDayId, CStrongCalibDlg::kHourId,
                             CStrongCalibDlg::kMinuteId})
            EXPECT_FALSE(d.enabled(id));
        // An empty mode selection alone is no reason to refuse: the dialog still knows the cached
        // mode 4 and sends it back with its 6 hours. Without that, opening the dialog and pressing
        // OK would destroy the schedule.
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_EQ(check.u16(2), 1);
    EXPECT_EQ(check.u16(8), 4);
    EXPECT_EQ(check.u16(10), 6);
    // The start is computed anew from the clock. The number of hours is not among the arguments,
    // so the remaining ones are mere fillers for mode 4.
    EXPECT_EQ(check.i32(4), monitor::NextTimedStart(4, 1, 1, 0, 0, kNow));

    // Mode 9 is not one the dialog can hand back, so OK is refused without a message and the focus
    // goes to the mode list. Choosing daily is enough to get it accepted.
    first().strongCalibration = {1, 9, {1, 2, 3, 4}, 0};
    CStrongCalibDlg unknown(onCache());
    const auto second = run(unknown, [](ui::DialogDriver& d) {
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), CStrongCalibDlg::kModeId);
        d.select(CStrongCalibDlg::kModeId, 0);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    EXPECT_EQ(testsupport::FrameCheck(*second).u16(8), 0);
    EXPECT_TRUE(messages.shown().empty());
}

// ---- pseudo-random (144)

TEST_F(CalibrationDialogs, PseudoRandomAsksForCountsAndACodeBeforeItHandsThem) {
    CPseudoRandomCalibDlg dlg(onCache());
    // Three range refusals are due, one each for the amplitude, the code width and the repeat
    // count, in the order in which the script meets them.
    messages.expect(61714);
    messages.expect(61714);
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // The empty cache holds no code the list knows, so no entry is selected.
        EXPECT_EQ(d.selection(CPseudoRandomCalibDlg::kSignalCodeId), -1);
        d.press(CPseudoRandomCalibDlg::kEnabledId);
        d.select(CPseudoRandomCalibDlg::kModeId, 0);
        d.select(CPseudoRandomCalibDlg::kHourId, 8);
        d.select(CPseudoRandomCalibDlg::kMinuteId, 30);
        d.select(CPseudoRandomCalibDlg::kAmplitudeTypeId, 1);
        // The script repairs one field per OK. Each press therefore gets one step further and
        // shows the order of the checks: amplitude, code width, repeat count and last the signal
        // code.
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在1和32768之间的整数。”");
        EXPECT_EQ(d.focus(), CPseudoRandomCalibDlg::kAmplitudeId);
        d.type(CPseudoRandomCalibDlg::kAmplitudeId, "1000");
        // The code width is an unsigned 16-bit number, so 70000 exceeds its limit of 65535. Zero
        // is allowed here, unlike for the two counts, which start at 1.
        d.type(CPseudoRandomCalibDlg::kCodeWidthId, "70000");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和65535之间的整数。”");
        d.type(CPseudoRandomCalibDlg::kCodeWidthId, "50");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在1和32768之间的整数。”");
        EXPECT_EQ(d.focus(), CPseudoRandomCalibDlg::kRepeatId);
        d.type(CPseudoRandomCalibDlg::kRepeatId, "3");
        d.press(ui::IDOK);  // no code chosen yet
        // A missing code is refused by focus alone; a fourth message would not be in the script.
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), CPseudoRandomCalibDlg::kSignalCodeId);
        EXPECT_EQ(d.dialog().itemString(CPseudoRandomCalibDlg::kSignalCodeId, 2), "bin11");
        d.select(CPseudoRandomCalibDlg::kSignalCodeId, 2);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const monitor::setting::PseudoRandomCalibration values = dlg.settingValues();
    expectHead(values.head, 1, 0, {8, 30, 0, 0}, monitor::NextTimedStart(0, 1, 1, 8, 30, kNow));
    EXPECT_EQ(values.values.unitIndex, 1);
    EXPECT_EQ(values.values.amplitude, 1000u);
    EXPECT_EQ(values.values.codeWidthMs, 50);
    // The settings receive the position in the list, not the code that is sent: index 2 stands for
    // "bin11".
    EXPECT_EQ(values.values.signalIndex, 2);
    EXPECT_EQ(values.values.repeatCount, 3u);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CalibrationDialogs, PseudoRandomOpensOnTheCachedCode) {
    monitor::PseudoRandomCalibration& cached = first().pseudoRandomCalibration;
    cached.mode = 0;
    cached.when = {6, 0, 0, 0};
    // Code and list position differ: the cached code 5 opens on index 3. A dialog that used the
    // code as an index would select the wrong entry.
    cached.signalCode = 5;
    cached.amplitude = 2;
    cached.repeatCount = 4;
    cached.codeWidthMs = 20;
    CPseudoRandomCalibDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CPseudoRandomCalibDlg::kSignalCodeId), 3);  // "bin11r"
        EXPECT_EQ(d.text(CPseudoRandomCalibDlg::kCodeWidthId), "20");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    // On the way out the index 3 is turned back into code 5, next to the amplitude at offset 20
    // and the repeat count at 26.
    EXPECT_EQ(check.u16(24), 5);
    EXPECT_EQ(check.u16(20), 2);
    EXPECT_EQ(check.u16(26), 4);
}

// ---- sine (143)

TEST_F(CalibrationDialogs, SineHandsTheGridsPoints) {
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.press(CSineCalibDlg::kEnabledId);
        d.select(CSineCalibDlg::kModeId, 0);
        d.select(CSineCalibDlg::kHourId, 8);
        d.select(CSineCalibDlg::kMinuteId, 30);
        d.type(CSineCalibDlg::kPointCountId, "2");
        EXPECT_EQ(d.checked(CSineCalibDlg::kAttenuationId), ui::kChecked);
        CGridCtrl& grid = dlg.pointGrid();
        // One heading row and 50 rows for points, so point n stands in row n. Column 1 is the
        // number of cycles, column 2 the frequency and column 3 the attenuation or amplitude.
        EXPECT_EQ(grid.RowCount(), 51);
        EXPECT_EQ(grid.CellText(0, 3), "衰减");
        grid.SetCellText(1, 1, "10");
        grid.SetCellText(1, 2, "1.5");
        grid.SetCellText(1, 3, "100");
        grid.SetCellText(2, 1, "20");
        grid.SetCellText(2, 2, "2.25");
        grid.SetCellText(2, 3, "50");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const monitor::setting::SineCalibration values = dlg.settingValues();
    expectHead(values.head, 1, 0, {8, 30, 0, 0}, monitor::NextTimedStart(0, 1, 1, 8, 30, kNow));
    EXPECT_EQ(values.unitIndex, 0);
    // Frequencies become whole tenths: 1.5 gives 15, and 2.25 gives 22 because the odd half tenth
    // is lost. Only the two rows covered by the point count are handed over.
    EXPECT_EQ(values.points, (std::vector<monitor::SinePoint>{{10, 15, 100}, {20, 22, 50}}));
}

TEST_F(CalibrationDialogs, SineCellsAndCountAreCheckedBeforeAnythingIsBuilt) {
    first().sineCalibration.mode = 0;
    first().sineCalibration.pointCount = 2;
    first().sineCalibration.points[0] = {10, 15, 100};
    first().sineCalibration.points[1] = {20, 22, 50};
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    // The announced messages follow the script: a cell that is no number, a frequency too high, an
    // attenuation too low, and a point count beyond the grid.
    messages.expect(61713);
    messages.expect(61714);
    messages.expect(61714);
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        CGridCtrl& grid = dlg.pointGrid();
        // Cached tenths are shown with two decimals, so 22 reads 2.20.
        EXPECT_EQ(grid.CellText(1, 2), "1.50");
        EXPECT_EQ(grid.CellText(2, 2), "2.20");
        grid.SetCellText(2, 2, "abc");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "请键入一个数。");
        EXPECT_EQ(grid.FocusCell(), GridCellId(2, 2));
        // 4000 would be 40000 tenths, more than a signed 16-bit number holds; the limit of 3276.7
        // is 32767 tenths.
        grid.SetCellText(2, 2, "4000");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和3276.7之间的整数。”");
        grid.SetCellText(2, 2, "2.2");
        grid.SetCellText(1, 3, "-32769");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在-32768和32767之间的整数。”");
        EXPECT_EQ(grid.FocusCell(), GridCellId(1, 3));
        // The lowest signed 16-bit value is still accepted, one above the -32769 just refused.
        grid.SetCellText(1, 3, "-32768");
        d.type(CSineCalibDlg::kPointCountId, "51");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在1和50之间的整数。”");
        EXPECT_EQ(d.focus(), CSineCalibDlg::kPointCountId);
        d.type(CSineCalibDlg::kPointCountId, "2");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    // The count is a 32-bit number at offset 20. Points follow from 24 in steps of 6 bytes:
    // cycles, tenths, amplitude. Hence 28 is the amplitude of the first point and 32 (24 + 6 + 2)
    // the frequency of the second.
    EXPECT_EQ(check.i32(20), 2);
    EXPECT_EQ(check.i16(28), -32768);
    EXPECT_EQ(check.i16(32), 22);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CalibrationDialogs, SineKindSwitchChangesTheHeadingAndKeepsTypedCells) {
    first().sineCalibration.mode = 0;
    first().sineCalibration.pointCount = 1;
    first().sineCalibration.points[0] = {10, 15, 100};
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        CGridCtrl& grid = dlg.pointGrid();
        // The cell is edited before the kind changes. Refilling the grid from the cache on the
        // switch would bring back 100 instead of the typed 7.
        grid.SetCellText(1, 3, "7");
        d.press(CSineCalibDlg::kAmplitudeId);
        EXPECT_EQ(grid.CellText(0, 3), "单峰幅度值(uA)");
        EXPECT_EQ(grid.CellText(1, 3), "7");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_EQ(check.u16(18), 1);
    EXPECT_EQ(check.i16(28), 7);
}

TEST_F(CalibrationDialogs, SineImportsTextAndXmlPointFiles) {
    // The text form is a count line followed by one line per point: cycles, frequency, attenuation
    // or amplitude. The XML form names the same three values as attributes.
    const auto cal = writeFile("spec.cal", "3\r\n10 1.5 100\r\n20 2.25 50\r\n30 10 25\r\n");
    const auto xml =
        writeFile("two.XML",
                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\r\n<SINE_CAL freq_sum=\"1\">\r\n"
                  "<FREQ_POINT id=\"0\" freq=\"3.000\" cyc_sum=\"4\" amp_f=\"5\"></FREQ_POINT>\r\n"
                  "</SINE_CAL>");
    // The chooser hands out its answers in the order given, one for each press of the import
    // button.
    chooser.answer(cal.string());
    chooser.answer(xml.string());
    first().sineCalibration.mode = 0;
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.press(CSineCalibDlg::kImportId);
        CGridCtrl& grid = dlg.pointGrid();
        EXPECT_EQ(d.text(CSineCalibDlg::kPointCountId), "3");
        EXPECT_EQ(grid.CellText(1, 2), "1.50");
        // Imported frequencies pass through tenths, so the 2.25 in the file shows as 2.20. Text
        // typed into a cell, by contrast, stays as typed.
        EXPECT_EQ(grid.CellText(2, 2), "2.20");
        EXPECT_EQ(grid.CellText(3, 2), "10.00");
        EXPECT_EQ(grid.CellText(3, 3), "25");
        EXPECT_EQ(grid.CellText(4, 1), "0");
        d.press(CSineCalibDlg::kImportId);
        EXPECT_EQ(d.text(CSineCalibDlg::kPointCountId), "1");
        EXPECT_EQ(grid.CellText(1, 2), "3.00");
        EXPECT_EQ(grid.CellText(2, 2), "0.00");  // the import cleared the points
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].kind, ui::FileRequest::Kind::Open);
    EXPECT_EQ(chooser.requests()[0].filter,
              "正弦标定参数文件(*.cal)|*.cal|ORVA-24TQ/ORVA-TQM配置文件(*.XML)|*.XML|全部文件(*.*)|*.*||");
    // The chooser opens in the cfg folder below the path the dialog was given.
    EXPECT_EQ(std::filesystem::path(chooser.requests()[0].defaultName), folder.path() / "cfg");
    const testsupport::FrameCheck check(*frame);
    // After two imports only the XML point is sent: 4 cycles, 3.000 as 30 tenths, amplitude 5.
    EXPECT_EQ(check.i32(20), 1);
    EXPECT_EQ(check.i16(24), 4);
    EXPECT_EQ(check.i16(26), 30);
    EXPECT_EQ(check.i16(28), 5);
}

TEST_F(CalibrationDialogs, SineImportOfABadFileTellsWhereAndChangesNothing) {
    first().sineCalibration.mode = 0;
    first().sineCalibration.pointCount = 1;
    first().sineCalibration.points[0] = {10, 15, 100};
    const auto broken = writeFile("broken.cal", "3\n10 1.5 100\n20 x 50\n30 10 25\n");
    // A first line without a number leaves no usable point count, and that has a message of its
    // own.
    const auto noCount = writeFile("abc.cal", "abc\n");
    const auto many = writeFile("many.cal", [] {
        std::string s = "120\n";
        for (int k = 0; k < 120; ++k) s += std::to_string(k + 1) + " 1 1\n";
        return s;
    }());
    chooser.answer(broken.string());
    chooser.answer(noCount.string());
    chooser.answer((folder.path() / "cfg" / "missing.cal").string());
    // An empty answer is a cancelled chooser; it uses up its turn but raises no message, so only
    // four are announced for five imports.
    chooser.answer(std::nullopt);
    chooser.answer(many.string());
    messages.expect(219);
    messages.expect(220);
    messages.expect(219);
    messages.expect(61714);
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        CGridCtrl& grid = dlg.pointGrid();
        d.press(CSineCalibDlg::kImportId);
        EXPECT_EQ(messages.take().text, "打开文件失败！\n" + broken.string() + ":3");
        d.press(CSineCalibDlg::kImportId);
        EXPECT_EQ(messages.take().text, "频点数必须大于0");
        d.press(CSineCalibDlg::kImportId);
        EXPECT_EQ(messages.take().text, "打开文件失败！");
        d.press(CSineCalibDlg::kImportId);  // cancelled
        // After three failures and one cancel, the cached point is still in place and row 2 is
        // still empty: the first good point of the broken file must not have slipped in.
        EXPECT_EQ(d.text(CSineCalibDlg::kPointCountId), "1");
        EXPECT_EQ(grid.CellText(1, 2), "1.50");
        EXPECT_EQ(grid.CellText(2, 1), "0");
        // 120 points: the grid shows 50 of the 100 kept, and OK asks for 50 or less.
        d.press(CSineCalibDlg::kImportId);
        EXPECT_EQ(d.text(CSineCalibDlg::kPointCountId), "120");
        EXPECT_EQ(grid.CellText(50, 1), "50");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在1和50之间的整数。”");
        d.type(CSineCalibDlg::kPointCountId, "50");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The last 300 bytes are the 50 points at three 16-bit numbers each.
    EXPECT_EQ(frame->size(), 8u + 26u + 300u);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CalibrationDialogs, SineSavesTheGridAsTextOrXmlByTheChosenFilter) {
    first().sineCalibration.mode = 0;
    first().sineCalibration.pointCount = 2;
    first().sineCalibration.points[0] = {10, 15, 100};
    first().sineCalibration.points[1] = {20, 22, 50};
    const auto text = folder.path() / "cfg" / "out.cal";
    const auto xml = folder.path() / "cfg" / "out.XML";
    const auto nowhere = folder.path() / "no-such-folder" / "out.cal";
    // The chooser's second argument is the index of the chosen filter: 0 writes text, 1 writes
    // XML. The third path lies in a folder that does not exist, so that save must fail with a
    // message.
    chooser.answer(text.string(), 0);
    chooser.answer(xml.string(), 1);
    chooser.answer(nowhere.string(), 0);
    messages.expect(146);
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    run(dlg, [&](ui::DialogDriver& d) {
        dlg.pointGrid().SetCellText(2, 2, "2.25");  // the file takes the grid's text
        d.press(CSineCalibDlg::kSaveId);
        d.press(CSineCalibDlg::kSaveId);
        d.press(CSineCalibDlg::kSaveId);
        EXPECT_EQ(messages.take().text, "不能建立文件" + nowhere.string() + "!");
        d.pressEscape();
    });
    // Reads in binary so that the CR LF line ends can be compared as they were written.
    const auto contents = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    // Text files carry the cells as displayed: 1.50 from the cache and the typed 2.25, which OK
    // would have cut to 22 tenths. The XML form writes the same frequencies with three decimals.
    EXPECT_EQ(contents(text), "2\r\n10 1.50 100\r\n20 2.25 50\r\n");
    EXPECT_EQ(contents(xml),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\r\n<SINE_CAL freq_sum=\"2\">\r\n"
              "<FREQ_POINT id=\"0\" freq=\"1.500\" cyc_sum=\"10\" amp_f=\"100\"></FREQ_POINT>\r\n"
              "<FREQ_POINT id=\"1\" freq=\"2.250\" cyc_sum=\"20\" amp_f=\"50\"></FREQ_POINT>\r\n"
              "</SINE_CAL>");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CalibrationDialogs, SineUnderACommaLocale) {
    // The locale must be in force before the dialog is built, so that filling the grid, saving and
    // reading back all happen under it. It lasts until the end of the test.
    testsupport::ScopedCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    first().sineCalibration.mode = 0;
    first().sineCalibration.pointCount = 1;
    first().sineCalibration.points[0] = {10, 15, 100};
    const auto out = folder.path() / "cfg" / "comma.cal";
    chooser.answer(out.string(), 0);
    CSineCalibDlg dlg(onCacheAnd(folder.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(dlg.pointGrid().CellText(1, 2), "1.50");
        d.press(CSineCalibDlg::kSaveId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // A reader that followed the locale would stop at the point in "1.50", take it for 1 and send
    // 10 tenths; 15 shows that the point is understood.
    EXPECT_EQ(testsupport::FrameCheck(*frame).i16(26), 15);
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "1\r\n10 1.50 100\r\n");
}

// ---- all of them

TEST_F(CalibrationDialogs, CancelBuildsNothingInAnyOfTheFive) {
    // With acceptable values in the cache, a missing frame comes from the cancel and not from a
    // refused field.
    first().calibrationWaitSeconds = 60;
    first().pulseCalibration.mode = 0;
    first().strongCalibration.mode = 0;
    CCalibWaitDlg wait(onCache());
    CPulseCalibDlg pulse(onCache());
    CPseudoRandomCalibDlg code(onCache());
    CStrongCalibDlg strong(onCache());
    CSineCalibDlg sine(onCacheAnd(folder.path()));
    // Each with something edited first: an edit, or the mode list where there is no edit.
    const std::pair<monitor::ParamDialog*, int> edited[] = {
        {&wait, CCalibWaitDlg::kWaitId},           {&pulse, CPulseCalibDlg::kAmplitudeId},
        {&code, CPseudoRandomCalibDlg::kRepeatId}, {&strong, 0},
        {&sine, CSineCalibDlg::kPointCountId},
    };
    for (const auto& [dlg, editId] : edited) {
        SCOPED_TRACE(dlg->dialogTemplate().id);
        // The id is copied by an init capture because C++17 does not let a lambda capture a
        // structured binding directly.
        const auto frame = run(*dlg, [editId = editId](ui::DialogDriver& d) {
            if (editId != 0) {
                // The 5 is outside the range of the wait dialog, yet no message may appear:
                // cancelling does not validate.
                d.type(editId, "5");
            } else {
                d.select(CStrongCalibDlg::kModeId, 2);
            }
            d.pressEscape();
        });
        EXPECT_EQ(frame, std::nullopt);
        // Besides returning no frame, a cancelled dialog must hold no values for a caller to pick
        // up.
        EXPECT_FALSE(dlg->values());
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CalibrationDialogs, RepliesRenderedIntoTheCacheComeBackUnchangedOnOk) {
    monitor::testing::RecordingEffects effects;
    // Takes a reply the way a received one goes: encoded to bytes, then rendered into the cache.
    // Each dialog below is built after its render, so it opens on what the reply carried.
    const auto render = [&](const auto& reply) {
        monitor::RenderReply(cache, fields, monitor::testing::replyBytes(reply), effects);
    };

    monitor::PulseCalibrationReply pulse;
    // The start must come from kNow, because OK computes it afresh with the fixed clock; any other
    // value would make the frames differ.
    pulse.head = {0, 1, *monitor::NextTimedStart(1, 0, 3, 8, 30, kNow), 1, {3, 8, 30, 0}};
    pulse.unitFlag = 1;
    pulse.amplitude = -100;
    pulse.pulseWidthTenths = 25;
    render(pulse);
    CPulseCalibDlg pulseDlg(onCache());
    EXPECT_EQ(run(pulseDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(pulse, 0xA020));

    monitor::StrongCalibrationReply strong;
    // Mode 4 again, which the mode list cannot show, this time with the timed start off. Both must
    // come back as they were.
    strong.head = {0, 0, *monitor::NextTimedStart(4, 1, 1, 0, 0, kNow), 4, {6, 0, 0, 0}};
    render(strong);
    CStrongCalibDlg strongDlg(onCache());
    EXPECT_EQ(run(strongDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(strong, 0xA023));

    monitor::SineCalibrationReply sine;
    // 29 February exists only in leap years; the yearly schedule must still bring it back.
    sine.head = {0, 1, *monitor::NextTimedStart(3, 2, 29, 23, 59, kNow), 3, {2, 29, 23, 59}};
    sine.unitFlag = 1;
    sine.pointCount = 3;
    sine.entries[0] = {10, 15, 100};
    sine.entries[1] = {20, 3, -50};
    // The largest cycles and frequency and the lowest amplitude. 32767 tenths are shown as 3276.70
    // and must be read back as 32767, without rounding or a range refusal.
    sine.entries[2] = {32767, 32767, -32768};
    sine.entryCount = 3;
    render(sine);
    CSineCalibDlg sineDlg(onCacheAnd(folder.path()));
    EXPECT_EQ(run(sineDlg,
                  [](ui::DialogDriver& d) {
                      // The unit flag 1 has to open the dialog on the amplitude kind; otherwise OK
                      // would send the points with the flag 0.
                      EXPECT_EQ(d.checked(CSineCalibDlg::kAmplitudeId), ui::kChecked);
                      d.press(ui::IDOK);
                  }),
              monitor::replyFrame(sine, 0xA021));

    monitor::CalibrationWaitReply wait;
    wait.seconds = 120;
    render(wait);
    CCalibWaitDlg waitDlg(onCache());
    // The wait reply and the wait setting are separate types, so the expected frame is built from
    // a setting with the same 120 seconds.
    monitor::CalibrationWaitSetting sentWait;
    sentWait.seconds = 120;
    EXPECT_EQ(run(waitDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(sentWait, 0xA029));
}

}  // namespace

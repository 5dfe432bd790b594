// The sensor response dialog: the cached reply shown in the right controls (the block holds the
// reply from its code field on), an unchanged OK handing back the values as reported, the grids
// and counts, templates read whole or not at all, saving, and a comma-decimal locale. The frames
// these values make are checked byte for byte with the settings (setting_road_test.cpp).
#include "monitor/ui/dialogs/sensor_response_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "monitor/core/settings/response_cases.h"
#include "monitor/core/settings/sensor_response_file.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/dialog_grid.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "setting_dialog_test.h"
#include "support/comma_locale.h"
#include "support/file_bytes.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Dlg = CSensorResponseDlg;

// The tests start from one reply, an accelerometer name and a rate in sensors[0], with an empty
// cfg folder under a temporary application folder. A test that needs another reply or a template
// file puts it in place before it makes its dialog, then compares what the dialog hands back with
// the response it expects.
class SensorResponseDialog : public testsupport::SettingDialogTest {
  protected:
    void SetUp() override {
        SettingDialogTest::SetUp();
        std::filesystem::create_directories(app.path() / "cfg");
        reply = testsupport::responses::reported();
        storeReply(reply);
        // The name goes in as bytes with an explicit length of 8, without the literal's ending
        // zero. Together with the rate it decides the template selected on opening: VML-7R-Z at 50
        // gives position 14, "VML-7R(50Hz)".
        cache.sensors[0].setAccelerometer(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("VML-7R-Z"), 8));
        cache.sensors[0].currentRate = 50;
    }

    void storeReply(const monitor::ResponseReply& value) {
        testsupport::responses::store(cache.sensors[0], value);
    }

    // The response as the instrument last reported it, as the dialog reads it from the cache.
    monitor::SensorResponse reported() const { return monitor::responseFromCache(cache.sensors[0]); }

    // Row 0 holds the headings and column 0 the row numbers, so the pole or zero with index i is
    // in row i + 1, its real part in column 1 and its imaginary part in column 2.
    static std::string cell(Dlg& dlg, bool poles, int row, int col) {
        return dialog_grid::cellText(poles ? dlg.poleGrid() : dlg.zeroGrid(), row, col);
    }

    testsupport::TempFolder app;
    monitor::ResponseReply reply;
};

TEST_F(SensorResponseDialog, ShowsTheCachedReplyAndHandsItBackUnchanged) {
    Dlg dlg(onCacheAnd(app.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(Dlg::kTemplateId), 14);  // "VML-7R(50Hz)", no file read
        EXPECT_EQ(d.text(Dlg::kSensitivityIds[0]), "1234.57");
        EXPECT_EQ(d.text(Dlg::kSensitivityIds[1]), "987.654");
        EXPECT_EQ(d.text(Dlg::kNormalisationId), "98696.046875");
        EXPECT_EQ(d.text(Dlg::kPoleCountId), "3");
        EXPECT_EQ(d.text(Dlg::kZeroCountId), "2");
        EXPECT_EQ(d.text(Dlg::kDampingIds[2]), "0.69");
        EXPECT_EQ(d.text(Dlg::kFrequencyIds[2]), "50");
        EXPECT_EQ(d.text(Dlg::kLabelIds[0][0]), "CH1");
        EXPECT_EQ(d.text(Dlg::kLabelIds[2][1]), "CH3");
        EXPECT_EQ(dlg.poleGrid().ControlId(), Dlg::kPoleGridId);
        // One heading row and 25 rows for poles, whatever the count; with 3 poles, row 4 exists
        // but has no number.
        EXPECT_EQ(dlg.poleGrid().RowCount(), 26);
        EXPECT_EQ(cell(dlg, true, 0, 1), "实部");
        EXPECT_EQ(cell(dlg, true, 0, 2), "虚部");
        EXPECT_EQ(cell(dlg, true, 1, 0), "1");
        EXPECT_EQ(cell(dlg, true, 3, 1), "-123.45679");  // every digit the float needs
        EXPECT_EQ(cell(dlg, true, 4, 0), "");
        EXPECT_EQ(cell(dlg, true, 1, 1), "-0.012345679");
        EXPECT_EQ(cell(dlg, false, 2, 1), "1.5e-07");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), monitor::setting::Response{reported()});
}

TEST_F(SensorResponseDialog, CountsAndGridRowsMakeTheSlots) {
    Dlg dlg(onCacheAnd(app.path()));
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.type(Dlg::kPoleCountId, "26");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在1和25之间的整数。”");
        EXPECT_EQ(d.focus(), Dlg::kPoleCountId);
        // A count above the filled rows sends the empty rows as 0; an edited cell as typed.
        d.type(Dlg::kPoleCountId, "5");
        // A cell is read as far as it makes a number, and bad text does not stop OK: "-2.5e1x"
        // gives -25 and "abc" gives 0.
        dlg.poleGrid().SetCellText(5, 1, "-2.5e1x");
        dlg.poleGrid().SetCellText(2, 2, "abc");
        d.type(Dlg::kSensitivityIds[0], "2000");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    monitor::SensorResponse expected = reported();
    // Grid rows count from 1 and poles from 0: row 2 column 2 is poles[1][1], and row 5 is
    // poles[4], whose untouched imaginary cell gives 0. Row 4 stayed blank, so poles[3] is
    // expected as reported() has it.
    expected.poleCount = 5;
    expected.poles[1][1] = 0.0F;
    expected.poles[4] = {-25.0F, 0.0F};
    expected.sensitivity[0] = 2000.0F;
    EXPECT_EQ(dlg.settingValues().response, expected);

    // A cached count of 300 shows 25 rows and reads nothing past the reply.
    monitor::ResponseReply hostile = reply;
    hostile.poleCount = 300;
    hostile.poles.fill({1.0F, 2.0F});
    storeReply(hostile);
    Dlg bounded(onCacheAnd(app.path()));
    const auto full = run(bounded, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(Dlg::kPoleCountId), "25");
        EXPECT_EQ(cell(bounded, true, 25, 2), "2");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(full);
    const monitor::SensorResponse bounds = bounded.settingValues().response;
    EXPECT_EQ(bounds.poleCount, 25);
    EXPECT_EQ(bounds.poles[24], (monitor::PoleZero{1.0F, 2.0F}));
    // reported() reads the same altered cache, so the two agree only if responseFromCache also
    // cuts the count of 300 down to 25.
    EXPECT_EQ(bounds, reported());
}

TEST_F(SensorResponseDialog, IncompleteValuesRefuseOkAndSaveSilently) {
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser(chooser);
    for (const int id : {Dlg::kDampingIds[1], Dlg::kPoleCountId, Dlg::kNormalisationId}) {
        SCOPED_TRACE(id);
        Dlg dlg(onCacheAnd(app.path()));
        const auto frame = run(dlg, [&](ui::DialogDriver& d) {
            // A pole count of 0 is outside 1 to 25 as well, yet no range message may appear: the
            // silent check for missing values has to come ahead of the range check.
            d.type(id, "0");
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            d.press(Dlg::kSaveId);
            d.press(ui::IDCANCEL);
        });
        EXPECT_EQ(frame, std::nullopt);
        EXPECT_FALSE(dlg.values());
    }
    // Save was pressed in each round, so an empty list shows that it stopped before asking for a
    // file name.
    EXPECT_TRUE(chooser.requests().empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SensorResponseDialog, TemplatesAreReadWholeOrNotAtAll) {
    const monitor::SensorResponse file = testsupport::responses::templateResponse();
    ASSERT_TRUE(monitor::writeSensorResponseFile(app.path() / "cfg" / "vml_100.cfg", file));
    // The sensitivities come first and are readable, but the file then announces 30 poles, more
    // than the 25 slots, and lists none. As 1234.57 must stay on screen, values may go to the
    // controls only after the whole file has been accepted.
    testsupport::writeFileBytes(app.path() / "cfg" / "trk_100.cfg",
                                "SENSITIVITY 1.0 2.0 3.0\nAO 1\nPOLE_NUM 30\n");
    Dlg dlg(onCacheAnd(app.path()));
    messages.expect(219);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.select(Dlg::kTemplateId, 0);  // a broken file: reported, nothing taken
        EXPECT_EQ(messages.take().text, "打开文件失败！");
        EXPECT_EQ(d.text(Dlg::kSensitivityIds[0]), "1234.57");
        EXPECT_EQ(d.text(Dlg::kPoleCountId), "3");
        d.select(Dlg::kTemplateId, 4);  // no file: silently nothing
        EXPECT_EQ(d.text(Dlg::kSensitivityIds[0]), "1234.57");
        d.select(Dlg::kTemplateId, 2);  // "VML-7QPZ(100Hz)" reads the "VML-7" file
        EXPECT_EQ(d.text(Dlg::kSensitivityIds[0]), "500");
        EXPECT_EQ(d.text(Dlg::kPoleCountId), "2");
        EXPECT_EQ(cell(dlg, true, 2, 2), "-4.44");
        // The template has 2 poles where the reply had 3, so loading it has to blank the old third
        // row.
        EXPECT_EQ(cell(dlg, true, 3, 1), "");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // This is an exact comparison after a trip through a text file, so the sample template must
    // hold values that the file's number formats preserve.
    EXPECT_EQ(dlg.settingValues().response, file);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(SensorResponseDialog, SaveWritesTheResponseFileAndReportsAFailure) {
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser(chooser);
    const std::filesystem::path saved = app.path() / "saved.cfg";
    // The answers are used in the order given: the first press of Save gets a path that can be
    // written, the second a path in a folder that does not exist.
    chooser.answer(saved.string());
    chooser.answer((app.path() / "missing" / "x.cfg").string());
    Dlg dlg(onCacheAnd(app.path()));
    messages.expect(146);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.press(Dlg::kSaveId);
        d.press(Dlg::kSaveId);
        EXPECT_EQ(messages.take().text, "不能建立文件" + (app.path() / "missing" / "x.cfg").string() + "!");
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(frame, std::nullopt);
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].filter, "所有文件(*.*)|*.*||");
    EXPECT_EQ(chooser.requests()[0].defaultName, (app.path() / "sens_0.cfg").string());
    const monitor::ResponseFileResult read = monitor::readSensorResponseFile(saved);
    ASSERT_EQ(read.status, monitor::ResponseFileStatus::Read) << read.problem;
    EXPECT_EQ(read.response.poleCount, 3);
    // Poles are written with six decimals in scientific form, so -123.456789 becomes
    // -1.234568e+02, about 0.00001 off and well within the tolerance.
    EXPECT_NEAR(read.response.poles[2][0], -123.456789, 1e-4);
    EXPECT_NEAR(read.response.sensitivity[0], 1234.6, 1e-3);  // "%.1f"
    // Holds if the file is written without newline translation, which on Windows would put a
    // carriage return before each line feed.
    EXPECT_EQ(testsupport::readFileBytes(saved).find('\r'), std::string::npos);
}

TEST_F(SensorResponseDialog, ACommaDecimalLocaleChangesNeitherTheFieldsNorTheFile) {
    const testsupport::ScopedCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser(chooser);
    chooser.answer((app.path() / "comma.cfg").string());
    Dlg dlg(onCacheAnd(app.path()));
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(Dlg::kDampingIds[0]), "0.707");
        d.type(Dlg::kDampingIds[0], "0.5");
        // A parser that follows the locale would stop at the point and read -1 here, and 0 from
        // the "0.5" typed above.
        dlg.poleGrid().SetCellText(1, 1, "-1.5e-2");
        // Save has to come before OK, which ends the dialog; by then both edits are made, so the
        // file holds them too.
        d.press(Dlg::kSaveId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    monitor::SensorResponse expected = reported();
    expected.damping[0] = 0.5F;
    expected.poles[0][0] = -0.015F;
    EXPECT_EQ(dlg.settingValues().response, expected);
    const std::string text = testsupport::readFileBytes(app.path() / "comma.cfg");
    EXPECT_NE(text.find("POLE_0 -1.500000e-02 1.234568e-02\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n0.500000 0.707123 0.690000\n"), std::string::npos) << text;
}

}  // namespace

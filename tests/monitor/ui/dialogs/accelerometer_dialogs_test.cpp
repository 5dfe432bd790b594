// The accelerometer, input range, zero offset and intensity method dialogs end to end through the
// scripted runner: the cached values shown, the values OK hands to the settings, the checks, Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/accelerometer_dlg.h"
#include "monitor/ui/dialogs/input_range_dlg.h"
#include "monitor/ui/dialogs/intensity_method_dlg.h"
#include "monitor/ui/dialogs/zero_offset_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/comma_locale.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Frames = std::vector<Bytes>;
using Acc = CAccelerometerDlg;

using testsupport::listText;

// Each dialog is driven by a scripted user and the values it hands over on OK are compared with
// the expected setting. A test edits `reported`, puts it into the cache with report(), builds the
// dialog on that cache and gives run() a script of key presses and checks. The frames that come
// back, or their absence after Cancel, are then checked together with the dialog's
// settingValues(). Changes to `reported` reach the cache only through report(), which therefore
// comes before the dialog is built.
class AccelerometerDialogs : public testsupport::SettingDialogTest {
  protected:
    void SetUp() override {
        SettingDialogTest::SetUp();
        // A complete record for sensor 0 that the tests alter field by field. It stays out of the
        // cache until a test calls report(), so a test can also start with nothing reported.
        reported.sensor = 0;
        reported.model.set("ACC-3");
        reported.text1.set("说明");
        reported.serialNumber.set("A123");
        reported.text2.set("t2");
        reported.text3.set("t3");
        reported.depthMetres = 12;
        reported.siteType.set("基岩");
        reported.orientation = 7.0F;
        reported.responseFile.set("x.cfg");
        reported.componentCount = 3;
        reported.channels = {1, 2, 3};
        reported.componentTexts[0].set("UD");
        reported.componentTexts[1].set("EW");
        reported.componentTexts[2].set("NS");
    }

    // Turns what the dialog handed over into frames. Cancel gives an empty list, so size() tells
    // how many frames OK produced: two for the accelerometer with angles, one in the other cases
    // here.
    Frames run(monitor::ParamDialog& dlg, std::function<void(ui::DialogDriver&)> script) {
        return testsupport::framesOf(testsupport::runScripted(dlg, std::move(script)));
    }
    // What the accelerometer setting carries for `values` typed over the reported ones.
    Bytes accelerometerFrame(const monitor::AccelerometerReply& sent) {
        // Works on a copy, so `reported` keeps its values. The letter, response file, component
        // count and channels are overwritten because the setting sends these fixed values whatever
        // was reported.
        monitor::AccelerometerReply r = sent;
        r.letter.setGbk("A");
        r.responseFile.set("sens_0.cfg");
        r.componentCount = 3;
        r.channels = {1, 2, 3};
        return monitor::replyFrame(r, 0xA001);
    }

    // The second value switches the angles: with 0 the four angle items are hidden and OK sends
    // one frame, with 1 they show and it sends two. Both hold a pointer to the fixture's cache,
    // not a copy.
    monitor::AccelerometerGiven withoutAngles() const { return {&cache, 0}; }
    monitor::AccelerometerGiven withAngles() const { return {&cache, 1}; }

    testsupport::TempFolder app;
    monitor::AccelerometerReply reported;
};

// An OK without edits returns the reported record, apart from the fixed fields and the
// orientation. The serial number is copied without a terminating zero, so its 16-byte length alone
// separates it from the letter "Z" behind it; a read up to the next zero would show 17 characters.
TEST_F(AccelerometerDialogs, AccelerometerWithoutAnglesSendsTheReportedRecordBack) {
    // A full 16-byte serial number runs straight into the letter field; it goes back unchanged.
    std::memcpy(reported.serialNumber.bytes.data(), "SN-0123456789ABC", 16);
    reported.letter.setGbk("Z");
    reported.componentCount = 50;  // whatever the instrument held, the setting sends 3 and 1, 2, 3
    reported.channels = {7, 8, 9};
    report(reported);
    Acc dlg(withoutAngles());
    // The script only looks and presses OK, so every difference between the report and the frame
    // comes from the dialog itself.
    const Frames frames = run(dlg, [](ui::DialogDriver& d) {
        for (int id :
             {Acc::kVerticalAngleLabelId, Acc::kAzimuthLabelId, Acc::kVerticalAngleId, Acc::kAzimuthId})
            EXPECT_FALSE(d.visible(id)) << id;
        EXPECT_EQ(d.text(Acc::kSerialNumberId), "SN-0123456789ABC");
        EXPECT_TRUE(d.dialog().isItemReadOnly(Acc::kSerialNumberId));
        EXPECT_EQ(d.text(Acc::kDepthId), "12");
        EXPECT_EQ(d.text(Acc::kSiteTypeId), "基岩");
        EXPECT_EQ(listText(d, Acc::kOrientationId), "Z/X/Y");  // 7.0 is no orientation code
        d.press(ui::IDOK);
    });
    ASSERT_EQ(frames.size(), 1u);
    const monitor::setting::Accelerometer values = dlg.settingValues();
    EXPECT_EQ(values.values.serialNumber, "SN-0123456789ABC");
    EXPECT_EQ(values.values.depthMetres, 12u);
    EXPECT_EQ(values.values.siteType, "基岩");
    EXPECT_EQ(values.values.orientation, 0);
    EXPECT_EQ(values.sensor, 0);
    EXPECT_FALSE(values.angles);
    // The record the frame keeps its untouched texts from is the one reported.
    EXPECT_EQ(values.cached.accelerometer, cache.sensors[0].accelerometer);
    EXPECT_EQ(frames[0], accelerometerFrame([&] {
                  monitor::AccelerometerReply expected = reported;
                  // Of the fields the dialog shows, this is the one that changes: 7.0 fell back to
                  // the first list entry, and OK sends that entry's index, 0.
                  expected.orientation = 0.0F;
                  return expected;
              }()));
    EXPECT_EQ(dlg.restartRequest(), 0);
}

// Checks the typed values through settingValues(), since one setting carries both the record and
// the angles from which the two frames are made.
TEST_F(AccelerometerDialogs, AccelerometerWithAnglesSendsBothFramesInOrder) {
    reported.serialNumber.set("101");
    // Orientation codes arrive as floats and are truncated: 5.9 selects entry 5, where rounding
    // would give 6.
    reported.orientation = 5.9F;
    report(reported);
    // After the sensor number come the azimuth and then the vertical angle. Whole numbers show
    // without decimals, as "10" and "2".
    report(monitor::AccelerometerAnglesReply{0, 10.0F, 2.0F});
    Acc dlg(withAngles());
    const Frames frames = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_TRUE(d.visible(Acc::kAzimuthId));
        EXPECT_EQ(d.text(Acc::kAzimuthId), "10");
        EXPECT_EQ(d.text(Acc::kVerticalAngleId), "2");
        EXPECT_EQ(listText(d, Acc::kOrientationId), "Y/Z/X");  // 5.9 cut to 5
        d.type(Acc::kSerialNumberId, "B-77");
        d.type(Acc::kDepthId, "30");
        d.type(Acc::kSiteTypeId, "土层");
        d.select(Acc::kOrientationId, 3);
        d.type(Acc::kAzimuthId, "90.5");
        d.type(Acc::kVerticalAngleId, "1.25");
        d.press(ui::IDOK);
    });
    ASSERT_EQ(frames.size(), 2u);
    const monitor::setting::Accelerometer values = dlg.settingValues();
    EXPECT_EQ(values.values.serialNumber, "B-77");
    EXPECT_EQ(values.values.depthMetres, 30u);
    EXPECT_EQ(values.values.siteType, "土层");
    EXPECT_EQ(values.values.orientation, 3);
    // 90.5 and 1.25 have exact float forms, so plain equality needs no tolerance.
    EXPECT_EQ(values.values.azimuth, 90.5F);
    EXPECT_EQ(values.values.verticalAngle, 1.25F);
    EXPECT_TRUE(values.angles);
}

// Each refused OK leaves the dialog open, and the script corrects the reported field before
// pressing again. That is how the next check is reached: the depth, then the site type, then the
// serial number.
TEST_F(AccelerometerDialogs, AccelerometerChecksAndCancel) {
    // Nothing reported: the serial number is empty and read-only, so OK does nothing.
    {
        Acc dlg(withoutAngles());
        const Frames frames = run(dlg, [](ui::DialogDriver& d) {
            EXPECT_TRUE(d.dialog().isItemReadOnly(Acc::kSerialNumberId));
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            d.press(ui::IDCANCEL);
        });
        EXPECT_TRUE(frames.empty());
        EXPECT_FALSE(dlg.values());
    }
    reported.serialNumber.set("101");
    report(reported);
    Acc dlg(withoutAngles());
    // Queued in the order in which the checks run. Each take() in the script picks up the box
    // raised by the OK just before it.
    messages.expect(ui::kMsgIntRange);
    messages.expect(ui::kMsgStringSize);
    messages.expect(ui::kMsgStringSize);
    const Frames frames = run(dlg, [&](ui::DialogDriver& d) {
        d.type(Acc::kDepthId, "3000000000");  // beyond the i32 field
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和2147483647之间的整数。”");
        // The largest accepted depth. It passes, so the next OK gets as far as the site type.
        d.type(Acc::kDepthId, "2147483647");
        d.dialog().setItemText(Acc::kSiteTypeId,
                               std::string(29, 'x') + "地层");  // 31 characters, 33 GBK bytes
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入不多于32个的字符。”");
        d.type(Acc::kSiteTypeId, "x");
        // The limit counts GBK bytes, not characters: nine two-byte characters make 18 and are
        // refused, though nine would fit a limit of 16 characters.
        d.dialog().setItemText(Acc::kSerialNumberId, "一二三四五六七八九");  // 18 GBK bytes
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入不多于16个的字符。”");
        // No fourth box is queued, so the only sign of this refusal is that the dialog is still
        // open.
        d.type(Acc::kSerialNumberId, "");
        d.press(ui::IDOK);  // empty: refused without a message
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    });
    EXPECT_TRUE(frames.empty());
}

// The angles are shown and read with a decimal point whatever the locale says. A conversion that
// followed the locale would show "1,5", or stop at the point and read 90.5 as 90.
TEST_F(AccelerometerDialogs, AccelerometerAnglesUnderACommaLocale) {
    testsupport::ScopedCommaLocale comma;
    // Without such a locale the test would pass without proving anything, so it is skipped.
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    report(reported);
    report(monitor::AccelerometerAnglesReply{0, 1.5F, 0.25F});
    Acc dlg(withAngles());
    const Frames frames = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(Acc::kAzimuthId), "1.5");
        EXPECT_EQ(d.text(Acc::kVerticalAngleId), "0.25");
        d.type(Acc::kAzimuthId, "90.5");
        d.press(ui::IDOK);
    });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(dlg.settingValues().values.azimuth, 90.5F);
    // This angle was not typed, so it shows that the text put in the field at opening is read back
    // to the same number.
    EXPECT_EQ(dlg.settingValues().values.verticalAngle, 0.25F);
}

// The radios stand for codes, and a code without a radio must survive an untouched OK. The two
// rows for 7 show both outcomes: it is sent back as 7 when nothing is clicked and replaced by 1
// when that radio is clicked.
TEST_F(AccelerometerDialogs, InputRangeByCachedCode) {
    const struct {
        // Signed and wider than `sent`, so the cache can hold codes that the setting cannot carry,
        // such as the -1 tried after the table.
        std::int32_t cached;
        int checkedId;  // 0: none
        int clickId;    // 0: none
        std::uint16_t sent;
    } cases[] = {
        {3, CInputRangeDlg::kRangeIds[3], 0, 3},
        {0, CInputRangeDlg::kRangeIds[0], 0, 0},
        {7, 0, 0, 7},  // no radio for 7: sent back as it is
        {7, 0, CInputRangeDlg::kRangeIds[1], 1},
        {2, CInputRangeDlg::kRangeIds[2], CInputRangeDlg::kRangeIds[0], 0},
    };
    for (const auto& c : cases) {
        cache.sensors[0].inputRange = c.cached;
        CInputRangeDlg dlg(onCache());
        const Frames frames = run(dlg, [&](ui::DialogDriver& d) {
            // With checkedId 0 no id compares equal, so all radios are expected to be unchecked.
            for (int id : CInputRangeDlg::kRangeIds)
                EXPECT_EQ(d.checked(id), id == c.checkedId ? ui::kChecked : ui::kUnchecked)
                    << c.cached << " " << id;
            if (c.clickId != 0) {
                d.press(c.clickId);
                // A click must also clear the earlier choice: in the last row the radio for 2 goes
                // out when the one for 0 is pressed.
                for (int id : CInputRangeDlg::kRangeIds)
                    EXPECT_EQ(d.checked(id), id == c.clickId ? ui::kChecked : ui::kUnchecked);
            }
            d.press(ui::IDOK);
        });
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(dlg.settingValues(), (monitor::setting::InputRange{0, c.sent})) << c.cached;
    }

    // A cached code that does not fit the u16 field is refused, and Cancel sends nothing.
    cache.sensors[0].inputRange = -1;
    // Converted to 16 bits without a check, -1 would go out as 65535. OK shows the range message
    // instead and leaves the dialog open.
    CInputRangeDlg negative(onCache());
    messages.expect(ui::kMsgIntRange);
    const Frames none = run(negative, [](ui::DialogDriver& d) {
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    });
    EXPECT_TRUE(none.empty());
}

// The current means are offered as offsets, so OK without edits sends 100, -50 and 7 as they are.
TEST_F(AccelerometerDialogs, ZeroOffsetsFromTheMeansAndSigned) {
    monitor::ZeroOffsetGiven given;
    given.sensorCount = 1;
    // The means lie three to a sensor: indexes 0 to 2 belong to sensor 0, and index 3 starts
    // sensor 1.
    given.currentMeans[0] = 100;
    given.currentMeans[1] = -50;
    given.currentMeans[2] = 7;
    given.currentMeans[3] = 999;  // sensor 1: not this dialog's
    // The folder holds no cfg/channel.cfg in this test, so the labels fall back to CH1, CH2 and
    // CH3.
    given.appFolder = app.path();
    CZeroOffsetDlg dlg(given);
    const Frames frames = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CZeroOffsetDlg::kLabelIds[0]), "CH1(count):");
        EXPECT_EQ(d.text(CZeroOffsetDlg::kLabelIds[2]), "CH3(count):");
        EXPECT_EQ(d.text(CZeroOffsetDlg::kOffsetIds[1]), "-50");
        d.press(ui::IDOK);
    });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::ZeroOffset{0, {100, -50, 7}}));

    CZeroOffsetDlg typed(given);
    messages.expect(ui::kMsgParseInt);
    const Frames second = run(typed, [&](ui::DialogDriver& d) {
        d.type(CZeroOffsetDlg::kOffsetIds[0], "-123");  // a minus sign can be typed
        d.type(CZeroOffsetDlg::kOffsetIds[2], "1.5");
        d.press(ui::IDOK);
        // The focus moves to the field that failed, index 2, and not to the first one. The -123
        // already typed in field 0 outlives the refusal.
        EXPECT_EQ(d.focus(), CZeroOffsetDlg::kOffsetIds[2]);
        d.type(CZeroOffsetDlg::kOffsetIds[2], "-2147483648");
        d.press(ui::IDOK);
    });
    ASSERT_EQ(second.size(), 1u);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    EXPECT_EQ(typed.settingValues(), (monitor::setting::ZeroOffset{0, {-123, -50, -2147483647 - 1}}));

    CZeroOffsetDlg cancelled(given);
    EXPECT_TRUE(run(cancelled, [](ui::DialogDriver& d) { d.press(ui::IDCANCEL); }).empty());
}

TEST_F(AccelerometerDialogs, ZeroOffsetLabelsFromChannelNames) {
    std::filesystem::create_directories(app.path() / "cfg");
    // Binary mode keeps the line ends as CR LF on every platform. The first word of each line
    // becomes the label of the offset in the same position.
    std::ofstream(app.path() / "cfg" / "channel.cfg", std::ios::binary)
        << "UD 3 1.0\r\nEW 3 1.0\r\nNS 3 1.0\r\n";
    monitor::ZeroOffsetGiven given;
    given.appFolder = app.path();
    CZeroOffsetDlg dlg(given);
    run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CZeroOffsetDlg::kLabelIds[0]), "UD(count):");
        EXPECT_EQ(d.text(CZeroOffsetDlg::kLabelIds[1]), "EW(count):");
        EXPECT_EQ(d.text(CZeroOffsetDlg::kLabelIds[2]), "NS(count):");
        d.press(ui::IDCANCEL);
    });
}

// Both the given and the sent pair hold the method first and the peak kind second. The cases
// differ in how far each value can be shown by the dialog's controls.
TEST_F(AccelerometerDialogs, IntensityMethodValues) {
    using Dlg = CIntensityMethodDlg;
    Dlg standard(monitor::IntensityMethodGiven{1, 2});
    const Frames frames = run(standard, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(Dlg::kStandardId), ui::kChecked);
        EXPECT_EQ(listText(d, Dlg::kPeakListId), "三分向合成峰值");
        d.press(ui::IDOK);
    });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(standard.settingValues(), (monitor::setting::IntensityMethod{1, 2}));

    // Method 0 sends the cached peak kind though the method does not use it; the radios switch
    // the peak list off and on.
    Dlg empirical(monitor::IntensityMethodGiven{0, 1});
    const Frames second = run(empirical, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(Dlg::kEmpiricalId), ui::kChecked);
        EXPECT_TRUE(d.enabled(Dlg::kPeakListId));  // left enabled at opening
        // The list follows the press of a radio, not its state: this one was already checked at
        // opening, yet only the press disables the list.
        d.press(Dlg::kEmpiricalId);
        EXPECT_FALSE(d.enabled(Dlg::kPeakListId));
        d.press(Dlg::kStandardId);
        EXPECT_TRUE(d.enabled(Dlg::kPeakListId));
        d.press(Dlg::kEmpiricalId);
        // A disabled list keeps its selection, so peak kind 1 is still sent.
        d.press(ui::IDOK);
    });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(empirical.settingValues(), (monitor::setting::IntensityMethod{0, 1}));

    // A method that is neither: no radio checked, sent back as it is; a peak kind outside the
    // list: no selection, sent as -1.
    const monitor::IntensityMethodGiven neither{5, 9};
    // The two values fall back differently. Method 5 is kept because no radio replaces it, while
    // peak kind 9 is lost because the list's selection, -1, is what gets sent.
    Dlg other(neither);
    const Frames third = run(other, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(Dlg::kEmpiricalId), ui::kUnchecked);
        EXPECT_EQ(d.checked(Dlg::kStandardId), ui::kUnchecked);
        EXPECT_EQ(d.selection(Dlg::kPeakListId), -1);
        d.press(ui::IDOK);
    });
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(other.settingValues(), (monitor::setting::IntensityMethod{5, -1}));

    Dlg cancelled(neither);
    EXPECT_TRUE(run(cancelled, [](ui::DialogDriver& d) { d.press(ui::IDCANCEL); }).empty());
}

}  // namespace

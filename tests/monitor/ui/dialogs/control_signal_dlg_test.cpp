// The control signal dialog end to end: the model found from the template files, the words shown
// per action, the range checks, the exact frame, sensor lists bounded by the cache's records,
// template files missing or broken, and the preview's curve on screen.
#include "monitor/ui/dialogs/control_signal_dlg.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <fstream>
#include <functional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/signal_preview_wnd.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Dlg = CControlSignalDlg;
using monitor::SignalAction;

// Positions of the five actions in SignalWords, in the dialog's control id arrays and in the
// groups of the setting values. setWords ties the same numbers to the record's fields, so
// renumbering one here would pair a word with another action's controls.
constexpr int kUnlock = 0, kLock = 1, kZero = 2, kCalibrate = 3, kStop = 4;

using testsupport::listText;

// Gives each test a cache with one sensor and a private application folder holding copies of the
// project's template files. The dialog reads both through given, so a test shapes its case by
// changing the cache or the files before it constructs the Dlg.
class ControlSignalDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        // The reset comes before the sensor count is set, so that the count of one is what the
        // dialog sees.
        cache.resetForNewDocument();
        cache.sensorCount = 1;
        // given holds a pointer to the fixture's cache, so changes a test makes to cache after
        // SetUp still reach a dialog built later.
        given.cache = &cache;
        given.appFolder = app.path();
        std::filesystem::create_directories(app.path() / "cfg");
        // The templates are copied, not read in place, because some tests delete or rewrite them.
        // The project's own files stay as they are and the next test starts from fresh copies.
        for (int n = 0; n < monitor::kSignalTemplateCount; ++n) {
            std::filesystem::copy_file(monitor::signalTemplatePath(PROJECT_SOURCE_DIR, n),
                                       monitor::signalTemplatePath(app.path(), n));
        }
    }

    // Runs the dialog with the script as its user and returns the frame it produced, or an empty
    // optional when it was cancelled. The dialog belongs to the caller and stays readable
    // afterwards, which the tests use to look at settingValues() and values().
    std::optional<Bytes> run(Dlg& dlg, std::function<void(ui::DialogDriver&)> script) {
        return testsupport::frameOf(testsupport::runScripted(dlg, std::move(script)));
    }
    void setWords(monitor::SensorParamRecord& s, const monitor::SignalWords& w) {
        s.unlockSignal = w[kUnlock];
        s.lockSignal = w[kLock];
        s.zeroSignal = w[kZero];
        s.calibrationSignal = w[kCalibrate];
        s.stopCalibrationSignal = w[kStop];
    }
    // Reads the copy in the temporary folder anew on each call, so the result follows any edit a
    // test has made. Take the expected words before damaging that same file.
    monitor::SignalWords fileWords(int n) {
        return monitor::readSignalTemplate(monitor::signalTemplatePath(app.path(), n)).words;
    }
    static std::string shownModel(ui::DialogDriver& d) { return listText(d, Dlg::kModelListId); }

    testsupport::TempFolder app;
    monitor::DeviceParamCache cache;
    monitor::CacheAndFolderGiven given;
    ui::ScriptedMessageService messages;
    // Must be declared after messages: it holds a reference to that service, and members are
    // destroyed in reverse order, so the installation ends while the service still exists.
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(ControlSignalDialog, TypedGroupsAreHandedAfterTheRangeChecks) {
    cache.sensors[0].controlMode = 1;  // five words matching no file
    Dlg dlg(given);
    // One expectation for each refused OK. A press reports a single bad field even though two are
    // wrong at first, so the second message comes with the second press.
    messages.expect(ui::kMsgIntRange);
    messages.expect(ui::kMsgIntRange);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(shownModel(d), "自定义");
        EXPECT_EQ(listText(d, Dlg::kSensorListId), "烈度仪(通道0-0)");
        // Two values are out of range on purpose: a zero delay of 200 (limit 127) and a
        // calibration width of 40 (limit 31). The others include the lower bound 0 and a waveform
        // shorter than ten digits.
        const struct {
            int k;
            const char* delay;
            const char* width;
            const char* waveform;
        } groups[] = {{kUnlock, "5", "3", "1010000000"},
                      {kLock, "0", "1", "1111111111"},
                      {kZero, "200", "2", "1"},
                      {kCalibrate, "1", "40", "0101010101"},
                      {kStop, "0", "0", "0"}};
        for (const auto& g : groups) {
            d.type(Dlg::kDelayIds[g.k], g.delay);
            d.type(Dlg::kWidthIds[g.k], g.width);
            d.type(Dlg::kWaveformIds[g.k], g.waveform);
        }
        // Out of range values are refused, never masked to other values.
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和127之间的整数。”");
        // The focus lands on the refused field. The zero group is checked before the calibration
        // group, so its delay is reported first, and the dialog stays open for the correction.
        EXPECT_EQ(d.focus(), Dlg::kDelayIds[kZero]);
        // 72 is also what 200 would become if cut to seven bits (200 - 128), as 8 is for 40 cut to
        // five bits (40 - 32). The final values alone could therefore not tell refusal from
        // masking; the messages and the focus checks do.
        d.type(Dlg::kDelayIds[kZero], "72");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和31之间的整数。”");
        EXPECT_EQ(d.focus(), Dlg::kWidthIds[kCalibrate]);
        d.type(Dlg::kWidthIds[kCalibrate], "8");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const monitor::setting::ControlSignal values = dlg.settingValues();
    EXPECT_EQ(values.sensor, 0);
    EXPECT_EQ(values.model, monitor::kCustomSignalModel);
    // The typed groups again, with the two corrected numbers: delay 72 for zero and width 8 for
    // calibration. The refused presses must have left the other fields as typed.
    const struct {
        int k;
        std::int32_t delay;
        std::int32_t width;
        const char* waveform;
    } sent[] = {{kUnlock, 5, 3, "1010000000"},
                {kLock, 0, 1, "1111111111"},
                {kZero, 72, 2, "1"},
                {kCalibrate, 1, 8, "0101010101"},
                {kStop, 0, 0, "0"}};
    for (const auto& g : sent) {
        SCOPED_TRACE(g.k);
        const monitor::SignalGroupValues& v = values.groups[static_cast<std::size_t>(g.k)];
        EXPECT_EQ(v.startDelay, g.delay);
        EXPECT_EQ(v.pulseWidth, g.width);
        EXPECT_EQ(v.pattern, monitor::parseWaveform(g.waveform));
    }
}

TEST_F(ControlSignalDialog, ControlModesSendTheirKindAndTheWordsBack) {
    // As the checks below bear out, a word holds the delay in bits 1..7, the waveform in bits
    // 14..23 and the width in bits 24..28, with the top three bits differing per action. For
    // unlock, 0x03A0000A gives delay 0x0A >> 1 = 5, waveform 0xA00000 >> 14 = 0x280, that is
    // 1010000000, and width 3.
    const monitor::SignalWords words = {0x03A0000Au, 0x41FFC000u, 0x82004090u, 0xC8554002u, 0xE1234566u};
    // The kind sent is not simply the mode read: 9 is shown as the custom model and goes out as 1.
    // Mode 0 still shows and returns the five words instead of clearing them.
    const struct {
        std::int32_t mode;
        const char* model;
        std::int16_t kind;
    } cases[] = {{0, "无控制信号", 0}, {2, "WETR45/95", 2}, {9, "自定义", 1}};
    for (const auto& c : cases) {
        cache.sensors[0].controlMode = c.mode;
        setWords(cache.sensors[0], words);
        Dlg dlg(given);
        const auto frame = run(dlg, [&](ui::DialogDriver& d) {
            EXPECT_EQ(shownModel(d), c.model);
            // The stop group shows the stop word (delay 51, width 1, "0010001101" from 0xE1234566).
            EXPECT_EQ(d.text(Dlg::kDelayIds[kStop]), "51");
            EXPECT_EQ(d.text(Dlg::kWidthIds[kStop]), "1");
            EXPECT_EQ(d.text(Dlg::kWaveformIds[kStop]), "0010001101");
            EXPECT_EQ(d.text(Dlg::kWaveformIds[kCalibrate]), "0101010101");
            d.press(ui::IDOK);
        });
        // Sent back unchanged but for bits the word does not carry (bit 0 and 8..13 of the stop word).
        ASSERT_TRUE(frame) << c.mode;
        // The stop word's low half 0x4566 loses bits 8..13 and becomes 0x4066; its bit 0 was
        // already clear. The other four words have none of these bits set, so they must come back
        // exactly as stored.
        EXPECT_EQ(frame, monitor::replyFrame(
                             monitor::ControlSignalReply{0, c.kind, words[kUnlock], words[kLock],
                                                         words[kZero], words[kCalibrate], 0xE1234066u},
                             0xA054))
            << c.mode;
    }
}

TEST_F(ControlSignalDialog, ReportedSignalsGoBackUnchanged) {
    // The instrument's report for sensor 1 through the reply renderer into the cache.
    cache.sensorCount = 2;
    // All five words have bit 0 and bits 8..13 clear, so rebuilding them from the dialog's fields
    // can reproduce them exactly. The stop word 0xE0000000 has delay, width and waveform all zero.
    const monitor::ControlSignalReply reported{1,           1,           0x03A0000Au, 0x41FFC000u,
                                               0x82004090u, 0xC8554002u, 0xE0000000u};
    monitor::DocumentParamFields fields;
    monitor::testing::RecordingEffects effects;
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(reported), effects);
    // Fatal on purpose: if the reply did not reach sensor 1's record, the dialog checks that
    // follow would say nothing about the dialog.
    ASSERT_EQ(cache.sensors[1].zeroSignal, 0x82004090u);
    Dlg dlg(given);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // Sensor 0 has no reported words, so the second entry has to be chosen before the fields
        // are read. The frame must then carry sensor index 1.
        d.select(Dlg::kSensorListId, 1);
        EXPECT_EQ(shownModel(d), "自定义");
        EXPECT_EQ(d.text(Dlg::kDelayIds[kZero]), "72");
        d.press(ui::IDOK);
    });
    EXPECT_EQ(frame, monitor::replyFrame(reported, 0xA054));
}

TEST_F(ControlSignalDialog, ModelFoundFromTheFilesInTheirOwnOrder) {
    cache.sensors[0].controlMode = 1;
    // Stores file 2's words as if the instrument had reported them. The mode is the same 1 that
    // yields the custom model elsewhere, so the name shown below comes from matching the words
    // against the files.
    setWords(cache.sensors[0], fileWords(2));
    {
        Dlg dlg(given);
        const auto frame = run(dlg, [](ui::DialogDriver& d) {
            EXPECT_EQ(shownModel(d), "Guralp地震计");
            d.press(ui::IDOK);
        });
        const monitor::SignalWords w = fileWords(2);
        EXPECT_EQ(frame, monitor::replyFrame(monitor::ControlSignalReply{0, 1, w[kUnlock], w[kLock], w[kZero],
                                                                         w[kCalibrate], w[kStop]},
                                             0xA054));
    }
    // The file's zero and lock lines swapped: the words no longer match.
    const std::filesystem::path file = monitor::signalTemplatePath(app.path(), 2);
    // Binary mode keeps a carriage return at the end of each line read, and the writer below adds
    // just the newline, so the line endings survive and the order of the lines is what changes.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Closed before the same path is opened again for truncation, since an open reader can block
    // that on some platforms.
    in.close();
    std::swap(lines[1], lines[2]);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
    }
    // A new dialog is built after the rewrite, with the cache untouched, so the changed file is
    // the sole reason for a different model.
    Dlg swapped(given);
    run(swapped, [](ui::DialogDriver& d) {
        EXPECT_EQ(shownModel(d), "自定义");
        d.press(ui::IDCANCEL);
    });
}

TEST_F(ControlSignalDialog, MissingAndBrokenTemplatesAreReportedAndChangeNothing) {
    cache.sensors[0].controlMode = 1;
    setWords(cache.sensors[0], fileWords(3));
    std::filesystem::remove(monitor::signalTemplatePath(app.path(), 1));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the dialog reads the file. The text opens normally but breaks at "zz", which is not a
    // number, and it is reported with the same message as a missing file.
    std::ofstream(monitor::signalTemplatePath(app.path(), 2), std::ios::binary | std::ios::trunc)
        << "title\r\nzero 1\r\nlock zz\r\n";
    Dlg dlg(given);
    messages.expect(Dlg::kBadFileString);
    messages.expect(Dlg::kBadFileString);
    messages.expect(Dlg::kBadFileString);  // choosing Geotech: file 1 is missing
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // Files 1 and 2 reported with their paths; file 3 still matches.
        const std::string path1 = monitor::signalTemplatePath(app.path(), 1).string();
        // The first two messages were raised while the dialog opened, before the script began, and
        // are taken in file order.
        EXPECT_EQ(messages.take().text, "打开文件失败！\n" + path1);
        EXPECT_EQ(messages.take().text,
                  "打开文件失败！\n" + monitor::signalTemplatePath(app.path(), 2).string());
        EXPECT_EQ(shownModel(d), "LUN-6");
        // Remembers a field as it stood with file 3's words, to show that the failed choice of a
        // model leaves it alone.
        const std::string before = d.text(Dlg::kWaveformIds[kUnlock]);
        d.select(Dlg::kModelListId, 3);
        EXPECT_EQ(messages.take().text, "打开文件失败！\n" + path1);
        EXPECT_EQ(d.text(Dlg::kWaveformIds[kUnlock]), before);
        // A file that reads takes all five groups, in the file's order.
        d.select(Dlg::kModelListId, 2);
        // List entry 2 stands for file 0, as entry 3 stood for file 1 above. The frame must
        // therefore hold file 0's words in place of those of file 3 that the dialog opened with.
        d.press(ui::IDOK);
    });
    const monitor::SignalWords w = fileWords(0);
    EXPECT_EQ(frame, monitor::replyFrame(monitor::ControlSignalReply{0, 1, w[kUnlock], w[kLock], w[kZero],
                                                                     w[kCalibrate], w[kStop]},
                                         0xA054));
}

TEST_F(ControlSignalDialog, SensorListBoundedByTheRecordsAndComponents) {
    cache.sensorCount = 14;  // more than the twelve records
    for (int s = 0; s < monitor::kSensorRecordCount; ++s) {
        monitor::AccelerometerReply acc;
        acc.componentCount = s == 11 ? 50 : 3;  // 50 components would index past the block
        // Consecutive channel numbers, three per sensor: sensor 1 gets 4, 5, 6 and sensor 11 gets
        // 34, 35, 36.
        acc.channels = {3 * s + 1, 3 * s + 2, 3 * s + 3};
        bytes::LeWriter w;
        monitor::writeReply(acc, w);
        // The record takes the block without the reply's leading bytes, hence the subspan. It is a
        // view into w's buffer, so w has to live until the call returns.
        cache.sensors[static_cast<std::size_t>(s)].setAccelerometer(
            w.data().subspan(monitor::AccelerometerReply::kBlockOffset));
        cache.sensors[static_cast<std::size_t>(s)].controlMode = 0;
    }
    cache.sensors[11].controlMode = 2;
    cache.sensors[11].zeroSignal = 0x82004090u;
    Dlg dlg(given);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().itemCount(Dlg::kSensorListId), 12);
        EXPECT_EQ(d.dialog().itemString(Dlg::kSensorListId, 1), "烈度仪(通道4-6)");
        // With the impossible count of 50 the last channel falls back to the first, giving 34-34
        // rather than a number read from beyond the channels.
        EXPECT_EQ(d.dialog().itemString(Dlg::kSensorListId, 11), "烈度仪(通道34-34)");
        d.type(Dlg::kDelayIds[kZero], "9");  // dropped when another sensor is chosen
        d.select(Dlg::kSensorListId, 11);
        EXPECT_EQ(listText(d, Dlg::kModelListId), "WETR45/95");
        // 72 is sensor 11's own delay, 0x90 >> 1 from 0x82004090. A 9 here would mean the edit
        // made for sensor 0 had followed the selection and would be sent to the wrong sensor.
        EXPECT_EQ(d.text(Dlg::kDelayIds[kZero]), "72");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_TRUE(check.sound()) << check.problem();
    // Offsets into the payload: the sensor index at 0 and the kind at 2, two bytes each, then
    // four-byte words from 4, which puts unlock at 4, lock at 8 and zero at 12.
    EXPECT_EQ(check.u16(0), 11);
    EXPECT_EQ(check.u16(2), 2);
    EXPECT_EQ(check.u32(12), 0x82004090u);
}

TEST_F(ControlSignalDialog, NoSensorNoFrameAndCancelBuildsNothing) {
    cache.sensorCount = 0;
    Dlg dlg(given);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(Dlg::kSensorListId), -1);
        // With nothing selected, OK neither closes the dialog nor builds a frame, so the script
        // has to leave by Cancel.
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    });
    EXPECT_FALSE(frame);
    EXPECT_FALSE(dlg.values());

    cache.sensorCount = 1;
    Dlg cancelled(given);
    EXPECT_FALSE(run(cancelled, [](ui::DialogDriver& d) {
        // A valid edit is made first, so the empty result shows that Cancel discards typed values
        // and not merely that nothing was changed.
        d.type(Dlg::kDelayIds[0], "3");
        d.press(ui::IDCANCEL);
    }));
}

TEST_F(ControlSignalDialog, PreviewShowsTheTypedWaveform) {
    cache.sensors[0].controlMode = 0;
    cache.sensors[0].lockSignal = 0x41FFC000u;
    Dlg dlg(given);
    run(dlg, [&](ui::DialogDriver& d) {
        // The preview is filled from the stored word as soon as the dialog opens: 0xFFC000 >> 14
        // is 0x3FF, all ten steps high.
        EXPECT_EQ(dlg.preview(SignalAction::Lock)->pattern(), 0x3FF);
        d.type(Dlg::kWaveformIds[kUnlock], "1");
        EXPECT_EQ(dlg.preview(SignalAction::Unlock)->pattern(), 0);  // not before the button
        d.press(Dlg::kPreviewButtonIds[kUnlock]);
        CSignalPreviewWnd* preview = dlg.preview(SignalAction::Unlock);
        // Short text is aligned to the right: "1" means 0000000001, so the last of the ten steps
        // is the high one.
        EXPECT_EQ(preview->levels(), (std::array<int, 10>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(preview->geometry(), dlg.itemRect(Dlg::kPlaceholderIds[kUnlock]));
        // Full length text with the first step high, chosen so that the curve has a single falling
        // edge at a known place.
        d.type(Dlg::kWaveformIds[kUnlock], "1000000000");
        d.press(Dlg::kPreviewButtonIds[kUnlock]);
        // On screen: 104 x 40 px, high at y 5 for x 2..12, low at y 35 after.
        preview->resize(104, 40);
        // The ten steps share x 2..102, ten pixels each. The points checked are the middle of the
        // first step (7), its end (12) and the low run (50), at the high, low and halfway heights.
        // pixel() counts device pixels, so these numbers assume a device pixel ratio of 1.
        const QImage image = preview->grab().toImage();
        const QRgb red = QColor(255, 0, 0).rgb();
        EXPECT_EQ(image.pixel(7, 5), red);
        EXPECT_NE(image.pixel(7, 35), red);
        EXPECT_EQ(image.pixel(12, 20), red);  // the falling edge
        EXPECT_EQ(image.pixel(50, 35), red);
        EXPECT_NE(image.pixel(50, 5), red);
        EXPECT_EQ(image.pixel(50, 20), QColor(255, 255, 255).rgb());
        d.press(ui::IDCANCEL);
    });
}

}  // namespace

// The preview's frame stands whole at every scale: its four edges lie on the outermost device
// pixels of its area, none of them drawn half outside.
TEST(SignalPreview, ItsFrameShowsWholeAtEveryScale) {
    CSignalPreviewWnd preview;
    preview.resize(184, 48);
    // 0x155 is 0101010101, so the curve changes level at every step while the frame is examined.
    preview.SetPattern(0x155);
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        // The image is sized in device pixels: at 1.25 the 184 x 48 widget needs 230 x 60. The
        // four scales all give whole numbers, so the casts cut nothing off.
        QImage image(QSize(static_cast<int>(184 * scale), static_cast<int>(48 * scale)),
                     QImage::Format_RGB32);
        // Set before rendering, so that the painter maps the widget's logical size onto the whole
        // image instead of its top left part.
        image.setDevicePixelRatio(scale);
        image.fill(QColor(0, 255, 0));
        preview.render(&image);
        const int w = image.width();
        const int h = image.height();
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        int left = 0, right = 0, top = 0, bottom = 0;
        // Two pixels at each end are left out, where the adjoining edges meet. At scale 1.25 the
        // side edges must count 60 - 4 = 56 rows and the top and bottom 230 - 4 = 226 columns.
        for (int y = 2; y < h - 2; ++y) {
            left += dark(0, y) ? 1 : 0;
            right += dark(w - 1, y) ? 1 : 0;
        }
        for (int x = 2; x < w - 2; ++x) {
            top += dark(x, 0) ? 1 : 0;
            bottom += dark(x, h - 1) ? 1 : 0;
        }
        EXPECT_EQ(left, h - 4) << scale;
        EXPECT_EQ(right, h - 4) << scale;
        EXPECT_EQ(top, w - 4) << scale;
        EXPECT_EQ(bottom, w - 4) << scale;
    }
}

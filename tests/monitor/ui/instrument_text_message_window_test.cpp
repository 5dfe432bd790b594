// Text fields from the instrument in the message window: a station reply whose name carries a
// forged line and whose version carries terminal escapes is shown on its own lines and saved
// without a control character of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/return_info_dlg.h"
#include "monitor/ui/message_window.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/scripted_message_service.h"
#include "support/file_bytes.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using namespace monitor;

StationReply station(const char* name, const char* version) {
    StationReply r;
    r.stationNumber = 7;
    r.name.set(name);
    r.abbreviation.set("AB");
    r.sensorCount = 1;
    r.componentCount = 3;
    r.startDate.set("2024-01-01");
    r.networkCode.set("XX");
    r.softwareVersion.set(version);
    return r;
}

class InstrumentTextWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        cache.resetForNewDocument();
        cache.sensorCount = 1;
    }
    // The window's line count after showing the rendered reply alone.
    int shownLines(const StationReply& reply) {
        window.ClearCurrentText();
        window.AppendText(renderExact(reply));
        window.ShowMessageWindow();
        return window.dialog()->lineCount(CReturnInfoDlg::kEditId);
    }
    std::string renderExact(const StationReply& reply) {
        return monitor::testing::renderExact(cache, fields, monitor::testing::replyBytes(reply), effects);
    }

    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    ui::ScriptedFileChooser chooser;
    ui::ScopedFileChooser installChooser{chooser};
    DeviceParamCache cache;
    DocumentParamFields fields;
    monitor::testing::RecordingEffects effects;
    CMessageWindow window;
    testsupport::TempFolder folder;
};

TEST_F(InstrumentTextWindowTest, AForgedLineAndTerminalEscapesStayInsideTheirFields) {
    const int clean = shownLines(station("Quiet", "V1"));
    const int hostile = shownLines(station("Q\r\n1:2:3 Instrument connected", "\x1B[31mV1\x1B]0;t\x07"));
    EXPECT_EQ(hostile, clean);
    const std::string shown = window.dialog()->itemText(CReturnInfoDlg::kEditId);
    EXPECT_NE(shown.find("台站名: Q\\r\\n1:2:3 Instrument connected 台名缩写: AB"), std::string::npos)
        << shown;

    const std::filesystem::path path = folder.path() / "saved.txt";
    chooser.answer(path.string());
    ui::DialogDriver(*window.dialog()).press(CReturnInfoDlg::kSaveId);
    const std::string saved = testsupport::readFileBytes(path);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.find('\x1B'), std::string::npos);
    EXPECT_EQ(saved.find('\x07'), std::string::npos);
    EXPECT_NE(saved.find("\\x1B[31mV1\\x1B]0;t\\x07\r\n"), std::string::npos) << saved;
    // Every line break in the file is one of the reply's own.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(saved.begin(), saved.end(), '\r'));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 6);
}

}  // namespace

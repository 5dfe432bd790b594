// Transfer runs started from the file-list view (its worker thread, the progress dialog and the
// conversion of downloaded recorder files) against pyftpdlib: rows dropped on the other list,
// the buttons inside a harness window, and a converted file for a downloaded recorder file.
#include <gtest/gtest.h>

#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "ftp-tool/ui/message_dlg.h"
#include "ftp_mag_view_fixture.h"
#include "support/file_size_limit.h"
#include "support/qt_test_app.h"
#include "support/recorder_files.h"
#include "view_harness.h"

namespace {

namespace fs = std::filesystem;
using ftptest::doubleClick;
using ftptest::drop;
using ftptest::FtpMagViewTest;
using ftptest::pressEnter;
using ftptest::rowNames;
using ftptest::select;
using ftptest::sorted;
using ftptool::CFtpMagView;
using ftptool::FileListWidget;

TEST_F(FtpMagViewTest, RowsDroppedOnTheOtherListAreTransferred) {
    testsupport::writeFileBytes(local() / "up.txt", std::string(2000, 'u'));
    testsupport::writeFileBytes(root() / "log" / "down.log", std::string(1500, 'd'));
    makeView();
    connect();
    enterRemote("/log");

    // Local rows dropped on the remote list: an upload of the local selection.
    select(view->localList(), {"up.txt"});
    EXPECT_FALSE(drop(view->localList(), view->localList()->dragToken()));  // back on itself
    EXPECT_FALSE(drop(view->remoteList(), "someone else"));
    EXPECT_EQ(commandCount("STOR"), 0u);
    messages.expect(ftptool::kUploadDoneString);
    EXPECT_TRUE(drop(view->remoteList(), view->localList()->dragToken()));
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(root() / "log" / "up.txt"), std::string(2000, 'u'));
    EXPECT_EQ(sorted(rowNames(view->remoteList())), (std::vector<std::string>{"down.log", "up.txt"}));
    EXPECT_TRUE(view->isEnabled());

    // Remote rows dropped on the local list: a download, no options for /log.
    select(view->remoteList(), {"down.log"});
    messages.expect(ftptool::kDownloadDoneString);
    EXPECT_TRUE(drop(view->localList(), view->remoteList()->dragToken()));
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(local() / "down.log"), std::string(1500, 'd'));
    EXPECT_EQ(state.convertOptions().any(), false);
    const auto names = rowNames(view->localList());
    ASSERT_EQ(names.back(), "down.log");
    EXPECT_EQ(view->localList()->row(view->localList()->rowCount() - 1)->text(1).toStdString(), "1.500");
}

// A name from the server with a right-to-left override in it: the list shows it escaped (the row
// keeps the name, so the run still asks for it by its name), and so do the boxes of the run that
// failed on it and the progress dialog's label.
TEST_F(FtpMagViewTest, ANameWithBidiCharactersIsShownEscapedInTheListAndTheEndBox) {
    const std::string name = "rtl\u202Etxt.sh";
    testsupport::writeFileBytes(root() / "log" / name, std::string(1000, 'x'));
    makeView();
    connect({"--cut-retr", "426"});
    enterRemote("/log");
    ASSERT_EQ(rowNames(view->remoteList()), (std::vector<std::string>{name}));
    const QTreeWidgetItem* row = view->remoteList()->row(0);
    const auto* shown = qobject_cast<const QStyledItemDelegate*>(view->remoteList()->itemDelegate());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->displayText(row->data(0, Qt::DisplayRole), QLocale()),
              QStringLiteral("rtl\\u202Etxt.sh"));

    select(view->remoteList(), {name});
    messages.expect(ftptool::kDownloadFailedString);
    messages.expect(ftptool::kDownloadDoneString);  // the end of the run, whatever it says
    view->OnDownload();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(commandCount("RETR"), 1u);
    EXPECT_EQ(lastCommand("RETR"), "RETR /log/" + name);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text.rfind("下载文件rtl\\u202Etxt.sh失败！！！\n", 0), 0u)
        << messages.shown()[0].text;
    EXPECT_EQ(messages.shown()[1].text, "下载结束：完成0个文件，跳过0个，失败1个！！！\nrtl\\u202Etxt.sh");
    // The progress dialog's label says which file, with the name escaped as well.
    CMessageDlg progress(driver);
    progress.SetStatusText(ftptool::formatString(ftptool::kDownloadingString, {name}));
    EXPECT_EQ(progress.itemText(CMessageDlg::kStatusTextId),
              "正在下载文件\"rtl\\u202Etxt.sh\"！！！,请稍候...");
}

// Writes a continuous-record file of three channels at `rate` for `seconds`; its bytes.
std::vector<std::uint8_t> writeRecorderFile(const fs::path& path, int rate, int seconds) {
    testsupport::CtnFileSpec spec;
    spec.rate = rate;
    spec.channels = 3;
    auto bytes = testsupport::ctnHead(spec);
    for (int s = 0; s < seconds; ++s) {
        testsupport::CtnPacketSpec p;
        p.time = spec.startTime + s;
        for (int c = 0; c < 3; ++c) p.samples.push_back(std::vector<std::int32_t>(rate, s * 10 + c));
        testsupport::append(bytes, testsupport::ctnPacket(p));
    }
    testsupport::writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return bytes;
}

TEST_F(FtpMagViewTest, ADownloadedRecorderFileIsConverted) {
    const auto bytes = writeRecorderFile(root() / "ctn" / "abc.dat", 50, 3);
    const fs::path out = temp.path() / "out";
    fs::create_directory(out);
    makeView();
    connect();
    doubleClick(view->remoteList(), "ctn");
    select(view->remoteList(), {"abc.dat"});

    // The options are asked once; Cancel downloads nothing.
    ui::ScriptedDialogRunner cancel([](ui::DialogDriver& d) { d.press(ui::IDCANCEL); });
    {
        ui::ScopedDialogRunner scoped(cancel);
        view->OnDownload();
    }
    EXPECT_EQ(cancel.runs(), 1);
    EXPECT_FALSE(fs::exists(local() / "abc.dat"));

    ui::ScriptedDialogRunner options([&](ui::DialogDriver& d) {
        d.press(ui::IDOK);  // an empty output folder is refused, the dialog stays
        EXPECT_FALSE(d.ended());
        d.press(ftptool::CDownloadFile::kEvtId);
        d.press(ftptool::CDownloadFile::kTextId);
        d.type(ftptool::CDownloadFile::kOutputFolderId, out.string());
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(options);
    messages.expect(ftptool::kEmptyOutputFolderString);
    messages.expect(ftptool::kDownloadDoneString);
    view->OnDownload();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(options.runs(), 1);
    EXPECT_EQ(testsupport::readFileBytes(local() / "abc.dat").size(), bytes.size());
    EXPECT_TRUE(fs::is_regular_file(out / "EVT" / "abc.evt"));
    EXPECT_GT(fs::file_size(out / "EVT" / "abc.evt"), 276u);
    EXPECT_TRUE(fs::is_regular_file(out / "ASC" / "abc_000.txt"));
    EXPECT_EQ(state.convertOptions().outputFolder, out.string());
}

TEST_F(FtpMagViewTest, AConversionOnAFullDiskEndsWithoutDoneAndLeavesNoEventFile) {
    const auto bytes = writeRecorderFile(root() / "ctn" / "full.dat", 100, 60);
    const fs::path out = temp.path() / "out";
    fs::create_directory(out);
    makeView();
    connect();
    doubleClick(view->remoteList(), "ctn");
    select(view->remoteList(), {"full.dat"});
    ui::ScriptedDialogRunner options([&](ui::DialogDriver& d) {
        d.press(ftptool::CDownloadFile::kEvtId);
        d.type(ftptool::CDownloadFile::kOutputFolderId, out.string());
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner scoped(options);
    messages.expect(ftptool::kDownloadDoneString);  // the end of the run, whatever it says
    {
        // The download fits; the event file does not (a disk that fills up meanwhile).
        testsupport::ScopedFileSizeLimit full(bytes.size() + 4096);
        if (!full.active()) GTEST_SKIP() << "no file size limit here";
        view->OnDownload();
    }
    EXPECT_TRUE(messages.scriptDone());
    ASSERT_FALSE(messages.shown().empty());
    const std::string end = messages.shown().back().text;
    EXPECT_EQ(end.find("完毕"), std::string::npos) << end;
    EXPECT_EQ(end, "下载结束：完成0个文件，跳过0个，失败1个！！！\nfull.dat");
    EXPECT_EQ(testsupport::readFileBytes(local() / "full.dat").size(), bytes.size());
    EXPECT_FALSE(fs::exists(out / "EVT" / "full.evt"));
    // The conversion's own line is in the message pane.
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(
        std::find_if(logs.begin(), logs.end(),
                     [](const std::string& l) { return l.find("conversion of /ctn/full.dat failed") == 0; }),
        logs.end());
}

TEST_F(FtpMagViewTest, TheButtonsTransferAndAHarnessWindowShowsBothPanes) {
    testsupport::writeFileBytes(local() / "report.txt", std::string(4321, 'r'));
    fs::create_directory(local() / "data");
    testsupport::writeFileBytes(root() / "log" / "today.log", std::string(1234, 'l'));
    ftptool::writeLastFolder(ftptool::lastFolderPath(program()), local().string());
    ftptest::ViewHarness window(session, driver, gui, program());
    window.show();
    CFtpMagView& v = window.view();
    connect();
    EXPECT_EQ(window.paneText().toStdString(), "连接127.0.0.1站点成功！！！");
    v.remotePathCombo()->setEditText("/log");
    pressEnter(v.remotePathCombo()->lineEdit());

    select(v.remoteList(), {"today.log"});
    messages.expect(ftptool::kDownloadDoneString);
    static_cast<QPushButton*>(v.item(CFtpMagView::kDownloadId))->click();
    EXPECT_EQ(testsupport::readFileBytes(local() / "today.log").size(), 1234u);

    select(v.localList(), {"report.txt"});
    messages.expect(ftptool::kUploadDoneString);
    static_cast<QPushButton*>(v.item(CFtpMagView::kUploadId))->click();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(root() / "log" / "report.txt").size(), 4321u);
    EXPECT_EQ(sorted(rowNames(v.remoteList())), (std::vector<std::string>{"report.txt", "today.log"}));

    const QImage image = window.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_GE(image.width(), v.dialogPixelSize().width());
    // Kept beside the test program for a look at both panes.
    EXPECT_TRUE(image.save("ftp_view_panes.png"));
}

}  // namespace

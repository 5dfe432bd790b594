// Transfer runs started from the file-list view (its worker thread and the progress dialog)
// against pyftpdlib: rows dropped on the other list, and the buttons inside a harness window.
// The conversion of downloaded files, which the application plugs into the session, is tested
// with the application (peltoftp_app_conversion_thread_test.cpp).
#include <gtest/gtest.h>

#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "ftp-tool/ui/message_dlg.h"
#include "ftp_mag_view_fixture.h"
#include "support/qt_test_app.h"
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
using ftptool::FileListView;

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
    EXPECT_EQ(view->localList()->text(view->localList()->rowCount() - 1, 1).toStdString(), "1.500");
}

TEST_F(FtpMagViewTest, SeveralRowsDraggedTogetherGoInOneRun) {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) testsupport::writeFileBytes(local() / n, n);
    for (const char* n : {"r1.log", "r2.log", "r3.log"}) testsupport::writeFileBytes(root() / "log" / n, n);
    makeView();
    connect();
    enterRemote("/log");

    // Three of four local rows, not side by side, dragged onto the remote list: one run, one box.
    select(view->localList(), {"a.txt", "c.txt", "d.txt"});
    messages.expect(ftptool::kUploadDoneString);
    EXPECT_TRUE(drop(view->remoteList(), view->localList()->dragData()->data(FileListView::kDragType)));
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(commandCount("STOR"), 3u);
    EXPECT_FALSE(fs::exists(root() / "log" / "b.txt"));
    EXPECT_EQ(sorted(rowNames(view->remoteList())),
              (std::vector<std::string>{"a.txt", "c.txt", "d.txt", "r1.log", "r2.log", "r3.log"}));

    // And two remote rows back onto the local list.
    select(view->remoteList(), {"r1.log", "r3.log"});
    messages.expect(ftptool::kDownloadDoneString);
    EXPECT_TRUE(drop(view->localList(), view->remoteList()->dragData()->data(FileListView::kDragType)));
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(commandCount("RETR"), 2u);
    EXPECT_EQ(testsupport::readFileBytes(local() / "r3.log"), "r3.log");
    EXPECT_FALSE(fs::exists(local() / "r2.log"));
    EXPECT_EQ(sorted(rowNames(view->localList())),
              (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "r1.log", "r3.log"}));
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
    const auto* shown = qobject_cast<const QStyledItemDelegate*>(view->remoteList()->itemDelegate());
    ASSERT_NE(shown, nullptr);
    const QModelIndex row = view->remoteList()->model()->index(0, 0);
    EXPECT_EQ(shown->displayText(row.data(Qt::DisplayRole), QLocale()), QStringLiteral("rtl\\u202Etxt.sh"));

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

// Every window of the FTP tool fits what it holds: its dialogs (the site manager, the login, the
// about box, the transfer progress, the delete confirmation and the download options) and its main
// window with the file-list form (as it opens, made as small as 1024 × 600, and the form at its
// least size) pass the layout check (support/window_layout_check.h), at the scale the test runs
// with (once as it is, once with QT_SCALE_FACTOR=1.25 and once with a larger font). Pictures are
// kept for anyone to look at: PNG files under the build folder
// (dialog-screenshots/scale-<factor>/ftp_dialog_<id>.png, ftp_main_window.png,
// ftp_main_window_1024x600.png, ftp_file_list_form_least.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/connect_runner.h"
#include "ftp-tool/ui/delete_file_dlg.h"
#include "ftp-tool/ui/download_file_dlg.h"
#include "ftp-tool/ui/ftp_about_dlg.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/ftp_mag_view.h"
#include "ftp-tool/ui/ftp_main_frame.h"
#include "ftp-tool/ui/ip_mag_dlg.h"
#include "ftp-tool/ui/login_dlg.h"
#include "ftp-tool/ui/message_dlg.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"
#include "support/window_layout_test.h"

namespace {

// Every rule of the check, none left out.
void checkWindow(QWidget& window, const std::string& name) {
    testsupport::expectWholeLayout(window, name);
}

void checkDialog(ui::Dialog& dlg, const std::string& name) {
    EXPECT_TRUE(ui::templateProblems(dlg.dialogTemplate()).empty()) << name;
    EXPECT_TRUE(dlg.bindingProblems().empty()) << name;
    EXPECT_EQ(dlg.size(), dlg.dialogPixelSize()) << name;
    checkWindow(dlg, name);
}

class FtpWindowLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        ftptool::installDialogLayer();
        // The scale asked for is the scale the windows are built at.
        ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(),
                         std::stod(testsupport::screenScaleName()));
        ASSERT_TRUE(
            sites.write({{"192.168.1.20", 21, "admin", "pw", ""}, {"记录器", 2121, "观测员", "", ""}}).ok);
    }

    testsupport::TempFolder temp;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    ftptool::FtpTransferState state;
    ftptool::QtTransferUi gui;
    ftptool::CFtpSession session{state, gui};
    ftptool::TransferDriver driver{session, gui};
    ftptool::ConnectRunner connector{session};
    protect::SecretProtector protector{temp.path() / "protect.key"};
    ftptool::SiteFile sites{ftptool::siteFilePath(temp.path()), protector};
};

TEST_F(FtpWindowLayout, SiteManagerLoginAndAbout) {
    CIPMagDlg manager(connector, sites);
    manager.initDialog();
    EXPECT_EQ(manager.siteList().topLevelItemCount(), 2);
    checkDialog(manager, "ftp_dialog_131");
    testsupport::expectWholeLayoutInEveryChoice(manager, "ftp_dialog_131");
    CLoginDlg login(connector, sites);
    login.initDialog();
    checkDialog(login, "ftp_dialog_166");
    testsupport::expectWholeLayoutInEveryChoice(login, "ftp_dialog_166");
    CAboutDlg about;
    about.initDialog();
    checkDialog(about, "ftp_dialog_100");
}

TEST_F(FtpWindowLayout, TransferDialogs) {
    CMessageDlg progress(driver);
    progress.initDialog();
    progress.SetStatusText("正在下载 /data/2026/12/18/BJT_20261218_0800.evt");
    checkDialog(progress, "ftp_dialog_132");

    std::vector<ftptool::FileListRecord> records;
    for (int n = 0; n < 40; ++n)
        records.push_back(
            {"BJT_20261218_08" + std::to_string(10 + n) + ".evt", "1,234,567", "2026-12-18 08:00", "", {}});
    ftptool::CDeleteFile remove(std::move(records), false);
    remove.initDialog();
    checkDialog(remove, "ftp_dialog_182");

    ftptool::CDownloadFile download;
    download.initDialog();
    checkDialog(download, "ftp_dialog_183");
    testsupport::expectWholeLayoutInEveryChoice(download, "ftp_dialog_183");
}

TEST_F(FtpWindowLayout, MessageBoxesAndTheWaitBox) {
    testsupport::expectMessageBoxesWhole(ftptool::ftpToolStrings(), "ftp_message_box");
    // The wait box over the main window, with the texts of the calls that take long.
    QWidget window;
    window.resize(765, 520);
    window.show();
    const std::string name = testsupport::kLongFileName.toStdString();
    const std::string texts[] = {
        ftptool::formatString(ftptool::kDeletingString, {name}),
        ftptool::formatString(ftptool::kListingString, {"/evt/2026/12/18/"}),
        ftptool::formatString(ftptool::kDownloadingString, {name}),
    };
    int n = 0;
    for (const std::string& text : texts) {
        const std::unique_ptr<QProgressDialog> box = ftptool::makeWaitBox(&window, text);
        checkWindow(*box, "ftp_wait_box_" + std::to_string(n++));
    }
}

TEST_F(FtpWindowLayout, MainWindowWithTheFileListForm) {
    ftptool::CMainFrame frame(ftptool::FrameServices{session, driver, connector, sites, temp.path()});
    auto* view = new ftptool::CFtpMagView(session, driver, temp.path());
    frame.setFileListPane(view);
    frame.show();
    QApplication::processEvents();
    checkWindow(frame, "ftp_main_window");
    // Made as small as 1024 × 600, the lists shrink and the form needs no scrolling.
    frame.show();
    frame.resize(1024, 600);
    QApplication::processEvents();
    EXPECT_EQ(frame.size(), QSize(1024, 600));
    checkWindow(frame, "ftp_main_window_1024x600");
    const QScrollArea* area = frame.upperPaneArea();
    EXPECT_FALSE(area->verticalScrollBar()->isVisibleTo(&frame));
    EXPECT_FALSE(area->horizontalScrollBar()->isVisibleTo(&frame));
}

// The file-list form at the least size its lists shrink to: every control still whole, inside
// its group box.
TEST_F(FtpWindowLayout, TheFileListFormAtItsLeastSize) {
    ftptool::CFtpMagView view(session, driver, temp.path());
    view.resize(view.minimumSizeHint());
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.size(), view.minimumSizeHint());
    EXPECT_LT(view.width(), view.dialogPixelSize().width());
    EXPECT_LT(view.height(), view.dialogPixelSize().height());
    checkWindow(view, "ftp_file_list_form_least");
}

}  // namespace

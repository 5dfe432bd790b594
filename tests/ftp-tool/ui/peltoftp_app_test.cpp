// The FTP tool's start-up: the window comes up captioned, its commands open the dialogs over the
// program's own site file, and the session's events reach the message pane.
#include "ftp-tool/ui/peltoftp_app.h"

#include <gtest/gtest.h>

#include <QAction>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/ip_mag_dlg.h"
#include "ftp-tool/ui/login_dlg.h"
#include "ftp-tool/ui/peltoftp_view.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/scripted_message_service.h"
#include "support/config_home.h"
#include "support/qt_test_app.h"

namespace {

TEST(PeltoFtpApp, StartsWithItsWindowAndUsesTheSiteFileBesideTheProgram) {
    testsupport::ScopedConfigHome home;
    testsupport::TempFolder program;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages(messages);
    CPELTOFTPApp app(program.path());
    ASSERT_TRUE(app.InitInstance());
    ftptool::CMainFrame* frame = app.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("ORVA-KL-FTP"));
    EXPECT_FALSE(app.session().IsConnected());
    EXPECT_EQ(app.siteFile().path(), program.path() / "lg");

    // The file-list view fills the upper pane, and the session reports to it.
    ASSERT_NE(app.view(), nullptr);
    EXPECT_EQ(frame->upperPane(), app.view());
    EXPECT_TRUE(app.view()->isVisible());
    EXPECT_EQ(app.session().fileView(), app.view());
    // The conversion of downloaded recorder files is the application's, plugged into the session.
    EXPECT_EQ(app.session().converter(), &app.converter());
    // Without a connection the file commands are disabled, as the frame's rules say.
    frame->refreshCommands();
    EXPECT_FALSE(frame->commands().action(ftptool::kCmdDownload)->isEnabled());

    // The session writes to the frame's message pane.
    app.session().DisconnectSite();
    EXPECT_EQ(frame->messagePane()->shownText(), QString::fromUtf8("站点已关闭！！！"));

    // 站点管理器 opens dialog 131; adding a site and leaving writes "lg" beside the program, its
    // password protected with the key in the user's configuration folder.
    std::vector<int> opened;
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        opened.push_back(d.dialog().dialogTemplate().id);
        if (opened.back() == CIPMagDlg::kDialogId) {
            EXPECT_TRUE(d.type(CIPMagDlg::kAddressId, "10.1.2.3"));
            EXPECT_TRUE(d.type(CIPMagDlg::kUserId, "admin"));
            EXPECT_TRUE(d.type(CIPMagDlg::kPasswordId, "pw"));
            EXPECT_TRUE(d.press(CIPMagDlg::kAddId));
        }
        d.pressEscape();
    });
    ui::ScopedDialogRunner install(runner);
    EXPECT_TRUE(frame->executeCommand(ftptool::kCmdSiteManager));
    EXPECT_TRUE(frame->executeCommand(ftptool::kCmdOpenConnection));
    EXPECT_TRUE(frame->executeCommand(ftptool::kCmdAbout));
    EXPECT_EQ(opened, (std::vector<int>{CIPMagDlg::kDialogId, CLoginDlg::kDialogId, 100}));
    ftptool::SiteFileReport report;
    const auto sites = app.siteFile().read(report);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].password, "pw");
    EXPECT_TRUE(std::filesystem::exists(home.path() / "PLENVAR" / "protect.key"));
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace

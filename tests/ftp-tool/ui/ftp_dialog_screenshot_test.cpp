// The FTP tool's dialog templates are sound, and offscreen pictures of its dialogs for anyone to
// look at: PNG files under the build folder (dialog-screenshots/ftp_dialog_131.png, 166, 100).
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>

#include "ftp-tool/ui/ftp_about_dlg.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "ftp-tool/ui/ip_mag_dlg.h"
#include "ftp-tool/ui/login_dlg.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

void grab(ui::Dialog& dlg, const std::string& name) {
    EXPECT_TRUE(ui::templateProblems(dlg.dialogTemplate()).empty()) << name;
    EXPECT_TRUE(dlg.bindingProblems().empty()) << name;
    dlg.show();
    const QPixmap picture = dlg.grab();
    const std::filesystem::path folder = std::filesystem::path(PROJECT_BINARY_DIR) / "dialog-screenshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG"));
    EXPECT_EQ(picture.size(), dlg.dialogPixelSize());
    const QImage image = picture.toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 100) << "no text drawn in " << name;
    dlg.hide();
}

TEST(FtpDialogScreenshots, SiteManagerLoginAndAbout) {
    ftptool::installDialogLayer();
    testsupport::TempFolder temp;
    ftptool::FtpTransferState state;
    ftptool::QtTransferUi gui;
    ftptool::CFtpSession session(state, gui);
    ftptool::ConnectRunner connector(session);
    protect::SecretProtector protector(temp.path() / "protect.key");
    ftptool::SiteFile sites(ftptool::siteFilePath(temp.path()), protector);
    ASSERT_TRUE(
        sites.write({{"192.168.1.20", 21, "admin", "pw", ""}, {"记录器", 2121, "观测员", "", ""}}).ok);

    CIPMagDlg manager(connector, sites);
    manager.initDialog();
    EXPECT_EQ(manager.siteList().topLevelItemCount(), 2);
    grab(manager, "ftp_dialog_131");
    CLoginDlg login(connector, sites);
    login.initDialog();
    grab(login, "ftp_dialog_166");
    CAboutDlg about;
    about.initDialog();
    grab(about, "ftp_dialog_100");
}

}  // namespace

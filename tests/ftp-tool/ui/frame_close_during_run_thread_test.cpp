// Closing the FTP tool's window while a transfer run goes on: the user is asked; No keeps the
// window and the run; Yes stops the run, and the window closes once its worker has ended.
#include <gtest/gtest.h>

#include <QTest>

#include "ftp-tool/engine/last_folder_file.h"
#include "ftp-tool/ui/ftp_main_frame.h"
#include "support/qt_test_app.h"
#include "transfer_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using ftptest::randomBytes;
using ftptest::TransferRunTest;

TEST_F(TransferRunTest, ClosingTheWindowDuringARunAsksThenStopsTheRunFirst) {
    testsupport::writeFileBytes(root() / "big.dat", randomBytes(2 << 20, 5));
    startServer({"--rate", "131072"});
    download("big.dat", 2 << 20);
    ftptool::ConnectRunner connector{session};
    protect::SecretProtector protector{temp.path() / "protect.key"};
    ftptool::SiteFile sites{ftptool::siteFilePath(temp.path()), protector};
    ftptool::CMainFrame frame(ftptool::FrameServices{session, driver, connector, sites, temp.path()});
    frame.show();

    messages.expect(ftptool::kCancelQuestionString, ui::IDNO);
    messages.expect(ftptool::kCancelQuestionString, ui::IDYES);
    int closes = 0;
    bool visibleDuringRun = false;
    watch([&](CMessageDlg* d) {
        if (closes >= 2 || d == nullptr || d->progress().GetPos() == 0) return;
        // Exit is refused during a run on a live connection; the close box asks.
        EXPECT_FALSE(frame.executeCommand(ftptool::kCmdExit));
        EXPECT_FALSE(frame.close());
        ++closes;
        visibleDuringRun = frame.isVisible() && driver.active();
    });
    ftptool::RunDownload(driver, &frame);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(visibleDuringRun);
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_TRUE(driver.workerEnded());
    EXPECT_FALSE(driver.active());
    // The run ended as cancelled, then the window closed by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }, 5000));
    EXPECT_EQ(logs.back(), "下载已取消！！！");
}

}  // namespace

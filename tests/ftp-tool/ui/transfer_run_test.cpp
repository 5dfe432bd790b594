// Transfer runs with their progress dialog (real widgets, offscreen) against pyftpdlib: the
// dialog follows the worker, the cancel button asks and stops, the worker's questions reach the
// user, and the program's end is let through.
#include "ftp-tool/ui/transfer_run.h"

#include <gtest/gtest.h>

#include "support/qt_test_app.h"
#include "transfer_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using ftptest::progressDialog;
using ftptest::randomBytes;
using ftptest::TransferRunTest;

TEST_F(TransferRunTest, TheDialogIsBuiltFromTemplate132) {
    const ui::DialogTemplate& t = CMessageDlg::dialogTemplateData();
    EXPECT_TRUE(ui::templateProblems(t).empty());
    EXPECT_EQ(t.id, 132);
    EXPECT_EQ(t.caption, "MESSAGE");
    EXPECT_EQ(t.width, 328);
    EXPECT_EQ(t.height, 78);
    EXPECT_EQ(t.fontFace, "MS Shell Dlg");
    EXPECT_EQ(t.fontPoints, 8);
    // The dialog can be built on a driver that has no job and no connection, so this test starts
    // no server.
    CMessageDlg dialog(driver);
    EXPECT_NE(qobject_cast<CTextProgressCtrl*>(dialog.item(CMessageDlg::kProgressId)), nullptr);
    EXPECT_EQ(dialog.itemText(ui::IDCANCEL), "取消");
    EXPECT_TRUE(dialog.bindingProblems().empty());
}

TEST_F(TransferRunTest, TheDialogFollowsTheWorkerAndTheRunEndsWithBox155) {
    // About two seconds at this rate: several polls of the dialog.
    testsupport::writeFileBytes(root() / "a.dat", randomBytes(1 << 20, 1));
    startServer({"--rate", "524288"});
    download("a.dat", 1 << 20);
    // The box is answered inside RunDownload, so its expectation has to be in the script before
    // the run starts.
    messages.expect(ftptool::kDownloadDoneString);

    int maxPos = 0;
    bool sawStatus = false;
    int pollInterval = 0;
    watch([&](CMessageDlg* d) {
        // The watch ticks before the dialog is up as well; those samples are skipped.
        if (d == nullptr || !d->isVisible()) return;
        if (d->itemText(CMessageDlg::kStatusTextId) == "正在下载文件\"a.dat\"！！！,请稍候...")
            sawStatus = true;
        // Keeps the highest position seen on ticks 20 ms apart. At the end it has to lie strictly
        // between 0 and 100, which shows that the bar moved during the run and was not sampled
        // full.
        maxPos = std::max(maxPos, d->progress().GetPos());
        if (auto* t = d->findChild<QTimer*>("transferPoll")) pollInterval = t->interval();
    });
    ftptool::RunDownload(driver);

    EXPECT_TRUE(sawStatus);
    EXPECT_GT(maxPos, 0);
    EXPECT_LT(maxPos, 100);
    EXPECT_EQ(pollInterval, 200);
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(messages.scriptDone());
    // The amount is the byte count divided by 1000, with three decimals: 1 << 20 is 1048576 bytes,
    // hence "1048.576".
    EXPECT_EQ(state.results(), (std::vector<ftptool::TransferResult>{{1, "1048.576"}}));
    EXPECT_EQ(view.listedAgain,
              std::vector<ftptool::TransferDirection>{ftptool::TransferDirection::Download});
    // The view is disabled once for the run and enabled again after it.
    EXPECT_EQ(view.enabledCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(fs::file_size(local() / "a.dat"), 1u << 20);
    EXPECT_TRUE(state.transferIdle());
}

TEST_F(TransferRunTest, CancelAsksAndStopsTheRunWithoutTheCompletionBox) {
    testsupport::writeFileBytes(root() / "big.dat", randomBytes(2 << 20, 2));
    // A local file of the same name brings up the overwrite question, and its contents show later
    // whether the cancelled run touched it.
    testsupport::writeFileBytes(local() / "big.dat", "old contents");
    // At this rate 2 MiB would take about 16 seconds, which leaves ample time to press cancel in
    // mid-transfer.
    startServer({"--rate", "131072"});
    download("big.dat", 2 << 20);
    messages.expect(ftptool::kDownloadOverwriteString, ui::IDYES);  // the worker's question
    messages.expect(ftptool::kCancelQuestionString, ui::IDYES);

    bool pressed = false;
    bool hiddenAtOnce = false;
    watch([&](CMessageDlg* d) {
        // A position above 0 means that data has arrived, so the overwrite question is already
        // answered and the cancel question comes second, as scripted.
        if (pressed || d == nullptr || !d->isVisible() || d->progress().GetPos() == 0) return;
        // Set before the press, so that a further tick cannot press again.
        pressed = true;
        ui::DialogDriver(*d).press(ui::IDCANCEL);
        // Read straight after the press, while RunDownload has not yet returned: the dialog has to
        // hide in the handling of the button, not at the end of the run.
        hiddenAtOnce = !d->isVisible();
    });
    ftptool::RunDownload(driver);

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_TRUE(messages.scriptDone());
    // Stops the test here if the count is wrong, because the next line indexes the first box.
    ASSERT_EQ(messages.shown().size(), 2u);  // no box 155
    EXPECT_NE(messages.shown()[0].text.find("big.dat"), std::string::npos);
    EXPECT_EQ(logs, std::vector<std::string>{"下载已取消！！！"});
    // The old file is intact and is the folder's single entry, so the data received before the
    // cancel is left neither under the target's name nor under another.
    EXPECT_EQ(testsupport::readFileBytes(local() / "big.dat"), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(local()), fs::directory_iterator()),
              1);  // no temporary file
    EXPECT_TRUE(state.results().empty());
    EXPECT_TRUE(state.transferIdle());
}

TEST_F(TransferRunTest, CancelAnsweredNoLetsTheRunGoOn) {
    testsupport::writeFileBytes(root() / "a.dat", randomBytes(1 << 20, 3));
    startServer({"--rate", "524288"});
    download("a.dat", 1 << 20);
    // The completion box follows the refused cancel, so the script holds both in that order.
    messages.expect(ftptool::kCancelQuestionString, ui::IDNO);
    messages.expect(ftptool::kDownloadDoneString);

    bool pressed = false;
    watch([&](CMessageDlg* d) {
        if (pressed || d == nullptr || !d->isVisible() || d->progress().GetPos() == 0) return;
        pressed = true;
        ui::DialogDriver(*d).pressEscape();  // Esc is the cancel button
        // Answering no leaves the dialog on screen, unlike the confirmed cancel, which hides it at
        // once.
        EXPECT_TRUE(d->isVisible());
    });
    ftptool::RunDownload(driver);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(messages.scriptDone());
    // The full size shows that the question cost the transfer no data.
    EXPECT_EQ(fs::file_size(local() / "a.dat"), 1u << 20);
    EXPECT_EQ(state.results().size(), 1u);
}

TEST_F(TransferRunTest, AnUploadRunEndsWithBox156) {
    testsupport::writeFileBytes(local() / "up.dat", "upload");
    // No rate limit here: nothing watches the dialog, so the run may end as fast as it can.
    startServer();
    ftptool::TransferJob job;
    job.localFolder = local().string();
    job.remoteFolder = "/";
    // The item carries 2 and the length of "upload", 6 bytes; the result repeats the 2 and gives 6
    // / 1000 as "0.006".
    job.items = {{{"up.dat", "up.dat"}, 2, 6, false}};
    state.setJob(job);
    messages.expect(ftptool::kUploadDoneString);
    ftptool::RunUpload(driver);
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(testsupport::readFileBytes(root() / "up.dat"), "upload");
    EXPECT_EQ(state.results(), (std::vector<ftptool::TransferResult>{{2, "0.006"}}));
    // The listing is refreshed once, for the upload direction.
    EXPECT_EQ(view.listedAgain, std::vector<ftptool::TransferDirection>{ftptool::TransferDirection::Upload});
}

}  // namespace

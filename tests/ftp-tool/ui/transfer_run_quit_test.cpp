// The program's end during a transfer run (its own program: ending the application's event
// loops would end the loops of every later test in the same process).
#include <gtest/gtest.h>

#include "support/qt_test_app.h"
#include "transfer_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using ftptest::randomBytes;
using ftptest::TransferRunTest;

TEST_F(TransferRunTest, TheProgramsEndDuringARunIsLetThrough) {
    testsupport::writeFileBytes(root() / "big.dat", randomBytes(2 << 20, 4));
    startServer({"--rate", "131072"});
    download("big.dat", 2 << 20);
    bool quit = false;
    watch([&](CMessageDlg* d) {
        if (quit || d == nullptr || d->progress().GetPos() == 0) return;
        quit = true;
        QCoreApplication::exit(0);
    });
    ftptool::RunDownload(driver);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(driver.workerEnded());
    EXPECT_FALSE(driver.active());
    EXPECT_TRUE(state.transferIdle());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_FALSE(fs::exists(local() / "big.dat"));
}

}  // namespace

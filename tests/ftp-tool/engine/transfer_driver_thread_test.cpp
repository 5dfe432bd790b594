// Transfer runs on their worker thread against a real FTP server: the end of a run, cancels,
// questions while cancelling, a lost connection, an upload cut off by the server, a FIFO among
// the files to upload, and the program's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "ftp-tool/engine/transfer_driver.h"
#include "support/wait_for.h"
#include "transfer_test_support.h"

namespace {

using ftptest::EngineFixture;
using ftptool::TransferDirection;
namespace fs = std::filesystem;

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

class TransferRuns : public EngineFixture {
  protected:
    // The interface thread's loop: polls until the worker has ended (20 s at most), then
    // finishes the run. `onTick` runs after each poll.
    void runToEnd(const std::function<void()>& onTick = {}) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!driver.poll().workerEnded) {
            if (onTick) onTick();
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the worker did not end";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        driver.finish();
    }
    ftptool::TransferJob downloadJob(std::vector<std::string> names, std::vector<std::int32_t> kinds,
                                     std::vector<std::int64_t> sizes) {
        ftptool::TransferJob job;
        job.localFolder = localText();
        job.remoteFolder = "/";
        for (std::size_t i = 0; i < names.size(); ++i)
            job.items.push_back(
                {{names[i], names[i]}, static_cast<std::int32_t>(i) + 20, sizes[i], kinds[i] == 1});
        return job;
    }
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> out;
        for (const std::string& n : names(local()))
            if (n.find('.') != n.rfind('.')) out.push_back(n);  // "<name>.<random>" beside a target
        return out;
    }

    ftptool::TransferDriver driver{session, ui};
};

TEST_F(TransferRuns, ADownloadRunEndsWithItsBoxAndHandsItsNewFilesOverOnce) {
    writeRemote("a.dat", "aaaa");
    writeRemote("b.dat", "bb");
    writeRemote("old.dat", "new contents");
    writeRemote("evt/inside.dat", "inside");
    testsupport::writeFileBytes(local() / "old.dat", "old contents");
    startServer();
    connect();
    auto job = downloadJob({"a.dat", "evt", "old.dat", "b.dat"}, {0, 1, 0, 0}, {4, 0, 12, 2});
    job.convert.convertText = 1;
    state.setJob(job);
    ui.expectQuestion(ftptool::kDownloadOverwriteString, true);

    ASSERT_TRUE(driver.start(TransferDirection::Download));
    EXPECT_FALSE(state.transferIdle());
    runToEnd();

    EXPECT_TRUE(state.transferIdle());
    EXPECT_EQ(view.enabledCalls, (std::vector<bool>{false, true}));
    // New files only; the folder's file and the overwritten one are not new.
    EXPECT_EQ(state.results(), (std::vector<ftptool::TransferResult>{{20, "0.004"}, {23, "0.002"}}));
    // The view lists the local folder again once.
    EXPECT_EQ(view.listedAgain, std::vector<TransferDirection>{TransferDirection::Download});
    EXPECT_EQ(ui.messageIds(), std::vector<int>{ftptool::kDownloadDoneString});
    EXPECT_EQ(ui.messages()[0].text, "下载完毕！！！");
    EXPECT_EQ(state.tally().done, 4);
    EXPECT_EQ(testsupport::readFileBytes(local() / "old.dat"), "new contents");
    EXPECT_EQ(testsupport::readFileBytes(local() / "evt" / "inside.dat"), "inside");
    // Every complete file is converted: the three chosen files and the one inside the folder.
    EXPECT_EQ(converter.calls.size(), 4u);

    // The finished run cannot be cancelled any more, and a second finish does nothing.
    EXPECT_FALSE(driver.canCancel());
    driver.finish();
    EXPECT_EQ(view.listedAgain.size(), 1u);
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(TransferRuns, AnUploadRunEndsWithItsBoxAndAddsToTheRemoteList) {
    testsupport::writeFileBytes(local() / "up1.dat", "one");
    testsupport::writeFileBytes(local() / "up2.dat", "two!");
    startServer();
    connect();
    ftptool::TransferJob job;
    job.localFolder = localText();
    job.remoteFolder = "/";
    job.items = {{{"up1.dat", "up1.dat"}, 5, 3, false}, {{"up2.dat", "up2.dat"}, 6, 4, false}};
    state.setJob(job);
    ASSERT_TRUE(driver.start(TransferDirection::Upload));
    runToEnd();
    EXPECT_EQ(testsupport::readFileBytes(root() / "up2.dat"), "two!");
    EXPECT_EQ(state.results(), (std::vector<ftptool::TransferResult>{{5, "0.003"}, {6, "0.004"}}));
    EXPECT_EQ(view.listedAgain, std::vector<TransferDirection>{TransferDirection::Upload});
    EXPECT_EQ(ui.messageIds(), std::vector<int>{ftptool::kUploadDoneString});
    EXPECT_TRUE(state.transferIdle());
}

TEST_F(TransferRuns, ACancelStopsTheTransferKeepsTheOldFileAndSaysCancelled) {
    writeRemote("big.dat", randomBytes(4 << 20, 1));
    writeRemote("next.dat", "next");
    testsupport::writeFileBytes(local() / "big.dat", "old contents");
    startServer({"--rate", "65536"});
    connect();
    state.setJob(downloadJob({"big.dat", "next.dat"}, {0, 0}, {4 << 20, 4}));
    ui.expectQuestion(ftptool::kDownloadOverwriteString, true);
    ASSERT_TRUE(driver.start(TransferDirection::Download));

    bool cancelled = false;
    runToEnd([&] {
        const auto tick = driver.poll();
        if (!cancelled && tick.progressPos > 0) {
            EXPECT_TRUE(tick.dialogOpen);
            ASSERT_TRUE(driver.canCancel());
            driver.cancel();
            cancelled = true;
            EXPECT_FALSE(driver.poll().dialogOpen);
            // The connection stays the worker's until it has ended.
            EXPECT_FALSE(state.transferIdle());
        }
    });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(driver.cancelled());
    EXPECT_EQ(testsupport::readFileBytes(local() / "big.dat"), "old contents");
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_FALSE(fs::exists(local() / "next.dat"));  // the run went no further
    EXPECT_TRUE(state.results().empty());
    // A cancelled run lists the local folder again as well.
    EXPECT_EQ(view.listedAgain, std::vector<TransferDirection>{TransferDirection::Download});
    EXPECT_TRUE(ui.messageIds().empty());  // no completion box
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"下载已取消！！！"});
    EXPECT_TRUE(state.transferIdle());
    EXPECT_TRUE(state.connected);

    // The session goes on: a new run works on the same connection object.
    ui.clear();
    state.setJob(downloadJob({"next.dat"}, {0}, {4}));
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    runToEnd();
    EXPECT_EQ(testsupport::readFileBytes(local() / "next.dat"), "next");
    EXPECT_EQ(ui.messageIds(), std::vector<int>{ftptool::kDownloadDoneString});
}

TEST_F(TransferRuns, ACancelWhileTheWorkerWaitsOnAQuestionNeitherHangsNorTouchesTheFile) {
    writeRemote("a.dat", "remote");
    testsupport::writeFileBytes(local() / "a.dat", "keep me");
    startServer();
    connect();
    state.setJob(downloadJob({"a.dat"}, {0}, {6}));
    // The user cancels while the overwrite question is open, then answers it Yes.
    ui.expectQuestion(ftptool::kDownloadOverwriteString, true);
    ui.whileAsking = [&](const ftptest::UiEvent&) { driver.cancel(); };
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    runToEnd();
    EXPECT_EQ(testsupport::readFileBytes(local() / "a.dat"), "keep me");
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"下载已取消！！！"});
    EXPECT_EQ(server->commandText().find("RETR"), std::string::npos);
}

TEST_F(TransferRuns, ACancelAtAnyMomentLeavesNoPartialFile) {
    writeRemote("a.dat", randomBytes(300000, 2));
    startServer({"--rate", "262144"});
    connect();
    for (int delayMs : {0, 1, 5, 20, 100, 400}) {
        SCOPED_TRACE(delayMs);
        fs::remove(local() / "a.dat");
        ui.clear();
        state.setJob(downloadJob({"a.dat"}, {0}, {300000}));
        ASSERT_TRUE(driver.start(TransferDirection::Download));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (driver.canCancel()) driver.cancel();
        runToEnd();
        // Either the whole file or none at all.
        const bool whole = fs::exists(local() / "a.dat");
        if (whole) {
            EXPECT_EQ(fs::file_size(local() / "a.dat"), 300000u);
        }
        EXPECT_TRUE(tempFiles().empty());
        EXPECT_TRUE(state.transferIdle());
    }
}

TEST_F(TransferRuns, NeverTwoWorkersAtOnce) {
    writeRemote("big.dat", randomBytes(1 << 20, 3));
    startServer({"--rate", "65536"});
    connect();
    state.setJob(downloadJob({"big.dat"}, {0}, {1 << 20}));
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    EXPECT_FALSE(driver.start(TransferDirection::Download));
    EXPECT_FALSE(driver.start(TransferDirection::Upload));
    driver.cancel();
    // Cancelled, but not finished: still no new run.
    EXPECT_FALSE(driver.start(TransferDirection::Download));
    runToEnd();
    EXPECT_TRUE(driver.start(TransferDirection::Download));
    driver.cancel();
    runToEnd();
}

TEST_F(TransferRuns, ALostConnectionEndsTheRunWithMessage159) {
    writeRemote("big.dat", randomBytes(2 << 20, 4));
    writeRemote("next.dat", "next");
    startServer({"--rate", "65536"});
    connect();
    state.setJob(downloadJob({"big.dat", "next.dat"}, {0, 0}, {2 << 20, 4}));
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    bool killed = false;
    runToEnd([&] {
        if (!killed && state.progressPos > 0) {
            server->kill();
            killed = true;
        }
    });
    EXPECT_TRUE(killed);
    EXPECT_FALSE(state.connected);
    EXPECT_TRUE(state.transferIdle());
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"127.0.0.1站点已关闭！！！"});
    // The failed transfer's own box, and no completion box.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].stringId, ftptool::kDownloadFailedString);
    EXPECT_TRUE(names(local()).empty());
    EXPECT_TRUE(state.results().empty());
}

TEST_F(TransferRuns, TheProgramsEndStopsARunAndWaitsForItsWorker) {
    writeRemote("big.dat", randomBytes(2 << 20, 5));
    startServer({"--rate", "65536"});
    connect();
    state.setJob(downloadJob({"big.dat"}, {0}, {2 << 20}));
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    ASSERT_TRUE(testsupport::waitFor([&] { return state.progressPos > 0; }));
    driver.shutdown();
    EXPECT_TRUE(driver.workerEnded());
    EXPECT_FALSE(driver.active());
    EXPECT_TRUE(state.transferIdle());
    EXPECT_TRUE(names(local()).empty());
    EXPECT_TRUE(ui.events.empty());  // nothing shown at the end of the program
}

TEST_F(TransferRuns, ANameWithATabIsSkippedAndTheRestIsDone) {
    writeRemote("evt/a.dat", "a");
    writeRemote("evt/bad\tname.dat", "tab");
    writeRemote("evt/b.dat", "b");
    writeRemote("c.dat", "c");
    startServer();
    connect();
    state.setJob(downloadJob({"evt", "c.dat"}, {1, 0}, {0, 1}));
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    runToEnd();

    EXPECT_EQ(names(local() / "evt"), (std::vector<std::string>{"a.dat", "b.dat"}));
    EXPECT_EQ(testsupport::readFileBytes(local() / "c.dat"), "c");
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"文件名bad\tname.dat含有控制字符，已跳过！！！"});
    // The end counts what was done and what was skipped, and does not say done.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "下载结束：完成3个文件，跳过1个，失败0个！！！");
    EXPECT_EQ(server->commandText().find("bad"), std::string::npos);
}

TEST_F(TransferRuns, AFailedConversionIsNamedAndTheRunDoesNotSayDone) {
    writeRemote("a.dat", "a");
    writeRemote("b.dat", "b");
    startServer();
    connect();
    auto job = downloadJob({"a.dat", "b.dat"}, {0, 0}, {1, 1});
    job.convert.convertEvt = 1;
    state.setJob(job);
    converter.failing = {"b.dat"};
    ASSERT_TRUE(driver.start(TransferDirection::Download));
    runToEnd();
    EXPECT_EQ(ui.logs(), std::vector<std::string>{"conversion of /b.dat failed"});
    // The options went to the converter once, for the whole run.
    ASSERT_EQ(converter.runs.size(), 1u);
    EXPECT_TRUE(converter.runs[0].convertEvt);
    // Both files were downloaded; the one whose conversion failed is counted apart and named.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "下载结束：完成2个文件，跳过0个，下载失败0个，转换失败1个！！！\nb.dat");
}

TEST_F(TransferRuns, ARefusedUploadLeavesNoFileAndTheRunDoesNotSayDone) {
    testsupport::writeFileBytes(local() / "ok.dat", "fine");
    testsupport::writeFileBytes(local() / "refused.dat", "no");
    startServer({"--refuse-stor", "refused"});
    connect();
    ftptool::TransferJob job;
    job.localFolder = localText();
    job.remoteFolder = "/";
    job.items = {{{"refused.dat", "refused.dat"}, 0, 2, false}, {{"ok.dat", "ok.dat"}, 1, 4, false}};
    state.setJob(job);
    ASSERT_TRUE(driver.start(TransferDirection::Upload));
    runToEnd();
    EXPECT_EQ(names(root()), std::vector<std::string>{"ok.dat"});
    // The refusal in the tool's words with the server's answer after them, then the end.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, "上传文件refused.dat失败！！！\n553 Could not create file.");
    EXPECT_EQ(ui.messages()[1].text, "上传结束：完成1个文件，跳过0个，失败1个！！！\nrefused.dat");
    EXPECT_EQ(view.listedAgain, std::vector<TransferDirection>{TransferDirection::Upload});
}

TEST_F(TransferRuns, ACancelledUploadLeavesNoFileUnderItsName) {
    // Larger than what the system's socket buffers take in at once, so that the cancel comes
    // while the upload still goes.
    const std::string bytes = randomBytes(32 << 20, 6);
    testsupport::writeFileBytes(local() / "big.up", bytes);
    // The same name over an older file on the server: no part-written file may stay either.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        fs::remove(root() / "big.up");
        if (existed) writeRemote("big.up", "older");
        startServer({"--rate", "1048576"});
        connect();
        ftptool::TransferJob job;
        job.localFolder = localText();
        job.remoteFolder = "/";
        job.items = {{{"big.up", "big.up"}, 0, 32 << 20, false}};
        state.setJob(job);
        if (existed) ui.expectQuestion(ftptool::kUploadOverwriteString, true);
        ASSERT_TRUE(driver.start(TransferDirection::Upload));
        bool cancelled = false;
        runToEnd([&] {
            if (!cancelled && state.progressPos > 0) {
                driver.cancel();
                cancelled = true;
            }
        });
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(fs::exists(root() / "big.up"));
        EXPECT_TRUE(state.connected);
        EXPECT_NE(server->commandText().find("DELE /big.up"), std::string::npos);
        EXPECT_EQ(ui.logs().back(), "上传已取消！！！");
        session.DisconnectSite();
        server.reset();
        ui.clear();
    }
}

TEST_F(TransferRuns, AnUploadCutOffByTheServerLeavesNoPartialFileUnderItsName) {
    const std::string bytes = randomBytes(16 << 20, 7);
    testsupport::writeFileBytes(local() / "big.up", bytes);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool deleted;    // the partial file could be deleted
        bool connected;  // the tool could log in again
    };
    const Case cases[] = {
        {"logged in again and deleted", {"--drop-stor", "1000000"}, true, true},
        {"the server refuses the delete", {"--drop-stor", "1000000", "--refuse-dele", "big"}, false, true},
        {"the server is gone", {"--drop-stor", "1000000", "--exit-on-drop"}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove(root() / "big.up");
        startServer(k.options);
        connect();
        ftptool::TransferJob job;
        job.localFolder = localText();
        job.remoteFolder = "/";
        job.items = {{{"big.up", "big.up"}, 0, 16 << 20, false}};
        state.setJob(job);
        view.listedAgain.clear();
        ASSERT_TRUE(driver.start(TransferDirection::Upload));
        runToEnd();

        EXPECT_NE(server->commandText().find("-- dropped"), std::string::npos);
        if (k.deleted) {
            EXPECT_FALSE(fs::exists(root() / "big.up"));
        } else {
            ASSERT_TRUE(fs::exists(root() / "big.up"));
            EXPECT_LT(fs::file_size(root() / "big.up"), bytes.size());
        }
        EXPECT_EQ(state.connected, k.connected);
        // The failed upload's own box, then the end box, which names a partial file left behind.
        ASSERT_EQ(ui.messages().size(), 2u);
        EXPECT_EQ(ui.messages()[0].text.rfind("上传文件big.up失败！！！\n", 0), 0u) << ui.messages()[0].text;
        std::string end = "上传结束：完成0个文件，跳过0个，失败1个！！！\nbig.up";
        if (!k.deleted) end += "\n站点上留有未传完的文件/big.up！！！";
        EXPECT_EQ(ui.messages()[1].text, end);
        const std::vector<std::string> closed{"127.0.0.1站点已关闭！！！"};
        EXPECT_EQ(ui.logs(), k.connected ? std::vector<std::string>{} : closed);
        EXPECT_EQ(view.listedAgain, std::vector<TransferDirection>{TransferDirection::Upload});
        EXPECT_TRUE(state.results().empty());
        EXPECT_TRUE(state.transferIdle());
        session.DisconnectSite();
        server.reset();
        ui.clear();
    }
}

TEST_F(TransferRuns, AFifoInTheLocalListIsSkippedAtOnceAndNeverHoldsTheWorker) {
    testsupport::writeFileBytes(local() / "a.dat", "a");
    testsupport::writeFileBytes(local() / "b.dat", "bb");
    const fs::path fifo = local() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody ever writes to it
    startServer();
    connect();
    const ftptool::TransferItem a{{"a.dat", "a.dat"}, 0, 1, false};
    const ftptool::TransferItem pipe{{"pipe", "pipe"}, 1, 0, false};
    const ftptool::TransferItem b{{"b.dat", "b.dat"}, 2, 2, false};
    struct Case {
        const char* name;
        std::vector<ftptool::TransferItem> items;
        bool cancel;  // the user cancels once the worker has had time to reach the FIFO
        const char* end;
    };
    const Case cases[] = {
        {"alone", {pipe}, false, "上传结束：完成0个文件，跳过1个，失败0个！！！"},
        {"among files", {a, pipe, b}, false, "上传结束：完成2个文件，跳过1个，失败0个！！！"},
        {"cancelled", {pipe}, true, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ftptool::TransferJob job;
        job.localFolder = localText();
        job.remoteFolder = "/";
        job.items = k.items;
        state.setJob(job);
        ASSERT_TRUE(driver.start(TransferDirection::Upload));
        if (k.cancel) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (driver.canCancel()) driver.cancel();
        }
        // Should the worker hang in an open of the FIFO, a writer is let in after 10 s, so that
        // the test fails instead of hanging.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool rescued = false;
        runToEnd([&] {
            if (rescued || std::chrono::steady_clock::now() < guard) return;
            rescued = true;
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        });
        EXPECT_FALSE(rescued) << "the worker waited on the FIFO";
        EXPECT_TRUE(state.transferIdle());
        if (!k.cancel) {
            EXPECT_EQ(ui.logs(), std::vector<std::string>{"文件pipe不是普通文件，已跳过！！！"});
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, k.end);
        }
        ui.clear();
    }
    EXPECT_EQ(names(root()), (std::vector<std::string>{"a.dat", "b.dat"}));
    EXPECT_EQ(server->commandText().find("/pipe"), std::string::npos);
}

}  // namespace

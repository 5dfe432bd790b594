// The one-file and folder operations against a real FTP server (pyftpdlib on loopback).
#include "ftp-tool/engine/transfer_operations.h"

#include <gtest/gtest.h>

#include <random>

#include "ftp-tool/engine/size_text.h"
#include "transfer_test_support.h"

namespace {

using ftptest::EngineFixture;
using ftptest::UiEvent;
using ftptool::TransferDirection;
using ftptool::TransferStatus;
namespace fs = std::filesystem;

// The standard fixes the output of mt19937, so a seed gives the same bytes in each run and a
// failure can be repeated. The bytes cover the full 0 to 255 range, NUL, CR and LF included, so a
// transfer that translated line ends would not compare equal.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

// The tests share one order of calls: startServer(), connect(), set the phase, then context().
// connect() also empties the recorded UI events, so what a test counts afterwards comes from the
// transfers alone.
class TransferOperations : public EngineFixture {};

TEST_F(TransferOperations, ADownloadIsByteExactAndRecordedWhenNew) {
    const std::string bytes = randomBytes(150000, 1);
    writeRemote("evt/a.dat", bytes);
    startServer();
    connect();
    beginRun();

    auto c = context();
    const auto outcome =
        ftptool::DownloadOneFile(c, "/evt/a.dat", local() / "a.dat", "a.dat", 7, 150000, false);
    EXPECT_EQ(outcome.status, TransferStatus::Done);
    EXPECT_EQ(outcome.bytes, bytes.size());
    EXPECT_EQ(testsupport::readFileBytes(local() / "a.dat"), bytes);
    EXPECT_EQ(names(local()), std::vector<std::string>{"a.dat"});
    // The 7 passed in comes back as the key of the result, next to the size text of 150000 bytes.
    EXPECT_EQ(state.results(), (std::vector<ftptool::TransferResult>{{7, "150.000"}}));
    EXPECT_EQ(state.statusText(), "正在下载文件\"a.dat\"！！！,请稍候...");
    // With percentages rounded down, 91 means that at least 136500 of the 150000 bytes had been
    // counted in a step before the last one.
    EXPECT_GT(state.progressPos, 90);  // the last position below 100; 100 itself is never set
    EXPECT_LT(state.progressPos, 100);
    // The target did not exist, so there must be no question, and a success shows neither a box
    // nor a pane line.
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(TransferOperations, OverwritingAsksAndRecordsOnlyNewFiles) {
    writeRemote("f.dat", "remote");
    startServer();
    connect();
    struct Case {
        const char* name;
        TransferDirection direction;
        bool exists;
        // Matters only when exists is true; for a new target no question is scripted, and asking
        // one fails the test.
        bool yes;
        TransferStatus status;
        std::string contents;  // of the target afterwards
        bool recorded;
    } cases[] = {
        {"download, new", TransferDirection::Download, false, false, TransferStatus::Done, "remote", true},
        {"download over a file, Yes", TransferDirection::Download, true, true, TransferStatus::Done, "remote",
         false},
        {"download over a file, No", TransferDirection::Download, true, false, TransferStatus::Declined,
         "local", false},
        {"upload, new", TransferDirection::Upload, false, false, TransferStatus::Done, "local", true},
        {"upload over a file, Yes", TransferDirection::Upload, true, true, TransferStatus::Done, "local",
         false},
        {"upload over a file, No", TransferDirection::Upload, true, false, TransferStatus::Declined, "remote",
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The state and the UI outlive each case, so results and questions are emptied here or the
        // counts below would add up over the table. beginRun() follows, so the phase is Running
        // whatever the clear left.
        state.clearRun();
        ui.clear();
        beginRun();
        auto c = context();
        if (k.direction == TransferDirection::Download) {
            // Each earlier case leaves f.dat behind. Without the removal a "new" case would find a
            // file and raise an unscripted question.
            fs::remove(local() / "f.dat");
            if (k.exists) testsupport::writeFileBytes(local() / "f.dat", "local");
            if (k.exists) ui.expectQuestion(ftptool::kDownloadOverwriteString, k.yes);
            // The last sizes match the contents: 6 bytes for "remote" here and 5 for "local" in
            // the upload below.
            const auto o = ftptool::DownloadOneFile(c, "/f.dat", local() / "f.dat", "f.dat", 3, 6, false);
            EXPECT_EQ(o.status, k.status);
            EXPECT_EQ(testsupport::readFileBytes(local() / "f.dat"), k.contents);
        } else {
            // For an upload the local file is the source and is always present; exists refers to
            // up.dat on the server.
            testsupport::writeFileBytes(local() / "f.dat", "local");
            fs::remove(root() / "up.dat");
            if (k.exists) testsupport::writeFileBytes(root() / "up.dat", "remote");
            if (k.exists) ui.expectQuestion(ftptool::kUploadOverwriteString, k.yes);
            const auto o = ftptool::UploadOneFile(c, local() / "f.dat", "/up.dat", "f.dat", 3, 5);
            EXPECT_EQ(o.status, k.status);
            EXPECT_EQ(testsupport::readFileBytes(root() / "up.dat"), k.contents);
        }
        if (k.exists) {
            ASSERT_EQ(ui.questions().size(), 1u);
            // The question names the file that would be lost: the plain name for a download, the
            // full remote path for an upload.
            EXPECT_NE(
                ui.questions()[0].text.find(k.direction == TransferDirection::Download ? "f.dat" : "/up.dat"),
                std::string::npos);
        }
        EXPECT_EQ(state.results().size(), k.recorded ? 1u : 0u);
        EXPECT_EQ(names(local()), std::vector<std::string>{"f.dat"});
    }
}

TEST_F(TransferOperations, AnEmptyRemoteFileLeavesNoLocalFileAndNoRecord) {
    writeRemote("empty.dat", "");
    startServer();
    connect();
    beginRun();
    auto c = context();
    // An empty file counts as Done, yet nothing is created and no result is recorded. Callers
    // therefore cannot take Done as proof that the local file exists.
    auto o = ftptool::DownloadOneFile(c, "/empty.dat", local() / "empty.dat", "empty.dat", 0, 0, false);
    EXPECT_EQ(o.status, TransferStatus::Done);
    EXPECT_TRUE(names(local()).empty());
    EXPECT_TRUE(state.results().empty());

    // Over an existing file the user agreed to overwrite: the file goes, as the tool always did.
    testsupport::writeFileBytes(local() / "empty.dat", "old");
    ui.expectQuestion(ftptool::kDownloadOverwriteString, true);
    o = ftptool::DownloadOneFile(c, "/empty.dat", local() / "empty.dat", "empty.dat", 0, 0, false);
    EXPECT_EQ(o.status, TransferStatus::Done);
    EXPECT_TRUE(names(local()).empty());
}

TEST_F(TransferOperations, ARefusedFileIsReportedAndTouchesNothing) {
    startServer();
    connect();
    beginRun();
    testsupport::writeFileBytes(local() / "missing.dat", "keep me");
    // The overwrite question comes before the server's refusal. The user has already said Yes when
    // the 550 arrives, and the old file must still survive, so it may not be truncated or removed
    // up front.
    ui.expectQuestion(ftptool::kDownloadOverwriteString, true);
    auto c = context();
    const auto o =
        ftptool::DownloadOneFile(c, "/missing.dat", local() / "missing.dat", "missing.dat", 0, 10, false);
    EXPECT_EQ(o.status, TransferStatus::Refused);
    EXPECT_EQ(testsupport::readFileBytes(local() / "missing.dat"), "keep me");
    EXPECT_EQ(names(local()), std::vector<std::string>{"missing.dat"});
    // The tool's own words first, the server's answer after them.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].stringId, ftptool::kDownloadFailedString);
    // rfind with position 0 tests for a prefix: the text must begin with the tool's line and the
    // 550 code, while the server's wording after it is left open.
    EXPECT_EQ(ui.messages()[0].text.rfind("下载文件missing.dat失败！！！\n550 ", 0), 0u)
        << ui.messages()[0].text;
    EXPECT_TRUE(state.connected);
    EXPECT_TRUE(state.results().empty());
}

TEST_F(TransferOperations, ACutDownloadFailsAndKeepsTheOldFile) {
    writeRemote("f.dat", randomBytes(100000, 2));
    // 226 is FTP's reply for a completed transfer and 426 the one for an aborted one. The cut must
    // be noticed in both cases, so a 226 alone cannot be enough to replace the old file.
    for (const char* mode : {"226", "426"}) {
        SCOPED_TRACE(mode);
        startServer({"--cut-retr", mode});
        connect();
        beginRun();
        testsupport::writeFileBytes(local() / "f.dat", "old contents");
        state.clearRun();
        ui.expectQuestion(ftptool::kDownloadOverwriteString, true);
        auto c = context();
        const auto o = ftptool::DownloadOneFile(c, "/f.dat", local() / "f.dat", "f.dat", 0, 100000, false);
        EXPECT_EQ(o.status, TransferStatus::Failed);
        EXPECT_EQ(testsupport::readFileBytes(local() / "f.dat"), "old contents");
        EXPECT_EQ(names(local()), std::vector<std::string>{"f.dat"});
        EXPECT_TRUE(state.results().empty());
        EXPECT_EQ(ui.messages().size(), 1u);
        // The control connection survived the cut data connection: the session is still up.
        EXPECT_TRUE(state.connected);
        // The session closes while its server is still running, and the old server is gone before
        // the next round starts another on the same root.
        session.DisconnectSite();
        server.reset();
    }
}

TEST_F(TransferOperations, ALostConnectionFailsTheFileAndClearsConnected) {
    writeRemote("f.dat", randomBytes(1 << 20, 3));
    // The file is 1 MiB, 16 times the rate given here, which leaves ample time for the kill to
    // land in the middle of the transfer.
    startServer({"--rate", "65536"});
    connect();
    beginRun();
    auto c = context();
    // A plain bool is enough: the killer thread writes it and it is read only after join(), which
    // orders the two accesses.
    bool killed = false;
    // The worker's view of the file: kill the server once the first bytes are in.
    const auto o = [&] {
        std::thread killer([&] {
            // The local folder starts out empty, so the first name in it, temporary or final,
            // shows that the download has begun. The extra 100 ms let some data arrive.
            while (!fs::exists(local()) || names(local()).empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            server->kill();
            killed = true;
        });
        const auto outcome =
            ftptool::DownloadOneFile(c, "/f.dat", local() / "f.dat", "f.dat", 0, 1 << 20, false);
        // The join must come before the return, since destroying a std::thread that is still
        // joinable ends the program.
        killer.join();
        return outcome;
    }();
    EXPECT_TRUE(killed);
    EXPECT_EQ(o.status, TransferStatus::Failed);
    // Unlike a cut data connection, the loss of the server itself must clear connected, and the
    // partly received file must be gone as well.
    EXPECT_FALSE(state.connected);
    EXPECT_TRUE(names(local()).empty());
    EXPECT_TRUE(state.results().empty());
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(TransferOperations, AnUploadIsByteExactAndAShortSourceIsNotDone) {
    const std::string bytes = randomBytes(123457, 4);
    testsupport::writeFileBytes(local() / "up.bin", bytes);
    startServer();
    connect();
    beginRun();
    auto c = context();
    const auto o = ftptool::UploadOneFile(c, local() / "up.bin", "/up.bin", "up.bin", 4, 123457);
    EXPECT_EQ(o.status, TransferStatus::Done);
    EXPECT_EQ(testsupport::readFileBytes(root() / "up.bin"), bytes);
    EXPECT_EQ(state.results(), (std::vector<ftptool::TransferResult>{{4, "123.457"}}));
    EXPECT_EQ(state.statusText(), "正在上传文件\"up.bin\"！！！,请稍候...");

    // A local file that cannot be opened is reported, nothing is sent.
    const auto missing = ftptool::UploadOneFile(c, local() / "nope.bin", "/nope.bin", "nope.bin", 5, 1);
    // A source that cannot be opened is Failed, not Refused, because the server never gave an
    // answer. The list holds just this one message, so the successful upload before it showed
    // none.
    EXPECT_EQ(missing.status, TransferStatus::Failed);
    EXPECT_EQ(ui.messageIds(), std::vector<int>{ftptool::kCannotOpenFileString});
    EXPECT_FALSE(fs::exists(root() / "nope.bin"));
}

TEST_F(TransferOperations, ARefusedUploadLeavesTheServersFileAsItWas) {
    // The CR LF at the end is compared too, so even a rewrite in text mode would be noticed.
    const std::string theirs = "the server's own file, never to be lost\r\n";
    testsupport::writeFileBytes(local() / "keep.txt", "ours, never stored");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* reply;
    };
    const Case cases[] = {
        // A user who may list, read and delete, but not store.
        {"no right to store", {"--perm", "elrd"}, "550 Not enough privileges."},
        {"553", {"--refuse-stor", "keep"}, "553 Could not create file."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeRemote("log/keep.txt", theirs);
        startServer(k.options);
        connect();
        beginRun();
        state.clearRun();
        // The user agrees to the overwrite before the server refuses the store, so the consent
        // alone must not cost the server its file.
        ui.expectQuestion(ftptool::kUploadOverwriteString, true);
        auto c = context();
        // 18 is the length of "ours, never stored".
        const auto o = ftptool::UploadOneFile(c, local() / "keep.txt", "/log/keep.txt", "keep.txt", 0, 18);
        EXPECT_EQ(o.status, TransferStatus::Refused);
        EXPECT_EQ(testsupport::readFileBytes(root() / "log" / "keep.txt"), theirs);
        // The first case grants the right to delete, so a client that cleared the target before
        // storing would succeed in the delete and then fail in the store. No DELE may be sent at
        // all.
        EXPECT_EQ(server->commandText().find("DELE"), std::string::npos);
        ASSERT_EQ(ui.messages().size(), 1u);
        // The whole text is compared: the tool's line, a line break, then the server's reply with
        // its code.
        EXPECT_EQ(ui.messages()[0].text, std::string("上传文件keep.txt失败！！！\n") + k.reply);
        EXPECT_TRUE(state.connected);
        EXPECT_TRUE(state.tally().leftOnServer.empty());
        // The second round needs a fresh server with other options, so the session, the server and
        // the recorded events are all cleared here.
        session.DisconnectSite();
        server.reset();
        ui.clear();
    }
}

TEST_F(TransferOperations, AFolderDownloadTakesFilesFirstThenSubFoldersDepthFirst) {
    writeRemote("evt/b.dat", "b");
    writeRemote("evt/a.dat", "a");
    writeRemote("evt/s1/x.dat", "x");
    writeRemote("evt/s1/deep/y.dat", "y");
    writeRemote("evt/s2/z.dat", "z");
    writeRemote("evt/empty.dat", "");
    startServer();
    connect();
    beginRun();
    ftptool::TransferJob job;
    job.convert.convertEvt = 1;
    // The job must be set before context() is called, because context() reads the conversion
    // options from it.
    state.setJob(job);
    auto c = context();
    EXPECT_EQ(ftptool::DownloadFolder(c, "/evt", local() / "evt"), TransferStatus::Done);

    EXPECT_EQ(testsupport::readFileBytes(local() / "evt" / "a.dat"), "a");
    EXPECT_EQ(testsupport::readFileBytes(local() / "evt" / "s1" / "deep" / "y.dat"), "y");
    EXPECT_EQ(testsupport::readFileBytes(local() / "evt" / "s2" / "z.dat"), "z");
    EXPECT_FALSE(fs::exists(local() / "evt" / "empty.dat"));
    EXPECT_TRUE(state.results().empty());  // files inside a folder are never recorded

    // The order of the server's requests: the folder's files (listing order), then each
    // sub-folder in listing order, depth first.
    std::vector<std::string> order;
    // Only requests that begin with LIST or RETR are kept, so login and data connection commands
    // do not disturb the comparison.
    for (const std::string& line : server->commands())
        if (line.rfind("LIST ", 0) == 0 || line.rfind("RETR ", 0) == 0) order.push_back(line);
    // b.dat was written before a.dat, yet a.dat is fetched first: the listing decides the order.
    // empty.dat is requested like the others although it leaves no local file.
    EXPECT_EQ(order, (std::vector<std::string>{"LIST /evt", "RETR /evt/a.dat", "RETR /evt/b.dat",
                                               "RETR /evt/empty.dat", "LIST /evt/s1", "RETR /evt/s1/x.dat",
                                               "LIST /evt/s1/deep", "RETR /evt/s1/deep/y.dat", "LIST /evt/s2",
                                               "RETR /evt/s2/z.dat"}));
    // Each complete file was converted, once, when it was whole; the empty one was not.
    ASSERT_EQ(converter.calls.size(), 5u);
    EXPECT_EQ(converter.calls[0].remotePath, "/evt/a.dat");
    EXPECT_EQ(converter.calls[0].bytes, "a");
    EXPECT_EQ(converter.calls[4].name, "z.dat");

    // Downloading again asks for each folder that is there already; No leaves it alone.
    ui.expectQuestion(ftptool::kDownloadOverwriteString, false);
    // Only one answer is scripted, so a No for the top folder must end the walk; a further
    // question about s1 would be unexpected and fail the test.
    EXPECT_EQ(ftptool::DownloadFolder(c, "/evt", local() / "evt"), TransferStatus::Declined);
}

TEST_F(TransferOperations, AFolderDownloadRefusesHostileNamesAndNeverFollowsLinks) {
    // A real symbolic link loop on the server, and crafted names in a canned listing.
    writeRemote("tree/f.dat", "f");
    // The target is relative to the folder holding the link, so tree/loop leads back to tree
    // itself. Following it would nest the same files again and again.
    fs::create_directory_symlink("../tree", root() / "tree" / "loop");
    const fs::path listings = temp_.path() / "listings.json";
    // The raw string keeps its backslashes for the JSON parser, which turns the doubled one into a
    // single one, so the name is a\b.dat, and \r\n into real line ends.
    testsupport::writeFileBytes(listings, R"({
        "/hostile": "-rw-r--r-- 1 a b 1 Jun 01 08:00 ../escape.dat\r\n-rw-r--r-- 1 a b 1 Jun 01 08:00 a\\b.dat\r\ndrwxr-xr-x 2 a b 0 Jun 01 08:00 ..\r\ndrwxr-xr-x 2 a b 0 Jun 01 08:00 sub/..\r\n-rw-r--r-- 1 a b 1 Jun 01 08:00 ok.dat\r\n"
    })");
    // Only the listing is canned. The RETR for ok.dat is served from the root folder and needs a
    // real file.
    writeRemote("hostile/ok.dat", "k");
    startServer({"--listings", listings.string()});
    connect();
    beginRun();
    auto c = context();

    EXPECT_EQ(ftptool::DownloadFolder(c, "/tree", local() / "tree"), TransferStatus::Done);
    EXPECT_EQ(names(local() / "tree"), std::vector<std::string>{"f.dat"});

    EXPECT_EQ(ftptool::DownloadFolder(c, "/hostile", local() / "hostile"), TransferStatus::Done);
    EXPECT_EQ(names(local() / "hostile"), std::vector<std::string>{"ok.dat"});
    // Joined to local()/hostile, "../escape.dat" would land in local(), where this exact list
    // would show it. The next check covers the folder above.
    EXPECT_EQ(names(local()), (std::vector<std::string>{"hostile", "tree"}));
    EXPECT_FALSE(fs::exists(temp_.path() / "escape.dat"));
    // Each unusable name is skipped with a line in the message pane; the run goes on.
    EXPECT_TRUE(ui.messageIds().empty());
    EXPECT_EQ(ui.logs(), (std::vector<std::string>{"文件名../escape.dat不能用作本地文件名，已跳过！！！",
                                                   "文件名a\\b.dat不能用作本地文件名，已跳过！！！",
                                                   "文件名sub/..不能用作本地文件名，已跳过！！！"}));
    // The hostile folder lists five entries: three are skipped with a line, ok.dat is fetched, and
    // the bare ".." is passed over without a word. The link in the first folder is not counted as
    // skipped either.
    EXPECT_EQ(state.tally().skipped, 3);
    // The tally runs on over both folder downloads: f.dat from the first and ok.dat from the
    // second.
    EXPECT_EQ(state.tally().done, 2);
    EXPECT_EQ(server->commandText().find("escape"), std::string::npos);

    // A local folder that is a link is not written through.
    fs::create_directory(temp_.path() / "elsewhere");
    fs::create_directory_symlink(temp_.path() / "elsewhere", local() / "linked");
    ui.clear();
    // No question is scripted, so the link must be turned down without asking whether to
    // overwrite, and nothing may appear in the folder it leads to.
    EXPECT_EQ(ftptool::DownloadFolder(c, "/tree", local() / "linked"), TransferStatus::Failed);
    EXPECT_EQ(ui.messageIds(), std::vector<int>{ftptool::kCannotCreateFolderString});
    EXPECT_TRUE(names(temp_.path() / "elsewhere").empty());
}

TEST_F(TransferOperations, AFolderThatNeverEndsStopsAtTheDepthLimit) {
    // Every folder below /deep holds a file and a folder "sub" again, as a server that lists a
    // link loop as folders would.
    const fs::path listings = temp_.path() / "listings.json";
    testsupport::writeFileBytes(listings, R"({
        "/deep/**": "drwxr-xr-x 2 a b 0 Jun 01 08:00 sub\r\n-rw-r--r-- 1 a b 1 Jun 01 08:00 f.dat\r\n"
    })");
    // The real folder stays empty; each sub and f.dat below it exists only in the canned listing.
    fs::create_directory(root() / "deep");
    startServer({"--listings", listings.string()});
    connect();
    beginRun();
    auto c = context();
    // Neither the refused files nor the depth limit changes the result of the walk, which is still
    // Done.
    EXPECT_EQ(ftptool::DownloadFolder(c, "/deep", local() / "deep"), TransferStatus::Done);

    int depth = 0;
    fs::path p = local() / "deep";
    // Each nested sub is one level entered, and /deep itself is not counted. A limit of 3, for
    // example, would leave deep/sub/sub/sub.
    while (fs::is_directory(p / "sub")) {
        p /= "sub";
        ++depth;
    }
    EXPECT_EQ(depth, ftptool::kMaxFolderDepth);
    // f.dat does not exist on the server: each level reports its refusal, and the last level
    // says why the walk ended.
    const auto ids = ui.messageIds();
    ASSERT_FALSE(ids.empty());
    // Files come before sub-folders, so at the deepest level the refusal of f.dat is reported
    // first and the limit after it. The levels above have no files left to report on the way back.
    EXPECT_EQ(ids.back(), ftptool::kTooDeepString);
}

TEST_F(TransferOperations, NothingRunsOnceTheRunIsStopped) {
    writeRemote("f.dat", "f");
    startServer();
    connect();
    // The phase is set directly in place of beginRun(), as if the run had been cancelled before
    // this file's turn.
    state.phase = ftptool::RunPhase::Cancelled;
    auto c = context();
    const auto o = ftptool::DownloadOneFile(c, "/f.dat", local() / "f.dat", "f.dat", 0, 1, false);
    EXPECT_EQ(o.status, TransferStatus::Cancelled);
    EXPECT_TRUE(names(local()).empty());
    // The status alone would not show that the server was left alone, so its command log must hold
    // no RETR.
    EXPECT_EQ(server->commandText().find("RETR"), std::string::npos);
}

}  // namespace

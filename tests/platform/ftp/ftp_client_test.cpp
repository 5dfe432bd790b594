// The FTP client against a real server (pyftpdlib on loopback), faults included.
#include "platform/ftp/ftp_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "support/file_bytes.h"
#include "support/ftp_test_server.h"
#include "support/loopback.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;
using ftp::FtpClient;
using ftp::FtpOutcome;
using testsupport::FtpTestServer;

// The same seed gives the same bytes on every run, so a failure can be repeated. The mask lets all
// 256 values occur, zeros and line ends included, which a transfer in text mode could alter.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

ftp::FtpLogin loginFor(int port, const char* password = testsupport::kFtpPassword) {
    return {"127.0.0.1", port, std::string(testsupport::kFtpUser), std::string(password)};
}

// Matches at the start of a line only, so a prefix also counts longer commands: "LIST /" finds
// "LIST /evt" too. The server's own notes, which begin with "--", are counted the same way.
long countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Tests first fill the root folder, then call startServer, then connect, which needs the server's
// port. The members are destroyed in reverse order, so the client goes before the server, and the
// server before the folder it serves.
class FtpClientTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory(root()); }
    fs::path root() const { return temp_.path() / "root"; }
    void startServer(std::vector<std::string> options = {}) {
        server_ = std::make_unique<FtpTestServer>(root(), std::move(options));
    }
    void connect() {
        const ftp::FtpResult r = client_.connect(loginFor(server_->port()));
        // A failed assertion in a helper returns from the helper only; the test is marked as
        // failed but goes on after the call.
        ASSERT_TRUE(r.done()) << r.text;
    }
    std::string download(const std::string& path, ftp::FtpResult& result) {
        std::string bytes;
        // The blocks are copied into the string as they arrive, and returning true asks for more.
        // What came before a failure is returned as well, so a caller has to look at `result` to
        // know whether it is whole.
        result = client_.get(path, [&](std::string_view block) {
            bytes.append(block);
            return true;
        });
        return bytes;
    }

    testsupport::TempFolder temp_;
    std::unique_ptr<FtpTestServer> server_;
    FtpClient client_;
};

TEST_F(FtpClientTest, LogsInNowAndKeepsThePasswordOutOfEveryText) {
    startServer();
    ftp::FtpResult r = client_.connect(loginFor(server_->port()));
    EXPECT_TRUE(r.done()) << r.text;
    EXPECT_TRUE(client_.isOpen());
    // The login happened during the call, not at the first transfer.
    EXPECT_EQ(countOf(server_->commands(), "USER user"), 1);

    r = client_.connect(loginFor(server_->port(), "wrong-password"));
    EXPECT_EQ(r.outcome, FtpOutcome::Refused);
    EXPECT_EQ(r.code, 530);
    // The earlier login was still open when this call began. A refused login does not fall back to
    // it; the client ends up closed.
    EXPECT_FALSE(client_.isOpen());
    EXPECT_EQ(r.text.find("wrong-password"), std::string::npos);
    EXPECT_EQ(server_->commandText().find("wrong-password"), std::string::npos);

    r = client_.connect(loginFor(testsupport::freePort()));
    // No server replied here, which is Failed; Refused is kept for a server that said no or for
    // input the client itself turns down.
    EXPECT_EQ(r.outcome, FtpOutcome::Failed);
    EXPECT_FALSE(r.text.empty());
    EXPECT_EQ(r.text.find(testsupport::kFtpPassword), std::string::npos);
    EXPECT_FALSE(client_.isOpen());

    // A host that would change the URL, or a user with a line break, is refused before anything
    // is sent.
    for (const ftp::FtpLogin& bad : {ftp::FtpLogin{"127.0.0.1/evil", server_->port(), {}, {}},
                                     ftp::FtpLogin{"x@127.0.0.1", server_->port(), {}, {}},
                                     ftp::FtpLogin{"127.0.0.1", server_->port(), "user\r\nDELE x", {}}}) {
        r = client_.connect(bad);
        EXPECT_EQ(r.outcome, FtpOutcome::Refused) << bad.host;
        // Code 0 marks a refusal made by the client, as opposed to a reply from the server such as
        // 530.
        EXPECT_EQ(r.code, 0);
    }
    // Sent as it stands, the user name above would end the USER line and begin a DELE command of
    // its own.
    EXPECT_EQ(countOf(server_->commands(), "DELE"), 0);
}

TEST_F(FtpClientTest, ListsAFolderWithSizesTimesAndFolderMarks) {
    fs::create_directory(root() / "evt");
    testsupport::writeFileBytes(root() / "evt" / "a.dat", std::string(1234, 'a'));
    testsupport::writeFileBytes(root() / "evt" / "with space.dat", "xy");
    fs::create_directory(root() / "evt" / "sub");
    startServer();
    connect();

    ftp::FtpEntryList listed;
    const ftp::FtpResult r = client_.list("/evt", listed);
    ASSERT_TRUE(r.done()) << r.text;
    std::vector<ftp::FtpEntryView> entries(listed.begin(), listed.end());
    ASSERT_EQ(entries.size(), 3u);
    // Sorted because the order in which a server lists its files is not part of what is tested.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(entries[0].name, "a.dat");
    EXPECT_EQ(entries[0].size, 1234u);
    EXPECT_FALSE(entries[0].folder);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[2].name, "with space.dat");
    EXPECT_EQ(entries[2].size, 2u);

    struct stat st {};
    ASSERT_EQ(::stat((root() / "evt" / "a.dat").c_str(), &st), 0);
    ASSERT_TRUE(entries[0].modified.has_value());
    // A Unix-style listing gives the time to the minute, so a file written at 08:00:59 may come
    // back as 08:00:00, 59 seconds off.
    EXPECT_LE(std::abs(*entries[0].modified - static_cast<std::int64_t>(st.st_mtime)), 60);
}

TEST_F(FtpClientTest, ATrailingStarListsTheFolderItselfAndNoGlobIsSent) {
    fs::create_directory(root() / "evt");
    testsupport::writeFileBytes(root() / "evt" / "a.dat", "1");
    testsupport::writeFileBytes(root() / "evt" / "b.txt", "2");
    testsupport::writeFileBytes(root() / "top.dat", "3");
    startServer();
    connect();

    ftp::FtpEntryList entries;
    ASSERT_TRUE(client_.list("/evt/*", entries).done());
    EXPECT_EQ(entries.size(), 2u);
    ASSERT_TRUE(client_.list("/*", entries).done());
    EXPECT_EQ(entries.size(), 2u);  // evt and top.dat
    // The pattern is applied by the client: the whole folder is asked for and "b.txt" is dropped
    // from the answer.
    ASSERT_TRUE(client_.list("/evt/*.dat", entries).done());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.dat");

    const auto commands = server_->commands();
    EXPECT_EQ(countOf(commands, "LIST /evt"), 2);
    // Three, because the prefix matches the two listings of /evt as well as the one of the root.
    EXPECT_EQ(countOf(commands, "LIST /"), 3);
    for (const std::string& c : commands) {
        if (c.rfind("PASS", 0) != 0) {
            EXPECT_EQ(c.find('*'), std::string::npos) << c;
        }
    }
}

TEST_F(FtpClientTest, ErrorRepliesAreRefusalsAndTheSessionGoesOn) {
    fs::create_directory(root() / "evt");
    testsupport::writeFileBytes(root() / "evt" / "keep.dat", "keep");
    testsupport::writeFileBytes(root() / "evt" / "gone.dat", "gone");
    startServer({"--refuse-dele", "keep"});
    connect();

    ftp::FtpEntryList entries;
    ftp::FtpResult r = client_.list("/missing", entries);
    EXPECT_EQ(r.outcome, FtpOutcome::Refused);
    EXPECT_EQ(r.code, 550);
    EXPECT_FALSE(r.text.empty());

    r = client_.get("/evt/missing.dat", [](std::string_view) { return true; });
    EXPECT_EQ(r.outcome, FtpOutcome::Refused);
    EXPECT_EQ(r.code, 550);

    // The source writes into the buffer it is given and returns how many bytes it wrote. It would
    // never end by itself; the missing folder has to stop this upload.
    r = client_.put("/missing/x.dat", 1, [](char* b, std::size_t) {
        b[0] = 'x';
        return std::ptrdiff_t{1};
    });
    EXPECT_EQ(r.outcome, FtpOutcome::Refused);
    // Only the class of the reply is checked: 5xx is a permanent refusal, whichever code the
    // server picks for a missing folder.
    EXPECT_GE(r.code, 500);

    r = client_.remove("/evt/keep.dat");
    EXPECT_EQ(r.outcome, FtpOutcome::Refused);
    EXPECT_EQ(r.code, 550);
    EXPECT_TRUE(fs::exists(root() / "evt" / "keep.dat"));

    r = client_.remove("/evt/gone.dat");
    EXPECT_TRUE(r.done()) << r.text;
    EXPECT_FALSE(fs::exists(root() / "evt" / "gone.dat"));

    ASSERT_TRUE(client_.list("/evt", entries).done());
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(client_.isOpen());
    // All of it on the one control connection.
    EXPECT_EQ(countOf(server_->commands(), "USER "), 1);

    // A path that would break the command line never reaches the server.
    r = client_.remove("/evt/keep.dat\r\nDELE /evt/keep.dat");
    EXPECT_EQ(r.outcome, FtpOutcome::Refused);
    // As with a bad login, 0 shows that no server reply was involved; the path was turned down
    // because of its line break.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::exists(root() / "evt" / "keep.dat"));
}

TEST_F(FtpClientTest, DownloadsAndUploadsAreByteExact) {
    // The odd 7 bytes keep the size, 307207, from being a multiple of a usual block size, so the
    // last block is a partial one.
    const std::string big = randomBytes(300 * 1024 + 7, 1);
    testsupport::writeFileBytes(root() / "big.bin", big);
    testsupport::writeFileBytes(root() / "empty.bin", "");
    testsupport::writeFileBytes(root() / "crlf.txt", "a\r\nb\n\r\n");
    startServer();
    connect();

    ftp::FtpResult r;
    EXPECT_EQ(download("/big.bin", r), big);
    EXPECT_TRUE(r.done()) << r.text;
    EXPECT_EQ(r.bytes, big.size());
    EXPECT_EQ(download("/empty.bin", r), "");
    EXPECT_TRUE(r.done()) << r.text;
    EXPECT_EQ(download("/crlf.txt", r), "a\r\nb\n\r\n");  // binary: line ends untouched

    const std::string up = randomBytes(200 * 1024 + 3, 2);
    std::size_t offset = 0;
    // Hands out the next piece, at most `capacity` bytes. Once `offset` reaches the size, `n`
    // becomes 0, which tells the client that the source has ended.
    r = client_.put("/up load.bin", up.size(), [&](char* buffer, std::size_t capacity) {
        const std::size_t n = std::min(capacity, up.size() - offset);
        std::copy_n(up.data() + offset, n, buffer);
        offset += n;
        return static_cast<std::ptrdiff_t>(n);
    });
    EXPECT_TRUE(r.done()) << r.text;
    EXPECT_EQ(r.bytes, up.size());
    EXPECT_EQ(testsupport::readFileBytes(root() / "up load.bin"), up);

    const auto commands = server_->commands();
    EXPECT_GE(countOf(commands, "TYPE I"), 1);
    EXPECT_EQ(countOf(commands, "STOR /up load.bin"), 1);
}

TEST_F(FtpClientTest, AnUploadThatEndsShortIsNotDone) {
    startServer();
    connect();
    // The source promises 1000 bytes and ends after 10.
    int calls = 0;
    // Ending with 0 is not an error of the source, so the client has to compare the 10 bytes sent
    // with the 1000 announced to see that the upload is incomplete.
    const ftp::FtpResult r = client_.put("/short.bin", 1000, [&](char* buffer, std::size_t) {
        if (calls++ > 0) return std::ptrdiff_t{0};
        std::fill_n(buffer, 10, 'x');
        return std::ptrdiff_t{10};
    });
    EXPECT_EQ(r.outcome, FtpOutcome::Failed);
}

// Feeds `bytes` to a put, a block at a time; stops the call (-1) once `stopAfter` were handed.
struct UploadSource {
    std::string bytes;
    std::size_t stopAfter = std::string::npos;
    std::size_t offset = 0;
    std::ptrdiff_t operator()(char* buffer, std::size_t capacity) {
        // Tested before a block is copied, not within it, so the limit can be overshot: with
        // `stopAfter` 1 the first call still hands over a full block and the second returns -1.
        // The default is never reached.
        if (offset >= stopAfter) return -1;
        const std::size_t n = std::min(capacity, bytes.size() - offset);
        std::copy_n(bytes.data() + offset, n, buffer);
        offset += n;
        return static_cast<std::ptrdiff_t>(n);
    }
};

TEST_F(FtpClientTest, APutSaysWhetherTheServerAcceptedItsStor) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::size_t stopAfter;
        FtpOutcome outcome;
        int code;
        // Whether the server took the STOR command, whatever became of the data afterwards. It
        // separates an upload that never began from one that may have left a partial file.
        bool accepted;
    };
    // The permission letters of the second row lack "w", which pyftpdlib requires for STOR. In the
    // last row the first block is handed over before the source stops, so the command had been
    // accepted by then. The code is 0 where no error reply came.
    const Case cases[] = {
        {"refused with 553", {"--refuse-stor", "up"}, std::string::npos, FtpOutcome::Refused, 553, false},
        {"no right to store", {"--perm", "elrd"}, std::string::npos, FtpOutcome::Refused, 550, false},
        {"done", {}, std::string::npos, FtpOutcome::Done, 0, true},
        {"stopped by the caller", {}, 1, FtpOutcome::Cancelled, 0, true},
    };
    const std::string bytes = randomBytes(200000, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startServer(c.options);
        connect();
        UploadSource source{bytes, c.stopAfter};
        // Passed by reference so that the client works on this very object; a copied source would
        // carry an `offset` of its own.
        const ftp::FtpResult r = client_.put("/up.bin", bytes.size(), std::ref(source));
        EXPECT_EQ(r.outcome, c.outcome) << r.text;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.transferAccepted, c.accepted);
        client_.disconnect();
        server_.reset();
        // Removes what an accepted upload left, so the next case starts from an empty root. For
        // the refused cases there is no file, which fs::remove does not treat as an error.
        fs::remove(root() / "up.bin");
    }
}

TEST_F(FtpClientTest, AnUploadCutOffByTheServerFailsAndReconnectLogsInAgain) {
    EXPECT_EQ(client_.reconnect().outcome, FtpOutcome::Failed);  // never connected

    // 16 MiB is far more than the 1000000 bytes after which the server drops the connection, so
    // the upload cannot be complete when that happens.
    const std::string bytes = randomBytes(16 << 20, 8);
    startServer({"--drop-stor", "1000000"});
    connect();
    UploadSource source{bytes};
    const ftp::FtpResult r = client_.put("/cut.bin", bytes.size(), std::ref(source));
    EXPECT_EQ(r.outcome, FtpOutcome::Failed) << r.text;
    // Accepted and yet failed: the caller learns that a partial file may be lying on the server,
    // as it does here.
    EXPECT_TRUE(r.transferAccepted);
    // The server writes its log on its own time, so the entry is waited for rather than expected
    // at once.
    ASSERT_TRUE(testsupport::waitFor([&] { return countOf(server_->commands(), "-- dropped") == 1; }));
    EXPECT_LT(fs::file_size(root() / "cut.bin"), bytes.size());

    // The loss shows at the latest in the next call; only `reconnect` logs in again.
    ftp::FtpEntryList entries;
    // The client may or may not have noticed the loss during the upload. Both are allowed, but
    // after one more call it must know.
    if (client_.isOpen()) {
        EXPECT_EQ(client_.list("/", entries).outcome, FtpOutcome::Failed);
    }
    EXPECT_FALSE(client_.isOpen());
    // Still one login: the failing call did not quietly open a new session.
    EXPECT_EQ(countOf(server_->commands(), "USER "), 1);
    const ftp::FtpResult again = client_.reconnect();
    EXPECT_TRUE(again.done()) << again.text;
    EXPECT_TRUE(client_.isOpen());
    EXPECT_EQ(countOf(server_->commands(), "USER "), 2);
    EXPECT_TRUE(client_.remove("/cut.bin").done());
    EXPECT_FALSE(fs::exists(root() / "cut.bin"));
    EXPECT_TRUE(client_.reconnect().done());  // open: nothing to do
    EXPECT_EQ(countOf(server_->commands(), "USER "), 2);

    client_.disconnect();
    // An explicit disconnect also ends the right to reconnect; the client behaves as if it had
    // never been connected, and a new `connect` is needed.
    EXPECT_EQ(client_.reconnect().outcome, FtpOutcome::Failed);
}

TEST_F(FtpClientTest, ADataConnectionCutMidFileFailsTheDownload) {
    testsupport::writeFileBytes(root() / "f.bin", randomBytes(100000, 3));
    // 226 reports a complete transfer although the data was cut, 426 reports the abort. The first
    // shows that the reply alone must not decide whether a download is whole.
    for (const char* mode : {"226", "426"}) {
        SCOPED_TRACE(mode);
        startServer({"--cut-retr", mode});
        connect();
        ftp::FtpResult r;
        const std::string got = download("/f.bin", r);
        EXPECT_EQ(r.outcome, FtpOutcome::Failed);
        EXPECT_LT(got.size(), 100000u);
        EXPECT_FALSE(r.text.empty());
        // The server is still there: the session goes on (on a new login if libcurl dropped
        // the control connection after the short transfer).
        EXPECT_TRUE(client_.isOpen());
        ftp::FtpEntryList entries;
        EXPECT_TRUE(client_.list("/", entries).done());
        client_.disconnect();
        server_.reset();
    }
}

TEST_F(FtpClientTest, ACancelledDownloadStopsAndTheNextCallLogsInAgain) {
    testsupport::writeFileBytes(root() / "slow.bin", randomBytes(1 << 20, 4));
    testsupport::writeFileBytes(root() / "other.txt", "other");
    // At 65536 bytes a second the 1 MiB file would take about 16 seconds, so the cancel falls well
    // inside the transfer.
    startServer({"--rate", "65536"});
    connect();

    std::size_t received = 0;
    const ftp::FtpResult r = client_.get("/slow.bin", [&](std::string_view block) {
        received += block.size();
        // The block that crosses 10000 is still counted, and returning false then stops the
        // transfer. This is why `received` is only compared with the full size.
        return received < 10000;
    });
    EXPECT_EQ(r.outcome, FtpOutcome::Cancelled);
    EXPECT_LT(received, std::size_t{1} << 20);
    // A cancel was the caller's own wish, so the client stays open and renews the login by itself,
    // unlike after a connection lost without the caller's doing.
    EXPECT_TRUE(client_.isOpen());

    ftp::FtpResult next;
    EXPECT_EQ(download("/other.txt", next), "other");
    EXPECT_TRUE(next.done()) << next.text;
    ftp::FtpEntryList entries;
    EXPECT_TRUE(client_.list("/", entries).done());
    EXPECT_EQ(entries.size(), 2u);
    // The cancel dropped the control connection; the client logged in once more, itself.
    EXPECT_EQ(countOf(server_->commands(), "USER "), 2);
}

TEST_F(FtpClientTest, ALostControlConnectionFailsTheCallInsteadOfLoggingInUnseen) {
    testsupport::writeFileBytes(root() / "a.txt", "a");
    // The server drops the control connection shortly after the login.
    startServer({"--close-after", "PWD"});
    connect();
    // Waits until the server has really closed, so that the listing below meets a dead connection
    // and not one about to die.
    ASSERT_TRUE(testsupport::waitFor([&] { return countOf(server_->commands(), "-- closed") == 1; }));

    ftp::FtpEntryList entries;
    const ftp::FtpResult r = client_.list("/", entries);
    EXPECT_EQ(r.outcome, FtpOutcome::Failed);
    EXPECT_NE(r.text.find("lost"), std::string::npos) << r.text;
    EXPECT_FALSE(client_.isOpen());
    // The count of one proves that the failure was reported instead of being hidden behind a
    // second login.
    EXPECT_EQ(countOf(server_->commands(), "USER "), 1);

    // Every later call fails the same way until the caller connects again.
    EXPECT_EQ(client_.remove("/a.txt").outcome, FtpOutcome::Failed);
    connect();
    EXPECT_TRUE(client_.list("/", entries).done());
}

TEST_F(FtpClientTest, AServerThatGoesAwayFailsTheCall) {
    testsupport::writeFileBytes(root() / "a.txt", "a");
    startServer();
    connect();
    // Nothing is left to answer or to log in to, so the next call must fail and close the client.
    server_->kill();
    ftp::FtpEntryList entries;
    EXPECT_EQ(client_.list("/", entries).outcome, FtpOutcome::Failed);
    EXPECT_FALSE(client_.isOpen());
}

TEST_F(FtpClientTest, DataConnectionsGoToTheControlPeerWhateverPasvSays) {
    testsupport::writeFileBytes(root() / "a.txt", "abc");
    // No EPSV, so the client must use PASV, whose reply names an address of the documentation
    // range that nobody answers on.
    startServer({"--no-epsv", "--masquerade", "192.0.2.1"});
    connect();
    ftp::FtpResult r;
    // The file can arrive only if the client takes the port from the reply and keeps the host of
    // its control connection.
    EXPECT_EQ(download("/a.txt", r), "abc");
    EXPECT_TRUE(r.done()) << r.text;
    // Shows that the PASV path was really taken; over EPSV, whose reply names no address, the test
    // would prove nothing.
    EXPECT_GE(countOf(server_->commands(), "PASV"), 1);
}

TEST_F(FtpClientTest, CraftedListingLinesOfBothLayouts) {
    // Kept beside the root, not in it, so the file is not among those the server offers.
    const fs::path listings = temp_.path() / "listings.json";
    testsupport::writeFileBytes(listings, R"({
        "/unix": "total 4\r\n-rw-r--r--   1 root root 10 Jun 01 08:00 a b.dat\r\nlrwxrwxrwx   1 root root 2 Jun 01 08:00 up -> ..\r\n-rw-r--r--   1 root root 3 Jun 01 08:00 ../evil\r\ndrwxr-xr-x   2 root root 4096 Jun 01 08:00 sub\r\n",
        "/dos": "03-07-21  09:05AM       <DIR>          evt\r\n03-07-21  12:15PM                 1234 a b.dat\r\n"
    })");
    fs::create_directory(root() / "unix");
    fs::create_directory(root() / "dos");
    startServer({"--listings", listings.string()});
    connect();

    ftp::FtpEntryList entries;
    ASSERT_TRUE(client_.list("/unix", entries).done());
    // Five lines give four entries: the "total" line describes no file.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "a b.dat");
    EXPECT_EQ(entries[0].size, 10u);
    // The name stops before the arrow, and the link is not taken for a folder although it points
    // to one.
    EXPECT_EQ(entries[1].name, "up");
    EXPECT_TRUE(entries[1].link);
    EXPECT_FALSE(entries[1].folder);
    // The name is passed on just as the server sent it, so code that builds a local path from it
    // has to check it first.
    EXPECT_EQ(entries[2].name, "../evil");
    EXPECT_TRUE(entries[3].folder);

    ASSERT_TRUE(client_.list("/dos", entries).done());
    ASSERT_EQ(entries.size(), 2u);
    // The DOS layout marks a folder with <DIR> where a file has its size; names with spaces must
    // survive here too.
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[0].name, "evt");
    EXPECT_EQ(entries[1].name, "a b.dat");
    EXPECT_EQ(entries[1].size, 1234u);
}

// A clock that moves one second each time it is read, and remembers its first and last reading.
struct TickingClock {
    std::chrono::steady_clock::time_point now{};
    std::chrono::steady_clock::time_point first{};
    int readings = 0;
    // Moves the time before returning it, so the first reading is 1 second, not 0. The field `now`
    // gives the latest reading without moving the clock.
    std::chrono::steady_clock::time_point read() {
        now += std::chrono::seconds(1);
        if (readings++ == 0) first = now;
        return now;
    }
};

TEST_F(FtpClientTest, ConnectingGivesUpAfterThirtySeconds) {
    testsupport::SilentPort silent;
    ASSERT_TRUE(silent.full);
    TickingClock clock;
    // Time passes by readings, not by waiting, so the thirty seconds need not be sat through. The
    // clock has to be set before the call that is timed.
    client_.setClock([&] { return clock.read(); });
    const ftp::FtpResult r = client_.connect({"127.0.0.1", silent.port, {}, {}});
    EXPECT_EQ(r.outcome, FtpOutcome::Failed);
    EXPECT_NE(r.text.find("timed out"), std::string::npos) << r.text;
    // Exactly 30: with the first reading at 1 second, the client gives up at 31, on its 31st
    // reading, and reads the clock no more after that.
    EXPECT_EQ(clock.now - clock.first, std::chrono::seconds(30));
    EXPECT_FALSE(client_.isOpen());
}

TEST_F(FtpClientTest, ATransferThatStallsForSixtySecondsFails) {
    testsupport::writeFileBytes(root() / "slow.bin", std::string(1 << 20, 's'));
    // One byte a second: after its first burst the server sends nothing for a long time.
    startServer({"--rate", "1"});
    TickingClock clock;
    client_.setClock([&] { return clock.read(); });
    connect();
    std::chrono::steady_clock::time_point lastBlock{};
    std::size_t received = 0;
    const ftp::FtpResult r = client_.get("/slow.bin", [&](std::string_view block) {
        received += block.size();
        // Takes the field instead of calling `read`, which would itself add a second to the time
        // being measured.
        lastBlock = clock.now;
        return true;
    });
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, std::size_t{1} << 20);
    EXPECT_EQ(r.outcome, FtpOutcome::Failed);
    EXPECT_GE(clock.now - lastBlock, std::chrono::seconds(60));
    // One second of play, since a block is stamped with the last reading before it, which may lie
    // one tick before the moment the client counts from.
    EXPECT_LE(clock.now - lastBlock, std::chrono::seconds(61));
    // A stall closes the session, whereas a cancel by the caller leaves the client open.
    EXPECT_FALSE(client_.isOpen());
}

// No server is started here; the calls must fail by themselves, without crashing or waiting for a
// connection.
TEST_F(FtpClientTest, CallsWithoutAConnectionFail) {
    ftp::FtpEntryList entries;
    EXPECT_EQ(client_.list("/", entries).outcome, FtpOutcome::Failed);
    EXPECT_EQ(client_.get("/a", [](std::string_view) { return true; }).outcome, FtpOutcome::Failed);
    EXPECT_EQ(client_.remove("/a").outcome, FtpOutcome::Failed);
    client_.disconnect();  // nothing open: nothing happens
    EXPECT_FALSE(client_.isOpen());
}

}  // namespace

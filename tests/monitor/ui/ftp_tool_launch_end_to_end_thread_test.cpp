// The monitor's way of starting the FTP tool, end to end: the real ORVA-KL-FTP is started as the
// monitor starts it (argument vector, the password only on standard input, no other descriptor
// inherited), against a real FTP server on loopback, and logs in at once: the server sees the
// user, the password, and then the PWD that the client sends only once the login succeeded. The
// monitor always passes port 21; here the tool gets the test server's port in its place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "monitor/core/session/program_launch.h"
#include "platform/process/program_launcher.h"
#include "support/ftp_test_server.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

int countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Ends the started tool at the end of the test, whatever happened.
struct EndProgram {
    pid_t pid = -1;
    ~EndProgram() {
        if (pid > 0) ::kill(pid, SIGTERM);
    }
};

TEST(FtpToolLaunch, TheToolStartedLikeTheMonitorStartsItLogsInAtOnce) {
    testsupport::TempFolder folder;
    fs::create_directories(folder.path() / "root" / "ctn");
    testsupport::FtpTestServer server(folder.path() / "root");

    const fs::path tool = ORVA_KL_FTP_PATH;
    process::LaunchRequest request = monitor::ftpToolLaunch(tool.parent_path(), "127.0.0.1",
                                                            testsupport::kFtpUser, testsupport::kFtpPassword);
    ASSERT_EQ(request.program, tool);
    ASSERT_EQ(request.arguments.size(), 3U);
    EXPECT_EQ(request.arguments[1], "21");
    EXPECT_EQ(std::count(request.arguments.begin(), request.arguments.end(), testsupport::kFtpPassword), 0);
    request.arguments[1] = std::to_string(server.port());

    const process::LaunchResult started = process::launchProgram(request);
    ASSERT_TRUE(started) << started.errorNumber;
    EndProgram end{started.pid};

    // The login, then the PWD of a logged-in session. The limit only ends a failing test.
    EXPECT_TRUE(testsupport::waitFor([&] { return countOf(server.commands(), "PWD") > 0; },
                                     std::chrono::seconds(30)));
    const auto lines = server.commands();
    EXPECT_EQ(countOf(lines, "USER user"), 1);
    EXPECT_GE(countOf(lines, "PASS"), 1);
}

}  // namespace

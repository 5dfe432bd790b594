// The login the FTP tool takes from its command line and the password line on its standard input.
#include "ftp-tool/engine/command_line_login.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using ftptool::CommandLineLogin;
using ftptool::parseCommandLineLogin;
using ftptool::readPasswordLine;

// The arguments start at the host, without a program name. One or two give a host and port with no
// password to read; three or four add the user and ask for the password on input, even if the user
// is empty. None or five give no login.
TEST(CommandLineLogin, ArgumentCountsDecideTheLogin) {
    struct Case {
        std::vector<std::string> args;
        std::optional<CommandLineLogin> expected;
    };
    // The port is taken from its leading digits, so "21abc" is 21, while text without digits and a
    // number too large both end as 0. It is 21 only if the argument is absent.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"10.0.0.5"}, CommandLineLogin{"10.0.0.5", 21, "", false}},
        {{"10.0.0.5", "2121"}, CommandLineLogin{"10.0.0.5", 2121, "", false}},
        {{"10.0.0.5", "21", "rec"}, CommandLineLogin{"10.0.0.5", 21, "rec", true}},
        {{"10.0.0.5", "21", ""}, CommandLineLogin{"10.0.0.5", 21, "", true}},  // empty user: anonymous
        {{"10.0.0.5", "21", "rec", "ignored"}, CommandLineLogin{"10.0.0.5", 21, "rec", true}},
        {{"10.0.0.5", "21", "rec", "x", "y"}, std::nullopt},
        {{"10.0.0.5", "ftp"}, CommandLineLogin{"10.0.0.5", 0, "", false}},  // no digits: port 0
        {{"10.0.0.5", "21abc"}, CommandLineLogin{"10.0.0.5", 21, "", false}},
        {{"10.0.0.5", "99999999999999999999"}, CommandLineLogin{"10.0.0.5", 0, "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::optional<CommandLineLogin> got = parseCommandLineLogin(c.args);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // Both sides are known to agree here, so an empty result means the case is done, and past
        // this line both optionals can be dereferenced.
        if (!got) continue;
        EXPECT_EQ(got->host, c.expected->host);
        EXPECT_EQ(got->port, c.expected->port);
        EXPECT_EQ(got->user, c.expected->user);
        EXPECT_EQ(got->passwordFromInput, c.expected->passwordFromInput);
    }
}

// The password as written into a pipe (then closed unless `keepOpen`).
std::string passwordThroughPipe(const std::string& written, bool keepOpen = false,
                                std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // The text is written before anyone reads, on the same thread, so it must fit into the pipe's
    // buffer or `write` would block forever.
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    EXPECT_EQ(::write(fds[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
    // Closing the write end gives the reader an end of file, which finishes a line without a
    // newline. With `keepOpen` only a newline or the time-out can end the read.
    if (!keepOpen) ::close(fds[1]);
    const std::string got = readPasswordLine(fds[0], timeout);
    ::close(fds[0]);
    if (keepOpen) ::close(fds[1]);
    return got;
}

TEST(CommandLineLogin, ThePasswordIsOneLineOfAtMost127Bytes) {
    struct Case {
        std::string written;
        std::string expected;
    };
    // The last two cases differ in validity: C3 A4 is a UTF-8 sequence and stays, whereas C3 DC is
    // not, so those bytes are read as GBK.
    const std::vector<Case> cases = {
        {"s3cret", "s3cret"},
        {"s3cret\r\nnext line", "s3cret"},
        {"s3cret\nnext", "s3cret"},
        {"\r\n", ""},
        {"", ""},
        {std::string(127, 'p'), std::string(127, 'p')},
        {std::string(128, 'p') + "\n", std::string(127, 'p')},  // the rest is not taken
        {"p\xc3\xa4ss", "p\xc3\xa4ss"},                         // UTF-8 as it stands
        {"\xc3\xdc\xc2\xeb", "密码"},                           // GBK decoded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(passwordThroughPipe(c.written), c.expected);
    }
}

TEST(CommandLineLogin, APipeLeftOpenWithoutALineEndsAfterTheTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    // The partial text is dropped on time-out, unlike "s3cret" above, which counts as a line
    // because its pipe was closed.
    EXPECT_EQ(passwordThroughPipe("half", true, std::chrono::milliseconds(300)), "");
    // The bound leaves a slow machine ample slack over 300 ms, yet stays below the helper's
    // default of 5 s, so ignoring the given time-out would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // A line that did come is taken although the pipe stays open.
    EXPECT_EQ(passwordThroughPipe("whole\n", true), "whole");
}

TEST(CommandLineLogin, OnlyAPipeOrAFileIsRead) {
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // a character device
    ASSERT_GE(devNull, 0);
    EXPECT_EQ(readPasswordLine(devNull), "");
    ::close(devNull);
    EXPECT_EQ(readPasswordLine(-1), "");

    const testsupport::TempFolder folder;
    const std::string name = (folder.path() / "password").string();
    const int file = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "fromfile\n", 9), 9);
    // The write left the offset at 9, the end of the file; without going back the read would find
    // nothing.
    ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(readPasswordLine(file), "fromfile");
    ::close(file);
}

}  // namespace

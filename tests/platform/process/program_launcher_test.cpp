// Starting a program: the probe program records what it received, so the tests see the argument
// vector item by item (blanks and empty items kept), the standard-input bytes and end of file,
// and that nothing but descriptors 0, 1 and 2 reached the child.
#include "platform/process/program_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/launch_probe_record.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

const std::filesystem::path kProbe = LAUNCH_PROBE_PATH;

TEST(ProgramLauncher, ArgumentsArriveAsSeparateItemsAndTheInputOnlyOnStandardInput) {
    testsupport::TempFolder folder;
    const auto out = folder.path() / "probe.out";
    testsupport::ScopedEnvVar env("LAUNCH_PROBE_OUT", out.c_str());

    // A byte of every kind that a shell or a line split would touch, and a GBK byte pair.
    const std::string secret = std::string("p a;$(x)\t\"'\xC4\xE3");
    const process::LaunchResult result =
        process::launchProgram({kProbe, {"127.0.0.1", "21", "user name", ""}, secret});
    ASSERT_TRUE(result) << result.errorNumber;
    EXPECT_GT(result.pid, 0);

    const auto record = testsupport::readLaunchProbe(out);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->argv, (std::vector<std::string>{kProbe.string(), "127.0.0.1", "21", "user name", ""}));
    EXPECT_EQ(record->standardInput, secret);
}

TEST(ProgramLauncher, TheChildInheritsNoDescriptorBeyondTheStandardThree) {
    testsupport::TempFolder folder;
    const auto out = folder.path() / "probe.out";
    testsupport::ScopedEnvVar env("LAUNCH_PROBE_OUT", out.c_str());
    // Descriptors without close-on-exec, as an instrument socket or a log file may be.
    const int file = ::open(out.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(socket, 0);

    for (const bool withInput : {false, true}) {
        std::filesystem::remove(out);
        const auto result = withInput ? process::launchProgram({kProbe, {}, std::string("x")})
                                      : process::launchProgram({kProbe, {}, std::nullopt});
        ASSERT_TRUE(result);
        const auto record = testsupport::readLaunchProbe(out);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->openDescriptors, (std::vector<std::string>{"0", "1", "2"})) << withInput;
    }
    ::close(file);
    ::close(socket);
}

TEST(ProgramLauncher, AProgramThatCannotRunIsReportedWithItsError) {
    testsupport::TempFolder folder;
    const auto missing = process::launchProgram({folder.path() / "no-such-program", {}, std::string("pw")});
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.errorNumber, ENOENT);

    const auto plainFile = folder.path() / "not-a-program";
    std::ofstream(plainFile) << "text";
    const auto refused = process::launchProgram({plainFile, {}, std::nullopt});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.errorNumber, EACCES);
}

TEST(ProgramLauncher, AChildThatExitsWithoutReadingItsInputDoesNotEndTheCaller) {
    // /bin/true never reads; a text larger than the pipe's buffer would block or raise SIGPIPE
    // if the write were not guarded. The call must come back and report the start.
    const std::string big(1 << 20, 'x');
    const auto result = process::launchProgram({"/bin/true", {}, big});
    EXPECT_TRUE(result);
}

TEST(ProgramLauncher, ExecutableFileCheck) {
    testsupport::TempFolder folder;
    const auto plain = folder.path() / "plain";
    std::ofstream(plain) << "x";
    EXPECT_TRUE(process::isExecutableFile(kProbe));
    EXPECT_FALSE(process::isExecutableFile(plain));
    EXPECT_FALSE(process::isExecutableFile(folder.path()));
    EXPECT_FALSE(process::isExecutableFile(folder.path() / "missing"));
}

}  // namespace

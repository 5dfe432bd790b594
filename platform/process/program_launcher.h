// Starting another program: the stand-in of the original's process creation.
//
// The program is started with an argument vector (never through a shell, so no argument can
// change what runs), the caller's environment and current folder. The child inherits only its
// standard input, output and error: every other descriptor of this process (instrument sockets,
// the listening socket, log files) is closed in the child whatever its close-on-exec flag.
// When `standardInput` is given, the child's standard input is a pipe: the text's bytes are
// written into it and the pipe is closed before `launchProgram` returns; otherwise the child
// shares this process's standard input.
//
// A text larger than a pipe's buffer (64 KiB) is written as the child reads it; the monitor's
// texts are a line at most.
//
// `launchProgram` returns once the child has replaced itself with the program (the exec
// succeeded) or has failed to: on Linux, posix_spawn reports an exec failure as its own result,
// so there is no wait on a running program and the caller's thread is held only for the start
// itself (milliseconds). The caller keeps no handle: an exited child is reaped by a small
// detached waiter, so it never stays a zombie. Any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace process {

struct LaunchRequest {
    std::filesystem::path program;             // the file to run; argv[0] is its path as given
    std::vector<std::string> arguments;        // argv[1..], each one item as it stands (may be empty)
    std::optional<std::string> standardInput;  // bytes for the child's standard input, then EOF
};

struct LaunchResult {
    bool started = false;
    int errorNumber = 0;  // errno of the failure when not started
    pid_t pid = -1;       // the child's process id when started

    explicit operator bool() const { return started; }
};

LaunchResult launchProgram(const LaunchRequest& request);

// True when `program` names an existing regular file that this user may execute.
bool isExecutableFile(const std::filesystem::path& program);

}  // namespace process

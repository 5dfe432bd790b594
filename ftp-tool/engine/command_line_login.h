// The login the FTP tool takes from its command line and standard input at start-up.
//
// The arguments after the program name (argv[1..], each item as it stands):
//   none        nothing is done
//   1           host, anonymous login (no user, no password), port 21
//   2           host, port (its leading decimal digits; 0 when there are none), empty user and
//               password (an anonymous login)
//   3 or 4      host, port as above, user (may be empty: anonymous), the password from standard
//               input; a fourth argument is not used
//   5 or more   nothing is done
// The password is never taken from the command line, where every user of the machine could read
// it. Pure functions apart from `readPasswordLine`; any thread.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ftptool {

struct CommandLineLogin {
    std::string host;
    int port = 21;
    std::string user;                // empty: anonymous
    bool passwordFromInput = false;  // read the password from standard input
};

// The login the arguments ask for, or nullopt when they ask for none.
std::optional<CommandLineLogin> parseCommandLineLogin(std::span<const std::string> arguments);

// A port text read as the original read it: its leading decimal digits, 0 when there are none.
// A number above 65535 gives 0 (no such port).
int leadingPortNumber(std::string_view text);

// The longest password the tool reads, in bytes.
inline constexpr std::size_t kMaxPasswordBytes = 127;

// The password line on descriptor `fd`, read only when it is a pipe, a socket or a regular file
// (a terminal is never waited on): the bytes up to the end of input or the first CR or LF, at
// most 127, decoded as UTF-8 when they are UTF-8, else as GBK (the system's 8-bit code page).
// Empty when there is nothing to read, or nothing came within `timeout` (a caller that leaves
// the pipe open cannot hold up the start). The text is never logged.
std::string readPasswordLine(int fd, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace ftptool

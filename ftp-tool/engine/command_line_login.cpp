#include "ftp-tool/engine/command_line_login.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ftp/remote_name.h"
#include "platform/protect/secret_memory.h"

namespace ftptool {

int leadingPortNumber(std::string_view text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 65535) return 0;
    }
    return static_cast<int>(value);
}

std::optional<CommandLineLogin> parseCommandLineLogin(std::span<const std::string> arguments) {
    const std::size_t n = arguments.size();
    if (n == 0 || n >= 5) return std::nullopt;
    CommandLineLogin login;
    login.host = arguments[0];
    if (n == 1) return login;
    login.port = leadingPortNumber(arguments[1]);
    if (n == 2) return login;
    login.user = arguments[2];
    login.passwordFromInput = true;
    return login;
}

std::string readPasswordLine(int fd, std::chrono::milliseconds timeout) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return {};
    if (!S_ISFIFO(info.st_mode) && !S_ISREG(info.st_mode) && !S_ISSOCK(info.st_mode)) return {};
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Room for the whole line at once (no copy left behind by a growing buffer), wiped on the
    // way out: only the returned text holds the password.
    std::string bytes;
    bytes.reserve(kMaxPasswordBytes + 1);
    const protect::WipeOnExit wipe{&bytes};
    while (bytes.size() < kMaxPasswordBytes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        // One byte at a time: nothing after the line is taken from the input.
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\r' || c == '\n') break;
        bytes.push_back(c);
    }
    return ftp::displayName(bytes);
}

}  // namespace ftptool

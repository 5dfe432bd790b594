// A real FTP server for a test: tests/support/ftp_test_server.py (pyftpdlib) run by Debian's
// /usr/bin/python3 on 127.0.0.1, on a port of its own, serving a folder the test owns. The
// server logs every command it receives (the password masked) to a file the test can read.
// Faults are passed as the script's options ("--rate", "4096"). The server is killed when the
// object goes, or earlier by `kill` (a lost connection). Main thread of the test only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

inline constexpr const char* kFtpUser = "user";
inline constexpr const char* kFtpPassword = "s3cret-pw";

class FtpTestServer {
  public:
    // Serves `root`; `options` are further options of the script (faults). `logFolder` holds the
    // command log (default: beside the root).
    explicit FtpTestServer(const std::filesystem::path& root, std::vector<std::string> options = {})
        : log_(root.parent_path() / (root.filename().string() + "-commands.log")) {
        std::vector<std::string> args = {
            "/usr/bin/python3",
            std::string(PROJECT_SOURCE_DIR) + "/tests/support/ftp_test_server.py",
            "--root",
            root.string(),
            "--user",
            kFtpUser,
            "--password",
            kFtpPassword,
            "--log",
            log_.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start /usr/bin/python3");
        }
        port_ = readPort(out[0]);
        ::close(out[0]);
        if (port_ <= 0) {
            kill();
            throw std::runtime_error("the FTP test server did not report its port");
        }
    }
    ~FtpTestServer() { kill(); }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int port() const { return port_; }

    // Ends the server at once; its connections are closed by the system.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Every command the server has received so far, one per line ("PASS ******" masked).
    std::vector<std::string> commands() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string commandText() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    // Reads the first line (the port) within ten seconds.
    static int readPort(int fd) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        try {
            return std::stoi(line);
        } catch (...) {
            return -1;
        }
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int port_ = -1;
};

}  // namespace testsupport

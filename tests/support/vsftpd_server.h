// A vsftpd server for benchmarks: Debian's /usr/sbin/vsftpd on 127.0.0.1, on a free port, with a
// configuration file of its own in a folder the caller owns, serving a folder read-only to the
// anonymous login ("anonymous", any password). The server is stopped, with the processes it
// started for its sessions, when the object goes.
//
// Started by root, vsftpd shuts the login into the folder (chroot), which it then shows as "/", and
// serves it as the "ftp" account that Debian's package makes.
// Started by another user, it runs as that user and cannot: the login starts in the folder but
// sees the whole file system with that user's rights (only from this machine, only for as long
// as the object lives). `path` gives a folder's remote path in either case.
//
// Main thread only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

inline constexpr const char* kVsftpdProgram = "/usr/sbin/vsftpd";
inline constexpr const char* kVsftpdUser = "anonymous";
inline constexpr const char* kVsftpdPassword = "bench@example.com";

class VsftpdServer {
  public:
    // Serves `root`; the configuration, the log and an empty folder vsftpd needs go into `work`.
    VsftpdServer(const std::filesystem::path& root, const std::filesystem::path& work)
        : root_(std::filesystem::absolute(root)), confined_(::geteuid() == 0) {
        std::filesystem::create_directories(work / "empty");
        // A free port can be taken by someone else before vsftpd binds it: then it ends at once,
        // and another port is tried.
        for (int attempt = 0; attempt < 5 && port_ < 0; ++attempt) {
            const int port = freePort();
            const std::filesystem::path config = work / "vsftpd.conf";
            writeConfig(config, work, port);
            start(config);
            if (waitUntilListening(port)) {
                port_ = port;
            } else {
                stop();
            }
        }
        if (port_ < 0) throw std::runtime_error(std::string("cannot start ") + kVsftpdProgram);
    }
    ~VsftpdServer() { stop(); }
    VsftpdServer(const VsftpdServer&) = delete;
    VsftpdServer& operator=(const VsftpdServer&) = delete;

    int port() const { return port_; }
    // The remote path of `relative` (a folder under the served one, "ctn").
    std::string path(std::string_view relative) const {
        return ((confined_ ? std::filesystem::path("/") : root_) / relative).string();
    }

  private:
    static int freePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof local;
        int port = -1;
        if (s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) == 0)
            port = ntohs(local.sin_port);
        if (s >= 0) ::close(s);
        return port;
    }

    void writeConfig(const std::filesystem::path& config, const std::filesystem::path& work, int port) const {
        std::ofstream out(config, std::ios::trunc);
        out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port << "\n"
            << "background=NO\n"
            << "anonymous_enable=YES\nno_anon_password=YES\nanon_root=" << root_.string() << "\n"
            << "local_enable=NO\nwrite_enable=NO\n"
            << "secure_chroot_dir=" << (work / "empty").string()
            << "\n"
            // Neither the system call filter nor the namespaces vsftpd asks for are there in
            // every container.
            << "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
            << "xferlog_enable=NO\nsyslog_enable=NO\nvsftpd_log_file=" << (work / "vsftpd.log").string()
            << "\n"
            << "use_localtime=NO\n";
        if (!confined_) out << "run_as_launching_user=YES\n";
        if (!out) throw std::runtime_error("cannot write " + config.string());
    }

    void start(const std::filesystem::path& config) {
        std::vector<std::string> args = {kVsftpdProgram, config.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A process group of its own, so that its session processes go with it.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int rc = ::posix_spawn(&pid_, argv[0], nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error(std::string("cannot start ") + kVsftpdProgram +
                                     " (Debian package vsftpd; scripts/setup installs it)");
        }
    }

    // True when a connection to `port` succeeds within five seconds while vsftpd runs.
    bool waitUntilListening(int port) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;  // it ended (the port was taken)
                return false;
            }
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            const bool connected =
                ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(s);
            if (connected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    std::filesystem::path root_;
    bool confined_;
    pid_t pid_ = -1;
    int port_ = -1;
};

}  // namespace testsupport

// Helpers of the tests that run the link transports against the instrument simulator: a temp
// folder per test, the day log's lines, waiting for a condition, an injectable link clock, ports
// that refuse or never answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "monitor/core/day_log.h"
#include "monitor/core/link_transport.h"
#include "monitor/core/tcp_link.h"

namespace simtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/instrument_sim_test.XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Today's day log, whole.
inline std::string logText(const fs::path& folder) {
    std::ifstream in(monitor::dayLogPath(folder, "err", std::time(nullptr)), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Today's day log lines without their time stamps.
inline std::vector<std::string> logLines(const fs::path& folder) {
    const std::string text = logText(folder);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t at = line.find(": ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 2));
        start = end + 2;
    }
    return out;
}

inline int countLines(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

// A link clock that moves only when the test says so.
class FakeClock {
  public:
    monitor::LinkClock function() {
        return [this] { return Clock::time_point{} + 1000h + std::chrono::milliseconds(ms_.load()); };
    }
    void advance(std::chrono::milliseconds by) { ms_.fetch_add(by.count()); }

  private:
    std::atomic<long long> ms_{0};
};

// A loopback port that nobody listens on right now (connections are refused).
inline int refusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    const int port = monitor::CTcpLink::LocalPort(s);
    ::close(s);
    return port;
}

// A loopback port that takes no more connections: a listening socket with a backlog of 0 that
// never accepts, filled until the next connection hangs in its handshake. Nothing leaves this
// machine.
struct SilentPort {
    int listener = -1;
    int port = 0;
    std::vector<int> clients;
    bool full = false;

    SilentPort() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(listener, 0) != 0) {
            return;
        }
        port = monitor::CTcpLink::LocalPort(listener);
        local.sin_port = htons(static_cast<std::uint16_t>(port));
        for (int i = 0; i < 32 && !full; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            clients.push_back(c);
            ::connect(c, reinterpret_cast<sockaddr*>(&local), sizeof local);
            pollfd p{c, POLLOUT, 0};
            full = ::poll(&p, 1, 200) == 0;
        }
    }
    ~SilentPort() {
        for (int c : clients) ::close(c);
        ::close(listener);
    }
};

// Time limits short enough that a failing test ends soon, long enough never to fire in a
// passing one.
inline monitor::LinkTimeouts testTimeouts() {
    monitor::LinkTimeouts t;
    t.readWait = 10s;
    t.sendWritable = 5s;
    t.retryPause = 100ms;
    t.streamsOnWait = 300ms;
    t.tcp.transfer = 10s;
    t.tcp.connect = 5s;
    return t;
}

}  // namespace simtest

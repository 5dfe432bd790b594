// TCP helpers for tests on loopback: a free port, a listener that never accepts, a port whose
// handshakes hang, and a blocking client that connects and writes. Clients connect to 127.0.0.1
// only; freePort and Listener bind every address, as the monitor's server does, so that the port
// they report is free (or taken) for it too. Sockets are closed when their owner goes; any
// thread may use them, one at a time.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// The local port a socket is bound to, -1 when it has none.
inline int localPort(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return -1;
    return ntohs(local.sin_port);
}

// An IPv4 address and port (`address` in host order: INADDR_ANY, INADDR_LOOPBACK).
inline sockaddr_in ipv4(std::uint32_t address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A new TCP socket bound to `address` on a port the system chooses; `bound` is false when the
// bind failed.
inline int boundSocket(std::uint32_t address, bool& bound) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = ipv4(address, 0);
    bound = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    return s;
}

// A port that nobody listens on right now: a connection to it is refused, and a listen on it
// succeeds unless someone else takes it first.
inline int freePort() {
    bool bound = false;
    const int s = boundSocket(INADDR_ANY, bound);
    const int port = localPort(s);
    ::close(s);
    return port;
}

// A blocking loopback client connected to `port`, optionally bound to a source address of 127/8
// first; -1 when that fails.
inline int connectLoopback(int port, const char* from = nullptr) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(s);
            return -1;
        }
    }
    const sockaddr_in target = ipv4(INADDR_LOOPBACK, port);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Writes every byte to a connected socket (a test failure when the peer is gone).
inline void sendAll(int socket, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

// A listening socket on a port of its own, every address: it accepts when asked, never speaks,
// and keeps the port from anyone else. `ok` is false when the bind or listen failed.
struct Listener {
    int fd = -1;
    int port = 0;
    bool ok = false;

    Listener() {
        fd = boundSocket(INADDR_ANY, ok);
        ok = ok && ::listen(fd, 8) == 0;
        port = localPort(fd);
    }
    ~Listener() { ::close(fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
};

// A loopback port that takes no more connections: a listening socket with a backlog of 0 that
// never accepts, filled with connections until the next one hangs in its handshake (the kernel
// drops SYNs while the accept queue is full). `full` is false when that could not be reached.
struct SilentPort {
    int listener = -1;
    int port = 0;
    std::vector<int> clients;
    bool full = false;

    SilentPort() {
        bool bound = false;
        listener = boundSocket(INADDR_LOOPBACK, bound);
        if (!bound || ::listen(listener, 0) != 0) return;
        port = localPort(listener);
        const sockaddr_in target = ipv4(INADDR_LOOPBACK, port);
        for (int i = 0; i < 32 && !full; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            clients.push_back(c);
            ::connect(c, reinterpret_cast<const sockaddr*>(&target), sizeof target);
            pollfd p{c, POLLOUT, 0};
            full = ::poll(&p, 1, 200) == 0;
        }
    }
    ~SilentPort() {
        for (int c : clients) ::close(c);
        ::close(listener);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
};

// The far side of a server-mode link as a test plays it: connects to a loopback port and writes
// bytes. Closed when it goes.
struct LoopbackClient {
    int fd = -1;

    bool connect(int port) {
        fd = connectLoopback(port);
        return fd >= 0;
    }
    void send(const std::vector<std::uint8_t>& bytes) const { sendAll(fd, bytes); }

    LoopbackClient() = default;
    ~LoopbackClient() {
        if (fd >= 0) ::close(fd);
    }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;
};

}  // namespace testsupport

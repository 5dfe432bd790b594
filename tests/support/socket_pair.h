// A connected pair of non-blocking local stream sockets (`a` and `b`), closed at the end of the
// test: one end for the code under test, the other for the test to write or read.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testsupport {

struct SocketPair {
    int a = -1;
    int b = -1;

    SocketPair() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~SocketPair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    // Writes `text` to end `b` in one go.
    void write(const std::string& text) const {
        ASSERT_EQ(::write(b, text.data(), text.size()), ssize_t(text.size()));
    }
};

}  // namespace testsupport

// CTcpLink across threads: the line reader fed by another thread in two writes split at every
// position; the canceller ending every kind of wait (also a connect to a loopback port that
// never answers) promptly; connecting by dotted address (never looked up) and by host name
// (always looked up).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/canceller.h"
#include "platform/net/line_buffer.h"
#include "platform/net/tcp_link.h"
#include "support/loopback.h"
#include "support/socket_pair.h"
#include "support/wait_for.h"

namespace monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testsupport::SilentPort;
using testsupport::SocketPair;

int pendingBytes(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

TEST(CTcpLinkThreads, LinesComeOutWholeAndInOrderWhereverTheTextIsSplit) {
    const std::string text = "100 Welcome\r\n200 User logged in\r\n201 The data port is 5002 <abc>\r\n";
    const std::vector<std::string> expected = {"100 Welcome", "200 User logged in",
                                               "201 The data port is 5002 <abc>"};
    const net::CTcpLink link(nullptr, net::TcpLimits{5s, 5s});  // a failure must not hang the test
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        SocketPair pair;
        std::thread writer([&] {
            const std::string first = text.substr(0, cut);
            const std::string second = text.substr(cut);
            if (!first.empty()) {
                EXPECT_EQ(::write(pair.b, first.data(), first.size()), ssize_t(first.size()));
            }
            // The second piece goes out only after the reader has taken the first one in, so the
            // reader really sees the text in two pieces.
            while (!first.empty() && pendingBytes(pair.a) > 0) std::this_thread::yield();
            if (!second.empty()) {
                EXPECT_EQ(::write(pair.b, second.data(), second.size()), ssize_t(second.size()));
            }
        });
        net::LineBuffer buffer;
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (link.RecvUntil(pair.a, buffer, line, "\r\n") != 1) break;
            lines.push_back(line);
        }
        writer.join();
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(buffer.buffered(), 0u);
    }
}

// Runs `wait` on a thread, cancels it once it blocks on the canceller, and returns the time from
// the cancel request to the wait's return.
Clock::duration cancelDuring(net::Canceller& canceller, const std::function<int()>& wait, int& result) {
    Clock::time_point returned;
    std::thread waiter([&] {
        result = wait();
        returned = Clock::now();
    });
    EXPECT_TRUE(testsupport::waitFor([&] { return canceller.waiting() > 0; }));
    const Clock::time_point asked = Clock::now();
    canceller.cancel();
    waiter.join();
    return returned - asked;
}

TEST(CTcpLinkThreads, CancellerEndsEveryKindOfWaitAtOnce) {
    net::Canceller canceller;
    ASSERT_GE(canceller.fd(), 0);
    const net::CTcpLink link(&canceller);  // the full 300 s limits: only the canceller can end these
    SocketPair pair;
    SocketPair sendPair;  // nobody reads its far end: sends block once its buffer is full
    const int listener = link.Listen(0);
    ASSERT_GE(listener, 0);
    const std::vector<std::uint8_t> big(16 * 1024 * 1024, 1);

    struct Case {
        const char* name;
        std::function<int()> wait;
    };
    net::LineBuffer lines;
    std::string line;
    std::uint8_t buffer[16];
    const Case cases[] = {
        {"WaitReadable without limit", [&] { return link.WaitReadable(pair.a, net::kNoTimeLimit); }},
        {"WaitReadable with a long limit", [&] { return link.WaitReadable(pair.a, 300s); }},
        {"RecvAll", [&] { return link.RecvAll(pair.a, buffer); }},
        {"RecvSome", [&] { return link.RecvSome(pair.a, buffer, 120s); }},
        {"RecvUntil", [&] { return link.RecvUntil(pair.a, lines, line, "\r\n"); }},
        {"RecvReply", [&] { return link.RecvReply(pair.a, lines, line, "\r\n", 201); }},
        {"SendAll into a full buffer", [&] { return link.SendAll(sendPair.b, big); }},
        {"waiting for a connection", [&] { return link.WaitReadable(listener, net::kNoTimeLimit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canceller.reset();
        int result = 0;
        const auto took = cancelDuring(canceller, c.wait, result);
        EXPECT_EQ(result, net::kTcpCancelled);
        EXPECT_LT(took, 100ms);
        std::printf("%-32s ended %.3f ms after the cancel\n", c.name,
                    std::chrono::duration<double, std::milli>(took).count());
    }

    // Cancelled and not reset: every wait returns at once; reset re-arms.
    const auto start = Clock::now();
    EXPECT_EQ(link.WaitReadable(pair.a, net::kNoTimeLimit), net::kTcpCancelled);
    EXPECT_EQ(link.Connect("127.0.0.1", net::CTcpLink::LocalPort(listener)), net::kTcpCancelled);
    EXPECT_LT(Clock::now() - start, 100ms);
    canceller.reset();
    EXPECT_FALSE(canceller.cancelled());
    EXPECT_EQ(link.WaitReadable(pair.a, 5ms), net::kTcpTimeout);
    net::CTcpLink::Close(listener);
}

TEST(CTcpLinkThreads, ConnectToAPortThatNeverAnswersEndsOnCancelOrTimeOut) {
    SilentPort silent;
    ASSERT_TRUE(silent.full) << "could not fill the accept queue";

    net::Canceller canceller;
    const net::CTcpLink patient(&canceller, net::TcpLimits{300s, 300s});
    int result = 0;
    const auto took = cancelDuring(
        canceller, [&] { return patient.Connect("127.0.0.1", silent.port); }, result);
    EXPECT_EQ(result, net::kTcpCancelled);
    EXPECT_LT(took, 100ms);
    std::printf("connect ended %.3f ms after the cancel\n",
                std::chrono::duration<double, std::milli>(took).count());

    canceller.reset();
    const net::CTcpLink hasty(&canceller, net::TcpLimits{300s, 100ms});
    const auto start = Clock::now();
    EXPECT_EQ(hasty.Connect("127.0.0.1", silent.port), net::kTcpTimeout);
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 100ms);
    EXPECT_LT(elapsed, 1s);
}

TEST(CTcpLinkThreads, ConnectsByDottedAddressAndByHostName) {
    net::Canceller canceller;
    const net::CTcpLink link(&canceller, net::TcpLimits{5s, 5s});
    const int listener = link.Listen(0);
    ASSERT_GE(listener, 0);
    const int port = net::CTcpLink::LocalPort(listener);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const int client = link.Connect(host, port);
        ASSERT_GE(client, 0);
        ASSERT_EQ(link.WaitReadable(listener, 5s), 1);
        sockaddr_in peer{};
        const int server = link.Accept(listener, &peer);
        ASSERT_GE(server, 0);
        EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
        EXPECT_EQ(link.SendAll(client, std::string_view("100 hello\r\n")), 11);
        net::LineBuffer buffer;
        std::string line;
        EXPECT_EQ(link.RecvReply(server, buffer, line, "\r\n", 100), 1);
        net::CTcpLink::Close(client);
        net::CTcpLink::Close(server);
    }
    net::CTcpLink::Close(listener);
}

TEST(CTcpLinkThreads, ADottedAddressIsNeverLookedUpAndAHostNameAlwaysIs) {
    net::Canceller canceller;
    net::CTcpLink link(&canceller, net::TcpLimits{5s, 5s});
    // A resolver that fails every lookup and counts them.
    auto lookups = std::make_shared<std::atomic<int>>(0);
    link.SetResolver([lookups](const std::string&, in_addr&) {
        lookups->fetch_add(1);
        return false;
    });
    const int listener = link.Listen(0);
    ASSERT_GE(listener, 0);
    const int port = net::CTcpLink::LocalPort(listener);

    const int client = link.Connect("127.0.0.1", port);
    EXPECT_GE(client, 0);
    EXPECT_EQ(lookups->load(), 0);
    EXPECT_EQ(link.Connect("localhost", port), net::kTcpError);
    EXPECT_EQ(lookups->load(), 1);
    net::CTcpLink::Close(client);
    net::CTcpLink::Close(listener);
}

}  // namespace
}  // namespace monitor

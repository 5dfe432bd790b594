// CTcpLink on real sockets in one thread: reply lines and the line buffer, receive and send
// limits (short injected limits), listen, accept and connect on loopback, and socket handles.
#include "platform/net/tcp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/line_buffer.h"
#include "support/socket_pair.h"

namespace monitor {
namespace {

using namespace std::chrono_literals;

using testsupport::SocketPair;

// With no canceller, a wait here ends only by data, an error or a limit. The 50 ms is the receive
// limit, so each case that waits for missing bytes costs little more than that.
net::CTcpLink quickLink() {
    return net::CTcpLink(nullptr, net::TcpLimits{50ms, 2s});
}

// Reading the descriptor flags touches no data and fails only when the number names no open
// descriptor, so it works for sockets and pipes alike.
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// The cut runs from 0 to the full length, so at both extremes one piece is empty. Cut 19 falls
// between the first line's CR and LF: the first piece must then yield no line, and the LF that
// opens the second piece completes it.
TEST(LineBuffer, OneLineAtATimeWhateverThePieces) {
    const std::string text = "200 User logged in\r\n201 The data port is 5002 <abc>\r\n";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        net::LineBuffer buffer;
        std::vector<std::string> lines;
        for (const std::string& piece : {text.substr(0, cut), text.substr(cut)}) {
            // append returns how many bytes it took. A short count would mean lost text, so the
            // test stops there. Lines are drained after each piece, which leaves only an
            // unfinished line to wait for the next one.
            ASSERT_EQ(buffer.append(piece), piece.size());
            while (auto line = buffer.takeLine("\r\n")) lines.push_back(*line);
        }
        ASSERT_EQ(lines, (std::vector<std::string>{"200 User logged in", "201 The data port is 5002 <abc>"}))
            << "cut at " << cut;
        EXPECT_EQ(buffer.buffered(), 0u);
    }
    // With room for 4, "abcd" is taken and "ef" is left to the caller. A full buffer without a
    // terminator still gives no line.
    net::LineBuffer small(4);
    EXPECT_EQ(small.append("abcdef"), 4u);
    EXPECT_TRUE(small.full());
    EXPECT_FALSE(small.takeLine("\r\n"));
    // An empty terminator yields nothing; if it matched, a loop that drains lines could go on
    // taking empty ones forever.
    EXPECT_FALSE(small.takeLine(""));
}

// The first three characters must all be digits, and what follows them is not looked at, so "2012"
// gives 201. Digits are read as decimal, so "007" gives 7. Valid codes lie in 0 to 999, which
// keeps -1 free for failure.
TEST(CTcpLink, ReplyCodeReadsThreeDigitsOnly) {
    struct Case {
        const char* line;
        int code;
    } cases[] = {{"201 The data port is 5002 <x>", 201},
                 {"100", 100},
                 {"007 x", 7},
                 {"20", -1},
                 {"", -1},
                 {" 201", -1},
                 {"2O1 letter O", -1},
                 {"-01", -1},
                 {"2012", 201}};
    for (const Case& c : cases) EXPECT_EQ(net::CTcpLink::ReplyCode(c.line), c.code) << c.line;
}

// A whole line with the wrong code or none gives 0 but is still handed out. "20" fails even when
// 20 is expected, because a code needs three digits.
TEST(CTcpLink, RecvReplyChecksTheCodeOfTheNextLine) {
    struct Case {
        const char* name;
        std::string sent;
        int expected;
        int result;
        std::string line;
    } cases[] = {
        {"201 when 201 is expected", "201 The data port is 5002 <abc>\r\n", 201, 1,
         "201 The data port is 5002 <abc>"},
        {"201 when 200 is expected", "201 The data port is 5002 <abc>\r\n", 200, 0,
         "201 The data port is 5002 <abc>"},
        {"no digits", "ERR something\r\n", 200, 0, "ERR something"},
        {"short line", "20\r\n", 20, 0, "20"},
        {"no terminator before the limit", "200 OK", 200, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair pair;
        pair.write(c.sent);
        net::LineBuffer buffer;
        // The old text shows that the line is replaced even on failure: when the limit passes
        // without a terminator, it must come back empty.
        std::string line = "stale";
        EXPECT_EQ(quickLink().RecvReply(pair.a, buffer, line, "\r\n", c.expected), c.result);
        EXPECT_EQ(line, c.line);
    }
}

// The caller owns the buffer and must pass the same one to each call on a socket, since bytes read
// past the first line wait there for the next call.
TEST(CTcpLink, TwoRepliesInOneSegmentAreReadOneAfterTheOther) {
    SocketPair pair;
    pair.write("200 OK\r\n201 The data port is 5002 <abc>\r\n");
    net::LineBuffer buffer;
    std::string line;
    const net::CTcpLink link = quickLink();
    EXPECT_EQ(link.RecvReply(pair.a, buffer, line, "\r\n", 200), 1);
    ::shutdown(pair.b, SHUT_WR);  // nothing more will come: the second line must be buffered
    EXPECT_EQ(link.RecvReply(pair.a, buffer, line, "\r\n", 201), 1);
    EXPECT_EQ(line, "201 The data port is 5002 <abc>");
    EXPECT_EQ(link.RecvUntil(pair.a, buffer, line, "\r\n"), 0);  // then the peer's close
}

TEST(CTcpLink, FullLineBufferWithoutTerminatorFails) {
    SocketPair pair;
    pair.write(std::string(40, 'x') + "\r\n");
    net::LineBuffer buffer(16);
    std::string line;
    // The 16 bytes fill up before the terminator is reached, so no line can ever complete. The
    // call fails and empties the buffer, which leaves it usable again.
    EXPECT_EQ(quickLink().RecvUntil(pair.a, buffer, line, "\r\n"), 0);
    EXPECT_EQ(line, std::string(16, 'x'));  // handed out for the log
    EXPECT_EQ(buffer.buffered(), 0u);
}

TEST(CTcpLink, RecvAllGathersPiecesAndStopsAtCloseOrLimit) {
    const net::CTcpLink link = quickLink();
    {
        SocketPair pair;
        pair.write("abc");
        pair.write("defg");
        std::uint8_t got[7] = {};
        // Success means the whole span is filled: 3 and 4 bytes from two writes give 7.
        EXPECT_EQ(link.RecvAll(pair.a, got), 7);
        EXPECT_EQ(std::string(got, got + 7), "abcdefg");
    }
    {
        SocketPair pair;
        pair.write("ab");
        std::uint8_t got[4] = {};
        const auto start = std::chrono::steady_clock::now();
        // Two bytes of four are not reported as a count of 2; the caller sees only the timeout.
        // Once the peer has closed, the result is kTcpError instead.
        EXPECT_EQ(link.RecvAll(pair.a, got), net::kTcpTimeout);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
        ::shutdown(pair.b, SHUT_WR);
        EXPECT_EQ(link.RecvAll(pair.a, got), net::kTcpError);
    }
    {
        SocketPair pair;
        std::uint8_t got[4] = {};
        EXPECT_EQ(link.RecvSome(pair.a, got, 10ms), net::kTcpTimeout);
        pair.write("xy");
        // Unlike RecvAll, RecvSome returns with what is there, here 2 bytes of a possible 4.
        EXPECT_EQ(link.RecvSome(pair.a, got, 10ms), 2);
        // An empty span is refused, because a zero-length read returns 0 just as a closed peer
        // does.
        EXPECT_EQ(link.RecvSome(pair.a, std::span<std::uint8_t>(), 10ms), net::kTcpError);
    }
}

TEST(CTcpLink, SendAllFailsWithoutSigpipeAndEndsAtTheLimit) {
    const net::CTcpLink link = quickLink();
    {
        SocketPair pair;
        const std::vector<std::uint8_t> data(100, 7);
        EXPECT_EQ(link.SendAll(pair.b, data), 100);
        net::CTcpLink::Close(pair.a);
        // The system may give a closed number to another descriptor, so the pair must not keep it.
        pair.a = -1;
        // With a plain send this write would kill the process with SIGPIPE.
        EXPECT_EQ(link.SendAll(pair.b, data), net::kTcpError);
    }
    {
        SocketPair pair;  // nobody reads: the send buffer fills and the limit ends the call
        const std::vector<std::uint8_t> data(16 * 1024 * 1024, 1);
        // Running out of time while sending gives kTcpError, where RecvAll gives kTcpTimeout.
        EXPECT_EQ(link.SendAll(pair.b, data), net::kTcpError);
        EXPECT_EQ(link.SendAll(-1, std::string_view("x")), net::kTcpError);
    }
}

TEST(CTcpLink, WaitReadableAndWritable) {
    const net::CTcpLink link;
    SocketPair pair;
    EXPECT_EQ(link.WaitReadable(pair.a, 10ms), net::kTcpTimeout);
    EXPECT_EQ(link.WaitWritable(pair.a, 10ms), 1);
    pair.write("x");
    EXPECT_EQ(link.WaitReadable(pair.a, 10ms), 1);
    // A bad descriptor gives 0, distinct from 1 for ready and from kTcpTimeout.
    EXPECT_EQ(link.WaitReadable(-1, 10ms), 0);
    ::shutdown(pair.b, SHUT_WR);
    std::uint8_t byte;
    // Taking the one byte out leaves the close as the only thing that can make the socket
    // readable.
    EXPECT_EQ(::read(pair.a, &byte, 1), 1);
    EXPECT_EQ(link.WaitReadable(pair.a, net::kNoTimeLimit), 1);  // the close is ready to be read
}

TEST(CTcpLink, ListenAcceptConnectOnLoopback) {
    const net::CTcpLink link;
    // Port 0 lets the system pick a free port, which LocalPort then reads back, so the test needs
    // no fixed number.
    const int listener = link.Listen(0);
    ASSERT_GE(listener, 0);
    const int port = net::CTcpLink::LocalPort(listener);
    ASSERT_GT(port, 0);

    sockaddr_in peer{};
    EXPECT_EQ(link.Accept(listener, &peer), -1);  // none pending yet
    // The kernel completes the handshake from the listen queue, so Connect succeeds before Accept
    // is called and one thread is enough.
    const int client = link.Connect("127.0.0.1", port);
    ASSERT_GE(client, 0);
    EXPECT_EQ(link.WaitReadable(listener, 2s), 1);
    // The filler bytes prove that Accept writes the whole address, padding included.
    std::memset(&peer, 0xAB, sizeof peer);
    const int server = link.Accept(listener, &peer);
    ASSERT_GE(server, 0);
    EXPECT_EQ(peer.sin_family, AF_INET);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(peer.sin_zero[0], 0);  // zeroed first

    // On Linux an accepted socket does not inherit O_NONBLOCK from its listener, so the accepted
    // one must be set up on its own. Close-on-exec keeps the sockets out of programs started
    // later.
    for (int fd : {listener, client, server}) {
        EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        int on = 0;
        socklen_t size = sizeof on;
        ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &size), 0);
        EXPECT_NE(on, 0);
    }
    int reuse = 0;
    socklen_t size = sizeof reuse;
    ASSERT_EQ(::getsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, &size), 0);
    EXPECT_NE(reuse, 0);

    // Frames both ways.
    const std::vector<std::uint8_t> frame = {0xBF, 0x13, 0x97, 0x74, 0x00, 0xB0, 0x02, 0x00, 0xC0, 0x05};
    // The frame contains zero bytes, so its length must come from the span and not from a
    // terminator.
    EXPECT_EQ(link.SendAll(client, frame), 10);
    std::vector<std::uint8_t> got(10);
    EXPECT_EQ(link.RecvAll(server, got), 10);
    EXPECT_EQ(got, frame);

    // The port is taken: a second listener fails and says why.
    std::string why;
    EXPECT_EQ(link.Listen(port, &why), net::kTcpError);
    EXPECT_EQ(why, "Address already in use");
    for (int fd : {listener, client, server}) net::CTcpLink::Close(fd);

    // Nobody listens any more: refused, with the reason.
    EXPECT_EQ(link.Connect("127.0.0.1", port, &why), net::kTcpError);
    EXPECT_EQ(why, "Connection refused");
    // The port and address checks give their own reasons, and each failure replaces the previous
    // text.
    EXPECT_EQ(link.Connect("127.0.0.1", 0, &why), net::kTcpError);
    EXPECT_EQ(why, "port 0 is not 1 to 65535");
    EXPECT_EQ(link.Connect("", 5001, &why), net::kTcpError);
    EXPECT_EQ(why, "no address");
    EXPECT_EQ(link.Accept(-1), -1);
}

TEST(CTcpLink, AHostThatCannotBeResolvedIsNamedWithTheResolversAnswer) {
    net::CTcpLink link;
    // The injected resolver fails by itself, so the result does not depend on the machine's name
    // service.
    link.SetResolver([](const std::string&, in_addr&) { return false; });
    std::string why;
    EXPECT_EQ(link.Connect("nowhere.invalid", 5001, &why), net::kTcpError);
    EXPECT_EQ(why, std::string("cannot resolve nowhere.invalid: ") + ::gai_strerror(EAI_NONAME));
}

TEST(CTcpLink, SocketZeroIsASocketAndOnlyNegativeValuesMeanNone) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    net::CTcpLink::Close(-1);
    net::CTcpLink::Close(net::kNoSocket);
    EXPECT_TRUE(isOpen(pipeFds[0]));
    EXPECT_TRUE(isOpen(pipeFds[1]));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);

    // A socket that lands on descriptor 0 (standard input closed) is closed like any other.
    const int savedStdin = ::dup(0);
    // The saved copy is needed to put standard input back for the rest of the process.
    ASSERT_GE(savedStdin, 0);
    SocketPair pair;
    // Descriptor 0 now refers to the same socket as pair.a, so closing 0 leaves pair.a open.
    ASSERT_EQ(::dup2(pair.a, 0), 0);
    EXPECT_EQ(net::CTcpLink::SetNonBlocking(0), 1);
    net::CTcpLink::Close(0);
    EXPECT_FALSE(isOpen(0));
    ASSERT_EQ(::dup2(savedStdin, 0), 0);
    ::close(savedStdin);
    EXPECT_EQ(net::CTcpLink::SetNonBlocking(-1), 0);
}

}  // namespace
}  // namespace monitor

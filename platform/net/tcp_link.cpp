/*
 * Opens, accepts, reads and writes IPv4 TCP sockets so that a wait can end by deadline or by the
 * canceller. The sockets made here are non-blocking: an operation is tried first, and when it
 * would block, waitFor polls the socket together with the canceller's eventfd. Connect, RecvAll,
 * RecvUntil and SendAll each fix one deadline at their start and share it among all their waits,
 * so progress does not extend the limit. Text replies pass from receiveBefore into a LineBuffer,
 * come out as lines in RecvUntil and are matched by code in RecvReply.
 */
#include "platform/net/tcp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Without an eventfd in the canceller, waits look at its flag this often.
constexpr int kCancelPollMs = 20;

// strerror_r comes in two forms; both overloads are kept so that either compiles.
[[maybe_unused]] std::string errorTextFrom(int rc, const char* buffer) {
    // For the form that returns an int: the buffer is used only when the call reports success.
    return rc == 0 ? std::string(buffer) : std::string("unknown error");
}
[[maybe_unused]] std::string errorTextFrom(const char* text, const char*) {
    return text;
}

std::string errorText(int err) {
    char buffer[256] = {};
    return errorTextFrom(strerror_r(err, buffer, sizeof buffer), buffer);
}

// The result is ignored: a socket without keep-alive still works.
void setKeepAlive(int socket) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

bool wouldBlock(int err) {
    return err == EAGAIN || err == EWOULDBLOCK;
}

// A host name lookup that the caller can stop waiting for: getaddrinfo cannot be interrupted, so
// it runs on a thread of its own that owns its share of this state and ends by itself; the
// caller waits on `wake` together with the canceller and walks away when cancelled.
struct Lookup {
    // Guards done, failure and address, which the lookup thread writes and the waiting caller
    // reads.
    std::mutex mutex;
    bool done = false;
    int failure = 0;  // 0 found, else a getaddrinfo code (EAI_NONAME from a test's resolver)
    in_addr address{};
    // An eventfd written once, after done is set, and never read, so it stays readable from then
    // on.
    int wake = -1;

    Lookup() : wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    // Runs when the last of the two owners, caller or thread, lets go, so the thread never writes
    // to a closed descriptor.
    ~Lookup() {
        if (wake >= 0) ::close(wake);
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
};

// 0 with the first IPv4 address of `host`, or getaddrinfo's code of the failure.
int resolveIpv4(const std::string& host, in_addr& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (const int failed = ::getaddrinfo(host.c_str(), nullptr, &hints, &list); failed != 0) return failed;
    // Stands when the list holds no usable IPv4 entry, even though getaddrinfo itself succeeded.
    int failure = EAI_NONAME;
    for (const addrinfo* it = list; it != nullptr; it = it->ai_next) {
        // The length is checked first because the memcpy below reads a whole sockaddr_in.
        if (it->ai_family == AF_INET && it->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in{};
            std::memcpy(&in, it->ai_addr, sizeof in);
            address = in.sin_addr;
            failure = 0;
            break;
        }
    }
    ::freeaddrinfo(list);
    return failure;
}

// Lets callers pass a null `why` when they do not want the reason.
void tell(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

}  // namespace

CTcpLink::Deadline CTcpLink::deadlineAfter(std::chrono::milliseconds limit) {
    // Anything negative or beyond a few years is "no limit" (and cannot overflow the clock).
    if (limit < std::chrono::milliseconds::zero() || limit > std::chrono::hours(24 * 365 * 10)) {
        // waitFor recognises this value and polls without a timeout instead of subtracting from
        // it.
        return Deadline::max();
    }
    return Clock::now() + limit;
}

// Returns 1 when the socket is ready, 0 when the wait itself failed, else kTcpCancelled or
// kTcpTimeout. Ready includes an error or hang-up on the socket; the caller's next call on it
// finds out which.
int CTcpLink::waitFor(int socket, short events, Deadline deadline) const {
    if (socket < 0) return 0;
    const int cancelFd = canceller_ != nullptr ? canceller_->fd() : -1;
    const Canceller::WaitScope counted(canceller_);
    for (;;) {
        // Checked on every round: this catches a cancel from before the wait, and it is the only
        // check there is when the canceller has no eventfd.
        if (canceller_ != nullptr && canceller_->cancelled()) return kTcpCancelled;

        int timeoutMs = -1;
        bool last = false;
        if (deadline != Deadline::max()) {
            // Rounded up, so that 0.3 ms left polls for 1 ms; rounding down would give 0 and take
            // the last look too early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timeoutMs = 0;  // one last look: a socket ready at the deadline still counts
                last = true;
            } else {
                timeoutMs = left > INT_MAX ? INT_MAX : static_cast<int>(left);
            }
        }
        // With no eventfd to wake the poll, a wait of 5000 ms is cut into slices of 20 ms so that
        // the flag is seen soon. An endless wait (-1) is sliced as well.
        if (canceller_ != nullptr && cancelFd < 0 && (timeoutMs < 0 || timeoutMs > kCancelPollMs)) {
            timeoutMs = kCancelPollMs;
        }

        pollfd fds[2] = {{socket, events, 0}, {cancelFd, POLLIN, 0}};
        // Without a cancel descriptor the second entry is left out of the poll.
        const nfds_t count = cancelFd >= 0 ? 2 : 1;
        const int n = ::poll(fds, count, timeoutMs);
        if (n < 0) {
            // A signal only interrupts the poll; the next round works out the remaining time from
            // the deadline again.
            if (errno == EINTR) continue;
            return 0;
        }
        // Looked at before the socket, so a cancel wins when both are ready.
        if (count == 2 && fds[1].revents != 0) return kTcpCancelled;
        if ((fds[0].revents & POLLNVAL) != 0) return 0;
        // poll reports POLLERR and POLLHUP even when not asked for. Taking them as ready avoids
        // spinning on a broken connection and lets recv, send or SO_ERROR give the cause.
        if ((fds[0].revents & (events | POLLERR | POLLHUP)) != 0) return 1;
        // Only the zero-timeout look ends in a timeout; a slice that ran out goes round again.
        if (last) return kTcpTimeout;
    }
}

int CTcpLink::WaitReadable(int socket, std::chrono::milliseconds timeout) const {
    return waitFor(socket, POLLIN, deadlineAfter(timeout));
}

int CTcpLink::WaitWritable(int socket, std::chrono::milliseconds timeout) const {
    return waitFor(socket, POLLOUT, deadlineAfter(timeout));
}

// Returns 1 with `address` filled, else a kTcp code. The lookup runs on a detached thread and the
// caller waits on its eventfd through waitFor, so cancel and deadline work as they do for a
// socket.
int CTcpLink::lookUp(const std::string& host, in_addr& address, Deadline deadline, std::string* why) const {
    using Resolve = std::function<int(const std::string&, in_addr&)>;
    // Holds a copy of the custom resolver rather than a reference to this link, because the
    // detached thread may outlive the call and the link. A custom resolver's true becomes 0, its
    // false EAI_NONAME.
    const Resolve resolve = resolver_
                                ? Resolve([custom = resolver_](const std::string& name, in_addr& found) {
                                      return custom(name, found) ? 0 : EAI_NONAME;
                                  })
                                : Resolve(resolveIpv4);
    const auto failedLookup = [&](int failure) {
        tell(why, "cannot resolve " + host + ": " + ::gai_strerror(failure));
        return kTcpError;
    };
    auto lookup = std::make_shared<Lookup>();
    // Resolves on the calling thread when there is no eventfd or no thread to be had; the call
    // then lasts as long as the resolver takes.
    const auto lookUpHere = [&] {
        const int failure = resolve(host, address);
        return failure == 0 ? 1 : failedLookup(failure);
    };
    if (lookup->wake < 0) return lookUpHere();
    try {
        std::thread([lookup, host, resolve] {
            // The thread fills its own variable, not the caller's `address`, which may be gone
            // once the caller has walked away.
            in_addr found{};
            const int failure = resolve(host, found);
            {
                std::lock_guard lock(lookup->mutex);
                lookup->done = true;
                lookup->failure = failure;
                lookup->address = found;
            }
            // Written after the lock is released and the result stored, so a caller woken by it
            // finds done set.
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(lookup->wake, &one, sizeof one);
        }).detach();
    } catch (const std::system_error&) {
        return lookUpHere();
    }
    for (;;) {
        const int w = waitFor(lookup->wake, POLLIN, deadline);
        if (w == kTcpTimeout) tell(why, "no answer from the name lookup of " + host);
        // A failed wait (0) becomes kTcpError; cancel and timeout pass through unchanged. The
        // thread may still be running and keeps its share of the lookup.
        if (w != 1) return w == 0 ? kTcpError : w;
        std::lock_guard lock(lookup->mutex);
        if (lookup->done) {
            if (lookup->failure != 0) return failedLookup(lookup->failure);
            address = lookup->address;
            return 1;
        }
    }
}

// Returns the connected socket, which the caller must Close, or a kTcp code. Every failure after
// the socket is made closes it before returning.
int CTcpLink::Connect(const std::string& host, int port, std::string* why) const {
    if (host.empty()) {
        tell(why, "no address");
        return kTcpError;
    }
    if (port <= 0 || port > 65535) {
        tell(why, "port " + std::to_string(port) + " is not 1 to 65535");
        return kTcpError;
    }
    if (canceller_ != nullptr && canceller_->cancelled()) return kTcpCancelled;  // stopping: start nothing
    // One deadline for lookup and connection together: with a limit of 5 s, a lookup that takes 2
    // s leaves 3 s for the handshake.
    const Deadline deadline = deadlineAfter(limits_.connect);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &target.sin_addr) != 1) {
        const int found = lookUp(host, target.sin_addr, deadline, why);
        if (found != 1) return found;
    }

    // Non-blocking from the start, so that connect returns at once and the waiting is left to
    // waitFor.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        tell(why, errorText(errno));
        return kTcpError;
    }
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // EINTR: the connection goes on in the background, exactly as with EINPROGRESS.
        if (errno != EINPROGRESS && errno != EINTR) {
            tell(why, errorText(errno));
            Close(socket);
            return kTcpError;
        }
        const int w = waitFor(socket, POLLOUT, deadline);
        if (w != 1) {
            if (w == kTcpTimeout) tell(why, "no answer");
            if (w == 0) tell(why, "the connection failed");
            Close(socket);
            return w == 0 ? kTcpError : w;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded, for
        // instance ECONNREFUSED when the peer refused it.
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            tell(why, errorText(error != 0 ? error : errno));
            Close(socket);
            return kTcpError;
        }
    }
    setKeepAlive(socket);
    return socket;
}

// Port 0 is accepted and lets the system choose a free port, which LocalPort can then read.
int CTcpLink::Listen(int port, std::string* why) const {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        tell(why, errorText(errno));
        return kTcpError;
    }
    setKeepAlive(socket);
    // Set before bind, where it takes effect: a restart can then bind the port while old
    // connections are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    // The range test comes first, so bind is never tried with a port the cast above has wrapped:
    // 70000 would have become 4464.
    if (port < 0 || port > 65535 ||
        ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // An out-of-range port never reached bind, so errno says nothing about it and EINVAL
        // stands in.
        const int err = port < 0 || port > 65535 ? EINVAL : errno;
        std::fprintf(stderr, "bind error: %s\n", errorText(err).c_str());
        tell(why, errorText(err));
        Close(socket);
        return kTcpError;
    }
    if (::listen(socket, 10) != 0) {
        tell(why, errorText(errno));
        std::fprintf(stderr, "listen error \n");
        Close(socket);
        return kTcpError;
    }
    std::printf("begin listen\n");
    std::fflush(stdout);
    return socket;
}

int CTcpLink::Accept(int listenSocket, sockaddr_in* peer) const {
    sockaddr_in local{};
    sockaddr_in* address = peer != nullptr ? peer : &local;
    // Cleared before any return, so a failed call leaves zeros in `peer` rather than an old
    // address.
    std::memset(address, 0, sizeof *address);
    if (listenSocket < 0) return -1;
    socklen_t size = sizeof *address;
    int socket = -1;
    do {
        // On a socket from Listen this does not block: with no connection pending it fails and the
        // result is -1. The new socket does not inherit non-blocking mode on Linux, so the flags
        // are given here.
        socket = ::accept4(listenSocket, reinterpret_cast<sockaddr*>(address), &size,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (socket < 0 && errno == EINTR);
    if (socket < 0) return -1;
    setKeepAlive(socket);
    return socket;
}

void CTcpLink::Close(int socket) {
    // close is not retried after EINTR: on Linux the descriptor is gone either way.
    if (socket >= 0) ::close(socket);
}

// Returns the number of bytes of one successful recv, at least 1, or a kTcp code, never 0.
int CTcpLink::receiveBefore(int socket, std::span<std::uint8_t> buffer, Deadline deadline) const {
    if (buffer.empty() || socket < 0) return kTcpError;
    for (;;) {
        // Tried before any wait, so bytes that have already arrived are taken without a poll, even
        // at a deadline that has just passed.
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return kTcpError;  // the peer closed the connection
        if (errno == EINTR) continue;
        if (!wouldBlock(errno)) return kTcpError;
        const int w = waitFor(socket, POLLIN, deadline);
        if (w == 0) return kTcpError;
        if (w != 1) return w;
    }
}

int CTcpLink::RecvSome(int socket, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) const {
    // The count is returned as an int; a larger buffer is only filled in part, which a partial
    // read allows.
    if (buffer.size() > INT_MAX) buffer = buffer.first(INT_MAX);
    return receiveBefore(socket, buffer, deadlineAfter(timeout));
}

int CTcpLink::RecvAll(int socket, std::span<std::uint8_t> buffer) const {
    // Refused rather than shortened, because success here means that the whole buffer was filled.
    if (buffer.size() > INT_MAX) return kTcpError;
    const Deadline deadline = deadlineAfter(limits_.transfer);
    std::size_t got = 0;
    while (got < buffer.size()) {
        const int n = receiveBefore(socket, buffer.subspan(got), deadline);
        // The bytes received so far stay in the buffer, but their number is not reported.
        if (n < 0) return n;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<int>(got);
}

int CTcpLink::RecvUntil(int socket, LineBuffer& buffer, std::string& line,
                        std::string_view terminator) const {
    line.clear();
    const Deadline deadline = deadlineAfter(limits_.transfer);
    for (;;) {
        // The buffer comes before the socket: an earlier recv may have brought several lines, and
        // waiting for more could then time out with a whole line at hand.
        if (auto next = buffer.takeLine(terminator)) {
            line = std::move(*next);
            return 1;
        }
        if (buffer.full()) {
            // A line longer than the buffer can never complete: hand the text out for the log.
            line.assign(buffer.held());
            buffer.clear();
            return 0;
        }
        // The space is not empty here, since a full buffer has returned above; receiveBefore would
        // treat an empty one as an error.
        const int n = receiveBefore(socket, buffer.writableSpace(), deadline);
        if (n == kTcpCancelled) return kTcpCancelled;
        // Timeout, a closed connection and errors all become 0, and an unfinished line stays in
        // the buffer.
        if (n < 0) return 0;
        buffer.commit(static_cast<std::size_t>(n));
    }
}

int CTcpLink::RecvReply(int socket, LineBuffer& buffer, std::string& line, std::string_view terminator,
                        int expectedCode) const {
    const int got = RecvUntil(socket, buffer, line, terminator);
    if (got != 1) return got == kTcpCancelled ? kTcpCancelled : 0;
    // `line` keeps the reply even when the code differs, so the caller can still show it. A line
    // without a code gives -1.
    return ReplyCode(line) == expectedCode ? 1 : 0;
}

int CTcpLink::SendAll(int socket, std::span<const std::uint8_t> data) const {
    if (data.size() > INT_MAX || socket < 0) return kTcpError;
    const Deadline deadline = deadlineAfter(limits_.transfer);
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error; without it
        // SIGPIPE would by default end the process.
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !wouldBlock(errno)) {
            std::perror("write_all :");
            return kTcpError;
        }
        // The send buffer is full: wait for room, then go on from `sent`. A timeout is reported as
        // kTcpError, only a cancel keeps its own code.
        const int w = waitFor(socket, POLLOUT, deadline);
        if (w == kTcpCancelled) return kTcpCancelled;
        if (w != 1) return kTcpError;
    }
    return static_cast<int>(sent);
}

int CTcpLink::SendAll(int socket, std::string_view text) const {
    return SendAll(socket, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                         text.size()));
}

int CTcpLink::SetNonBlocking(int socket) {
    if (socket < 0) return 0;
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0) return 0;
    // The flags read above are kept and O_NONBLOCK added, as F_SETFL replaces the whole set.
    return ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0 ? 1 : 0;
}

int CTcpLink::LocalPort(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
        local.sin_family != AF_INET) {
        return -1;
    }
    // The kernel gives the port in network byte order.
    return ntohs(local.sin_port);
}

// Reads only the first three characters: "220 ready" goes 2, 22, 220, while "22" or "2x0" gives
// -1. What follows the digits is not checked.
int CTcpLink::ReplyCode(std::string_view line) {
    if (line.size() < 3) return -1;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = line[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

}  // namespace net

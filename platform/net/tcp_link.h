// CTcpLink: the small TCP helper that both link transports use for their sockets (POSIX).
//
// Sockets are plain file descriptors: any value >= 0 is a socket, -1 (kNoSocket) means none.
// Every operation takes the socket it works on; the helper keeps no socket state. It holds only
// its configuration: the canceller that every wait watches and the time limits. Set those before
// the helper is shared; after that its operations may be called from any thread (the link
// thread receives while the GUI thread sends).
//
// Results (ints, as the callers test them):
//   Connect, Listen, Accept: the socket, or a negative value (no socket was kept open).
//   waits:    1 ready, 0 error, kTcpTimeout (-2) time-out.
//   transfers: the byte count, kTcpError (-1) error or peer closed, kTcpTimeout (-2) time-out.
//   lines:    1 done, 0 failed (error, time-out, full buffer, or for RecvReply another code).
//   Every operation that waits returns kTcpCancelled (-3) at once when the canceller fires (or has
//   fired and was not reset); a caller that tests for success treats it as a failure, a caller
//   that loops must end its loop on it.
//
// The helper expects non-blocking sockets (Connect and Accept make them so): a blocking socket
// could block in a receive or send where no canceller can reach it. Closing a socket from
// another thread does not end a wait on it: cancel, join the waiting thread, then Close.
// Limits are measured on the steady clock from the start of each call.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/canceller.h"
#include "platform/net/line_buffer.h"

namespace net {

inline constexpr int kNoSocket = -1;
inline constexpr int kTcpError = -1;
inline constexpr int kTcpTimeout = -2;
inline constexpr int kTcpCancelled = -3;

// A time-out that never expires (the wait ends only on readiness, error or cancellation).
inline constexpr std::chrono::milliseconds kNoTimeLimit{-1};

// Looks a host name up for IPv4: true with the address, false when it cannot be resolved. It
// runs on a helper thread that may outlive the call (a cancelled Connect does not wait for it), so
// it must own whatever it uses.
using HostResolver = std::function<bool(const std::string& host, in_addr& address)>;

struct TcpLimits {
    // Whole-call limit of RecvAll, SendAll and RecvUntil/RecvReply.
    std::chrono::milliseconds transfer{std::chrono::seconds(300)};
    // Whole-call limit of Connect: name lookup plus the connection.
    std::chrono::milliseconds connect{std::chrono::seconds(30)};
};

class CTcpLink {
  public:
    explicit CTcpLink(const Canceller* canceller = nullptr, TcpLimits limits = {})
        : canceller_(canceller), limits_(limits) {}

    // Configuration; not to be changed while another thread uses the helper. The canceller is
    // not owned and must outlive every call.
    void SetCanceller(const Canceller* canceller) { canceller_ = canceller; }
    void SetLimits(TcpLimits limits) { limits_ = limits; }
    // The host-name lookup of Connect; empty (the default): getaddrinfo. Tests see through it
    // which hosts are looked up.
    void SetResolver(HostResolver resolver) { resolver_ = std::move(resolver); }
    const TcpLimits& Limits() const { return limits_; }

    // Connects to `host` (a dotted IPv4 number, taken as is without any lookup; else a host
    // name looked up for IPv4 through the resolver) on `port` (1..65535). The connect is
    // non-blocking and cancellable and ends after the connect limit. The socket comes back
    // non-blocking, close-on-exec, with keep-alive on. Returns the socket, kTcpError (refused, unreachable,
    // unknown host, bad argument), kTcpTimeout or kTcpCancelled (also at once, without connecting, when the
    // canceller has already fired).
    // `why`, when given, receives the reason of a failure or time-out (the resolver's answer for
    // a host that cannot be looked up, the system's text for a refusal), for a log line or the
    // user; it is left alone on success and on cancellation.
    int Connect(const std::string& host, int port, std::string* why = nullptr) const;

    // Listens on every local IPv4 address on `port` (0 takes any free port; see LocalPort) with
    // SO_REUSEADDR, keep-alive, non-blocking, close-on-exec and a backlog of 10. Prints
    // "begin listen\n" on success; "bind error: <reason>\n" or "listen error \n" and returns
    // kTcpError on failure.
    // `why`, when given, receives the reason of a failure (the system's text).
    int Listen(int port, std::string* why = nullptr) const;

    // Takes one pending connection without waiting (wait with WaitReadable on the listening
    // socket first). `peer`, when given, is zeroed and then receives the peer's address. The new
    // socket is non-blocking, close-on-exec, keep-alive. Returns it, or -1 when none is pending
    // or on error; errno then tells which (EAGAIN when none is pending).
    int Accept(int listenSocket, sockaddr_in* peer = nullptr) const;

    // Closes a socket (>= 0); a negative value does nothing.
    static void Close(int socket);

    // Waits for the socket to become readable (or writable): 1 ready (also when the peer has
    // closed or the socket has an error, so that the next receive reports it), kTcpTimeout,
    // 0 on error (including a negative socket), kTcpCancelled. `timeout` kNoTimeLimit waits
    // without limit. An interrupted wait goes on with the time that is left.
    int WaitReadable(int socket, std::chrono::milliseconds timeout) const;
    int WaitWritable(int socket, std::chrono::milliseconds timeout) const;

    // Receives exactly buffer.size() bytes within the transfer limit: the count, kTcpError (error
    // or the peer closed), kTcpTimeout or kTcpCancelled.
    int RecvAll(int socket, std::span<std::uint8_t> buffer) const;

    // Receives what is there (at least one byte, at most buffer.size()), waiting up to `timeout`
    // for it: the count, kTcpError (error, peer closed or an empty buffer), kTcpTimeout or
    // kTcpCancelled. The packet reader receives through this into its frame scanner.
    int RecvSome(int socket, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) const;

    // Hands out the next line of the connection, without its terminator, from `buffer` (the
    // connection's own) and receives more text into it only while no whole line is buffered.
    // Text behind the line stays in `buffer` for the next call. Returns 1 with the line in
    // `line`; 0 on a receive error, the peer's close, the transfer limit, or a full buffer
    // without a terminator (then `line` gets the buffered text, for the log, and the buffer is
    // emptied); kTcpCancelled when cancelled.
    int RecvUntil(int socket, LineBuffer& buffer, std::string& line, std::string_view terminator) const;

    // RecvUntil, then the line's reply code (ReplyCode): 1 when it equals `expectedCode`, 0 when
    // it differs, the line has no code, or no line came; kTcpCancelled when cancelled. `line`
    // holds what was received in every case, for the log.
    int RecvReply(int socket, LineBuffer& buffer, std::string& line, std::string_view terminator,
                  int expectedCode) const;

    // Sends every byte within the transfer limit, never raising SIGPIPE. Returns the count;
    // kTcpError on failure (a send error is printed through perror with the prefix
    // "write_all :") or when the limit passes; kTcpCancelled when cancelled.
    int SendAll(int socket, std::span<const std::uint8_t> data) const;
    int SendAll(int socket, std::string_view text) const;

    // Turns non-blocking mode on: 1 done, 0 failed.
    static int SetNonBlocking(int socket);
    // The local port a socket is bound to, or -1.
    static int LocalPort(int socket);
    // The number in the first three characters of a reply line when all three are decimal
    // digits ("201 The data port..." gives 201), else -1.
    static int ReplyCode(std::string_view line);

  private:
    using Deadline = std::chrono::steady_clock::time_point;

    static Deadline deadlineAfter(std::chrono::milliseconds limit);
    int waitFor(int socket, short events, Deadline deadline) const;
    // One receive of at least a byte, waiting until `deadline`: RecvSome with a deadline.
    int receiveBefore(int socket, std::span<std::uint8_t> buffer, Deadline deadline) const;
    int lookUp(const std::string& host, in_addr& address, Deadline deadline, std::string* why) const;

    const Canceller* canceller_ = nullptr;
    TcpLimits limits_;
    HostResolver resolver_;
};

}  // namespace net

// CClientTransport: client mode. The monitor connects to the instrument's command port, logs in
// with a text dialogue of CR LF lines and three-digit reply codes, learns a data port and a
// session code, connects to the data port, proves itself there with frame 0x77EE and switches
// the streams on. Frames then travel on the data connection both ways; the command connection
// stays open and is not read again.
//
//   monitor                                   instrument (command connection unless noted)
//   connect to address:port                   "100 ..."
//   "<user>"                                  "101 ..."
//   "<password>"                              "200 ..."  then  "201 The data port is <port> <<code>>"
//   connect to address:<port> (data)
//   frame 0x77EE with the code (data)         "202 ..."
//   "RTS ON <channel list>"                   "204 ..." and "103 ..."
//   "RSTAT ON"                                "207 ..." and "103 ..."
//   "BROADCAST ON"                            "210 ..."  -> logged in
//
// Replies are read line by line with a line buffer, so a reply split across segments and
// several replies in one segment both work; a reply is a line that begins with its code. The
// session code (between the token's first '<' and last '>') must fit its 40-byte field and the
// data port must be 1..65535, else the attempt fails with a log line. The password goes over
// the wire in clear text (the instrument's protocol; use trusted networks) and is never logged;
// logged instrument text has its control characters escaped and its session code masked.
//
// Threads and stopping: as CLinkTransport. Send goes out on the data connection and only while
// logged in (a frame before the session code would spoil the login).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "monitor/core/link/link_transport.h"
#include "platform/net/line_buffer.h"
#include "protocol/login.h"

namespace monitor {

// The result of one login attempt. Refused: the instrument answered the user name or the
// password with a 4xx or 5xx reply (a wrong user or password).
enum class LoginResult { LoggedIn, Failed, Refused, Stopped };

class CClientTransport final : public CLinkTransport {
  public:
    explicit CClientTransport(LinkTransportOptions options = {});
    ~CClientTransport() override;

    // Prepare, then Connect. Returns 1 (0 only when the buffers cannot be allocated); it blocks
    // until logged in or until the canceller fires.
    int Open(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) override;
    // Open without connecting: copies the site, builds the channel list, makes the buffers.
    int Prepare(const SiteLinkRecord& site, const std::filesystem::path& logDirectory);
    // Tries to log in until it succeeds (1) or the canceller fires (0). After each failed
    // attempt: "connect <address> error! <reason>" in the day log (for a refusal the one line
    // "connect <address> error! Login refused: <reply>"), both sockets closed, retryPause. The
    // reason (ConnectProblem) names the step: the connect's failure, or the reply that did not
    // come (what came instead, the instrument's close, the time limit or the receive error).
    int Connect() override;
    // One login attempt (the steps above).
    LoginResult TryConnect();
    // Closes both connections and clears the logged-in flag.
    int Close() override;
    // While logged in: waits (sendWritable) for the data connection, then sends: 1 or 0.
    int Send(std::span<const std::uint8_t> frame) override;
    // "PKG ON a b c/d/e" on the command connection: the send result.
    int RequestResend(int a, int b, int c, int d, int e) override;
    // 1 when logged in with both connections open, else 0.
    int GetState() const override;
    // True when the last finished login attempt was refused (until one succeeds or fails
    // otherwise). Any thread.
    bool LoginRefused() const override { return loginRefused_.load(std::memory_order_acquire); }

    // "chn_id/samp/phase/data_cnt" of the first three entries in use, joined by ','.
    static std::string BuildChannelList(const SiteLinkRecord& site);
    // The 0x77EE frame carrying `code` (at most 40 bytes, zero padded); empty when too long.
    static std::vector<std::uint8_t> SessionCodeFrame(std::string_view code);

    // The data port and the session code learnt at the last login (link thread).
    int DataPort() const { return dataPort_; }
    const std::string& SessionCode() const { return sessionCode_; }

  private:
    LoginResult attempt();
    // Reads the next reply line: 1 line read, 0 failed, kTcpCancelled.
    int readLine(int socket, std::string& line);
    // Reads the next line and checks its code: 1 it matches, 0 not (or nothing came),
    // kTcpCancelled.
    int readReply(int socket, int expectedCode, std::string& line);
    // A login step's reply that did not match as a result: a 4xx/5xx line is a refusal (one
    // day-log line with the reply), anything else a failure (replyMissing), a cancel a stop.
    LoginResult loginStepFailed(int got, int socket, std::string_view expected, const std::string& line);
    // A reply `expected` that did not come as a result: Stopped for a cancel, else Failed with
    // the reason (missingReply) as the connect problem.
    LoginResult replyMissing(int got, int socket, std::string_view expected, const std::string& line) const;
    // Why `expected` did not come on `socket`: the line that came instead (`line`, escaped and
    // cut), else the instrument's close, the time limit or the receive error.
    std::string missingReply(int socket, std::string_view expected, const std::string& line) const;
    void sendLine(int socket, std::string_view text);
    // Instrument text for the day log: the password and the session code masked, escaped, cut
    // to `maxBytes`. Every line that carries instrument text goes through here.
    std::string safePeerText(std::string_view text, std::size_t maxBytes = kPeerTextMaxBytes) const;
    void logPeerText(std::string_view text);
    bool parseDataPortLine(const std::string& line);
    std::string connectErrorText() const;  // "connect <address> error!"
    // Instrument text quoted in a reason (pane 2 shows it too): at most this many bytes.
    static constexpr std::size_t kReasonPeerTextBytes = 80;
    void closeBoth();

    std::string channelList_;
    std::string sessionCode_;
    int dataPort_ = 0;
    net::LineBuffer commandLines_;
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> loginRefused_{false};
};

}  // namespace monitor

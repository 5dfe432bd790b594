#include "monitor/core/link/client_transport.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/protect/secret_memory.h"
#include "platform/text/number_format.h"
#include "protocol/instrument_frame.h"

namespace monitor {
namespace {

constexpr std::string_view kEol = "\r\n";
// The longest receive of the wait for "204": the link clock is looked at again after each.
constexpr std::chrono::milliseconds kStreamsOnSlice{100};

std::vector<std::string_view> splitBlanks(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

}  // namespace

CClientTransport::CClientTransport(LinkTransportOptions options)
    : CLinkTransport(formats::LinkSide::Client, std::move(options)) {}

CClientTransport::~CClientTransport() {
    Close();
}

std::string CClientTransport::BuildChannelList(const SiteLinkRecord& site) {
    std::string list;
    for (std::size_t i = 0; i < 3; ++i) {
        const ChannelFormat& f = site.formats[i];
        if (f.data_cnt == 0) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(f.chn_id) + '/' + std::to_string(f.samp) + '/' + std::to_string(f.phase) +
                '/' + std::to_string(f.data_cnt);
    }
    return list;
}

std::vector<std::uint8_t> CClientTransport::SessionCodeFrame(std::string_view code) {
    if (code.size() > kSessionCodeBytes) return {};
    InstrumentFrame frame(kSessionCodeFrame);
    frame.payload().bytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(code.data()), code.size()));
    frame.payload().zeros(kSessionCodeBytes - code.size());
    return frame.bytes();
}

int CClientTransport::Prepare(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) {
    loggedIn_.store(false, std::memory_order_release);
    if (prepareOpen(site, logDirectory) == 0) return 0;
    channelList_ = BuildChannelList(site);
    commandLines_.clear();
    return 1;
}

int CClientTransport::Open(const SiteLinkRecord& site, const std::filesystem::path& logDirectory) {
    if (Prepare(site, logDirectory) == 0) return 0;
    Connect();
    return 1;
}

void CClientTransport::closeBoth() {
    loggedIn_.store(false, std::memory_order_release);
    closePrimarySocket();
    closeDataSocket();
}

int CClientTransport::Close() {
    closeBoth();
    dayLog().flush();
    return 1;
}

int CClientTransport::Connect() {
    for (;;) {
        if (stopRequested()) return 0;
        const LoginResult result = TryConnect();
        if (result == LoginResult::LoggedIn) return 1;
        closeBoth();
        if (result == LoginResult::Stopped) return 0;
        // A refusal has written its one line, which names the address and the reply; any other
        // failure names its reason when it has one (an address that cannot be resolved...).
        if (result != LoginResult::Refused) {
            const std::string why = ConnectProblem();
            dayLog().write(why.empty() ? connectErrorText() : connectErrorText() + " " + why);
        }
        if (!pause(timeouts().retryPause)) return 0;
    }
}

int CClientTransport::GetState() const {
    if (!loggedIn_.load(std::memory_order_acquire)) return kLinkNotConnected;
    return primarySocket() >= 0 && dataSocket() >= 0 ? kLinkConnected : kLinkNotConnected;
}

int CClientTransport::Send(std::span<const std::uint8_t> frame) {
    if (!loggedIn_.load(std::memory_order_acquire)) return 0;
    const int socket = duplicateDataSocket();
    if (socket < 0) return 0;
    const int sent = sendOn(socket, frame);
    net::CTcpLink::Close(socket);
    return sent;
}

int CClientTransport::RequestResend(int a, int b, int c, int d, int e) {
    char text[96];
    std::snprintf(text, sizeof text, "PKG ON %d %d %d/%d/%d\r\n", a, b, c, d, e);
    const int socket = duplicatePrimarySocket();
    if (socket < 0) return 0;
    const std::string_view line(text);
    const int sent = sendOn(socket, std::span<const std::uint8_t>(
                                        reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    net::CTcpLink::Close(socket);
    return sent;
}

// --- login ---------------------------------------------------------------------------------

int CClientTransport::readLine(int socket, std::string& line) {
    const int got = tcp().RecvUntil(socket, commandLines_, line, kEol);
    return got == net::kTcpCancelled ? net::kTcpCancelled : (got == 1 ? 1 : 0);
}

int CClientTransport::readReply(int socket, int expectedCode, std::string& line) {
    const int got = readLine(socket, line);
    if (got != 1) return got;
    return net::CTcpLink::ReplyCode(line) == expectedCode ? 1 : 0;
}

void CClientTransport::sendLine(int socket, std::string_view text) {
    // A failed send is not reported here: the reply that does not come ends the attempt.
    std::string line(text);
    line += kEol;
    tcp().SendAll(socket, line);
    protect::wipe(line);  // the password's line leaves no copy behind
}

std::string CClientTransport::safePeerText(std::string_view text, std::size_t maxBytes) const {
    // The password is masked before the text is cut, so no part of it survives a cut.
    return escapePeerText(maskSessionCode(maskSecret(text, Site().password)), maxBytes);
}

void CClientTransport::logPeerText(std::string_view text) {
    dayLog().write(safePeerText(text));
}

bool CClientTransport::parseDataPortLine(const std::string& line) {
    // "201 The data port is %d %s"
    const auto tokens = splitBlanks(line);
    if (tokens.size() < 7 || tokens[0] != "201" || tokens[1] != "The" || tokens[2] != "data" ||
        tokens[3] != "port" || tokens[4] != "is") {
        dayLog().write("Bad data port reply: " + safePeerText(line));
        return false;
    }
    const auto port = text::parseInteger<int>(tokens[5]);
    if (!port || *port < 1 || *port > 65535) {
        dayLog().write("Bad data port: " + safePeerText(tokens[5], 16));
        return false;
    }
    const std::string_view token = tokens[6];
    const std::size_t open = token.find('<');
    const std::size_t close = token.rfind('>');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) {
        dayLog().write("Bad session code in the data port reply");
        return false;
    }
    const std::string_view code = token.substr(open + 1, close - open - 1);
    if (code.size() > kSessionCodeBytes) {
        dayLog().write("Session code longer than " + std::to_string(kSessionCodeBytes) + " bytes (" +
                       std::to_string(code.size()) + ")");
        return false;
    }
    dataPort_ = *port;
    sessionCode_.assign(code);
    return true;
}

std::string CClientTransport::connectErrorText() const {
    return "connect " + Site().ip_addr + " error!";
}

std::string CClientTransport::missingReply(int socket, std::string_view expected,
                                           const std::string& line) const {
    const std::string missing = std::string(expected) + " did not come: ";
    if (!line.empty()) return missing + "\"" + safePeerText(line, kReasonPeerTextBytes) + "\" came instead";
    // No line at all: the connection ended, failed, or stayed silent until the limit.
    char byte = 0;
    const ssize_t n = socket >= 0 ? ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) : -1;
    if (n == 0) return missing + "the instrument closed the connection";
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(tcp().Limits().transfer).count();
        return missing + "nothing came within " + std::to_string(seconds) + " s";
    }
    if (n < 0) return missing + std::strerror(errno);
    return missing + "no whole line came";
}

LoginResult CClientTransport::replyMissing(int got, int socket, std::string_view expected,
                                           const std::string& line) const {
    if (got == net::kTcpCancelled) return LoginResult::Stopped;
    setConnectProblem(missingReply(socket, expected, line));
    return LoginResult::Failed;
}

LoginResult CClientTransport::loginStepFailed(int got, int socket, std::string_view expected,
                                              const std::string& line) {
    if (got == net::kTcpCancelled) return LoginResult::Stopped;
    const int code = net::CTcpLink::ReplyCode(line);
    if (got == 0 && code >= 400 && code <= 599) {
        dayLog().write(connectErrorText() + " Login refused: " + safePeerText(line));
        return LoginResult::Refused;
    }
    return replyMissing(got, socket, expected, line);
}

LoginResult CClientTransport::TryConnect() {
    loggedIn_.store(false, std::memory_order_release);
    closeBoth();
    const LoginResult result = attempt();
    if (result == LoginResult::LoggedIn) {
        resetReader();
        connectionEstablished();
        loggedIn_.store(true, std::memory_order_release);
    } else {
        closeBoth();
    }
    if (result != LoginResult::Stopped)
        loginRefused_.store(result == LoginResult::Refused, std::memory_order_release);
    return result;
}

LoginResult CClientTransport::attempt() {
    using enum LoginResult;
    const std::string& address = Site().ip_addr;
    sessionCode_.clear();
    dataPort_ = 0;
    commandLines_.clear();
    std::string line;
    // Every failure after the connect leaves its reason for the day log and pane 2 (an earlier
    // attempt's reason never stands for it).

    // 1. Command connection and greeting.
    std::string why;
    const int command = tcp().Connect(address, Site().cmd_port, &why);
    if (command == net::kTcpCancelled) return Stopped;
    if (command < 0) {
        setConnectProblem(why);
        return Failed;
    }
    setPrimarySocket(command);
    if (int got = readReply(command, 100, line); got != 1)
        return replyMissing(got, command, "the greeting 100", line);

    // 2. User. An instrument may refuse an unknown user here already.
    sendLine(command, Site().user);
    if (int got = readReply(command, 101, line); got != 1)
        return loginStepFailed(got, command, "the reply 101 to the user name", line);

    // 3. Password (clear text: the instrument's protocol).
    sendLine(command, Site().password);
    if (int got = readReply(command, 200, line); got != 1) {
        const LoginResult result = loginStepFailed(got, command, "the reply 200 to the password", line);
        if (result == Failed) logPeerText(line);
        return result;
    }

    // 4./5. Data port and session code: the next line, which may have come with the 200 line.
    if (int got = readReply(command, 201, line); got != 1) {
        if (got != net::kTcpCancelled) logPeerText(line);
        return replyMissing(got, command, "the data port line 201", line);
    }
    if (!parseDataPortLine(line)) {
        setConnectProblem("the data port line 201 cannot be used");
        return Failed;
    }

    // 6. Data connection.
    const int data = tcp().Connect(address, dataPort_, &why);
    if (data == net::kTcpCancelled) return Stopped;
    if (data < 0) {
        setConnectProblem("data port " + std::to_string(dataPort_) + ": " + why);
        dayLog().write("Can not connect to data server");
        return Failed;
    }
    setDataSocket(data);

    // 7. Session code on the data connection, confirmed on the command connection.
    const std::vector<std::uint8_t> proof = SessionCodeFrame(sessionCode_);
    if (sendOn(data, proof) != 1) {
        if (stopRequested()) return Stopped;
        dayLog().write("Can not send authentication code");
        setConnectProblem("the session code could not be sent on data port " + std::to_string(dataPort_));
        return Failed;
    }
    if (int got = readReply(command, 202, line); got != 1) {
        if (got != net::kTcpCancelled) logPeerText(line);
        return replyMissing(got, command, "the reply 202 to the session code", line);
    }

    // 8. Streams on: every line up to "204" goes to the log; the wait ends after streamsOnWait
    // and the login goes on without it. The wait is measured on the link clock, in receives of
    // at most kStreamsOnSlice, so that a test's clock can run the real wait. It starts before
    // the line goes out: whoever sees the line has seen the wait begin.
    const auto waitEnd = now() + timeouts().streamsOnWait;
    sendLine(command, "RTS ON " + channelList_);
    bool saw103 = false;
    for (;;) {
        if (std::optional<std::string> next = commandLines_.takeLine(kEol)) {
            line = std::move(*next);
            logPeerText(line);
            const int code = net::CTcpLink::ReplyCode(line);
            if (code == 103) saw103 = true;
            if (code == 204) break;
            continue;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(waitEnd - now());
        if (left <= std::chrono::milliseconds::zero()) break;  // the wait is over
        if (commandLines_.full()) {
            logPeerText(std::string(commandLines_.held()));
            setConnectProblem("a reply line after RTS ON longer than any reply");
            return Failed;
        }
        const int got =
            tcp().RecvSome(command, commandLines_.writableSpace(), std::min(left, kStreamsOnSlice));
        if (got == net::kTcpCancelled) return Stopped;
        if (got == net::kTcpTimeout) continue;
        if (got <= 0) return replyMissing(0, command, "the reply 204 to RTS ON", {});  // closed or failed
        commandLines_.commit(static_cast<std::size_t>(got));
    }

    // 9. "103", unless it came during the wait.
    if (!saw103) {
        if (int got = readReply(command, 103, line); got != 1)
            return replyMissing(got, command, "the reply 103 to RTS ON", line);
    }

    // 10. Status reports on.
    sendLine(command, "RSTAT ON");
    if (int got = readReply(command, 207, line); got != 1)
        return replyMissing(got, command, "the reply 207 to RSTAT ON", line);
    if (int got = readReply(command, 103, line); got != 1)
        return replyMissing(got, command, "the reply 103 to RSTAT ON", line);

    // 11. Broadcast on.
    sendLine(command, "BROADCAST ON");
    if (int got = readReply(command, 210, line); got != 1)
        return replyMissing(got, command, "the reply 210 to BROADCAST ON", line);
    return LoggedIn;
}

}  // namespace monitor

/*
 * Runs one worker thread that serves one monitor connection at a time, either by connecting out or
 * by accepting a command connection and taking it through the login to obtain a data socket. Both
 * ways lead to stream, a single poll loop that queues generated packets, status reports and
 * answers in one output buffer, and then to closeConnection. Start must prepare the canceller and
 * any listening sockets before the worker exists, and Stop must join the worker before closing
 * them. Observers share state with the worker through atomics and two mutexes, one for the records
 * and the log, one for the responder; the two are not held together.
 */
#include "tools/instrument-sim/instrument_simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "platform/net/line_buffer.h"
#include "platform/text/hex_code.h"
#include "protocol/frame_codes.h"
#include "protocol/frame_scanner.h"
#include "protocol/instrument_frame.h"
#include "protocol/login.h"
#include "tools/instrument-sim/sim_packets.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kEol = "\r\n";
// How long the simulator waits for each step of the monitor's login.
constexpr auto kLoginStepLimit = 30s;
// Output buffered ahead in fast mode before the simulator waits for the connection.
constexpr std::size_t kOutputAhead = 256 * 1024;
// How long a closing connection waits for the monitor to close its end.
constexpr auto kCloseDrainLimit = 2s;

using text::hexCode;

}  // namespace

// The initialisers depend on the declaration order in the class: options_ comes before responder_,
// which reads options_ because the parameter has been moved from, and canceller_ comes before
// tcp_, which keeps a pointer to it. Reordering those members would break this.
InstrumentSimulator::InstrumentSimulator(SimulatorOptions options, std::ostream* log)
    : options_(std::move(options)),
      log_(log != nullptr ? log : &std::cerr),
      tcp_(&canceller_, net::TcpLimits{kLoginStepLimit, 5s}),
      responder_(options_.instrument) {
    // Only the starting value comes from the options. The worker reads the atomic from here on, so
    // setSilent can change it while a connection runs.
    silent_.store(options_.faults.silent);
}

// A std::thread destroyed while still joinable terminates the program, so the worker has to be
// joined here even when nobody called Stop.
InstrumentSimulator::~InstrumentSimulator() {
    Stop();
}

// Returns a copy made under the lock, as the other record observers do; a reference would let the
// caller read while another thread writes.
std::string InstrumentSimulator::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::vector<std::uint16_t> InstrumentSimulator::receivedCodes() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> InstrumentSimulator::commandLines() const {
    std::lock_guard lock(mutex_);
    return commandLines_;
}

std::vector<std::uint8_t> InstrumentSimulator::sessionFrame() const {
    std::lock_guard lock(mutex_);
    return sessionFrame_;
}

// Uses stateMutex_ rather than mutex_ because the worker changes the responder while it answers
// frames and builds status reports.
InstrumentState InstrumentSimulator::instrumentState() const {
    std::lock_guard lock(stateMutex_);
    return responder_.state();
}

int InstrumentSimulator::statusReportsSent() const {
    std::lock_guard lock(stateMutex_);
    return responder_.statusReportsSent();
}

// Takes mutex_ itself, and std::mutex is not recursive, so it must not be called with mutex_ held.
// This is why callers close their lock scope before they log.
void InstrumentSimulator::log(const std::string& line) const {
    std::lock_guard lock(mutex_);
    *log_ << "instrument-sim: " << line << '\n';
    log_->flush();
}

void InstrumentSimulator::recordLine(std::string line) {
    std::lock_guard lock(mutex_);
    commandLines_.push_back(std::move(line));
}

bool InstrumentSimulator::pause(std::chrono::milliseconds duration) const {
    // A stop ends the pause at once.
    return net::pauseUnlessCancelled(&canceller_, duration);
}

// The joinable test also refuses a restart after the worker has ended by itself: the thread stays
// joinable until Stop joins it. That refusal leaves error_ as it was, while the failures below set
// it.
bool InstrumentSimulator::Start() {
    if (worker_.joinable()) return false;
    if (!isLoopbackAddress(options_.host)) {
        std::lock_guard lock(mutex_);
        error_ = "the simulator works on loopback addresses only, not " + options_.host;
        return false;
    }
    // Stop leaves the canceller triggered, so a start after a stop has to reset it or the worker's
    // loops would end at once.
    canceller_.reset();
    if (canceller_.fd() < 0) {
        std::lock_guard lock(mutex_);
        error_ = "no eventfd for the stop signal";
        return false;
    }
    // Server mode opens nothing here: host and port then name the monitor's address, and the
    // worker connects to it.
    if (options_.mode == SimMode::Client) {
        // Bound to the given address only (loopback by default), unlike CTcpLink::Listen.
        auto listenOn = [&](int port) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (s < 0) return -1;
            // Lets a restarted simulator bind the same port while old connections on it are still
            // in TIME_WAIT.
            const int on = 1;
            ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_port = htons(static_cast<std::uint16_t>(port));
            if (::inet_pton(AF_INET, options_.host.c_str(), &local.sin_addr) != 1 ||
                ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(s, 4) != 0) {
                ::close(s);
                return -1;
            }
            return s;
        };
        commandListener_ = listenOn(options_.port);
        // The data port is tried only once the command port is open, so on failure the command
        // listener is the only socket that can be left to close.
        dataListener_ = commandListener_ >= 0 ? listenOn(options_.dataPort) : -1;
        if (commandListener_ < 0 || dataListener_ < 0) {
            net::CTcpLink::Close(commandListener_);
            commandListener_ = -1;
            std::lock_guard lock(mutex_);
            error_ = "cannot listen on " + options_.host + " port " + std::to_string(options_.port) + " or " +
                     std::to_string(options_.dataPort);
            return false;
        }
        // The ports are read back from the sockets because a configured port 0 makes the kernel
        // choose one; the login announces this stored data port by default.
        commandPort_.store(net::CTcpLink::LocalPort(commandListener_));
        dataPort_.store(net::CTcpLink::LocalPort(dataListener_));
        log("listening for the monitor on " + options_.host + " port " + std::to_string(commandPort_.load()) +
            " (data port " + std::to_string(dataPort_.load()) + ")");
    }
    // Set before the thread starts. Set afterwards, it could overwrite the false that a quickly
    // finished run has already stored, and running() would stay true.
    running_.store(true);
    worker_ = std::thread([this] { run(); });
    return true;
}

// The order matters: cancel wakes the worker from its waits, join makes sure it no longer uses the
// listeners, and only then are they closed. Closing them earlier could let the worker poll a
// descriptor number already reused for something else.
void InstrumentSimulator::Stop() {
    canceller_.cancel();
    if (worker_.joinable()) worker_.join();
    net::CTcpLink::Close(commandListener_);
    net::CTcpLink::Close(dataListener_);
    commandListener_ = -1;
    dataListener_ = -1;
    running_.store(false);
}

void InstrumentSimulator::run() {
    if (options_.mode == SimMode::Server) {
        runServer();
    } else {
        runClient();
    }
    // Reached also when the worker ends on its own, for example at the connection limit, so
    // running() turns false without a Stop.
    running_.store(false);
}

// --- server mode -----------------------------------------------------------------------------

void InstrumentSimulator::runServer() {
    // Limits the log to one line per outage: it is set at the first failed attempt and cleared by
    // a successful connection, so a later outage is reported again.
    bool reported = false;
    while (!canceller_.cancelled()) {
        const int socket = tcp_.Connect(options_.host, options_.port);
        if (socket == net::kTcpCancelled) break;
        if (socket < 0) {
            if (!reported) {
                log("the monitor does not answer on " + options_.host + " port " +
                    std::to_string(options_.port) + "; trying again every " +
                    std::to_string(options_.retryInterval.count()) + " ms");
                reported = true;
            }
            if (!pause(options_.retryInterval)) break;
            continue;
        }
        reported = false;
        connections_.fetch_add(1);
        log("connected to the monitor at " + options_.host + " port " + std::to_string(options_.port));
        // The -1 says there is no command connection, which makes stream poll one socket fewer.
        stream(socket, -1);
        closeConnection({socket});
        disconnects_.fetch_add(1);
        log("connection closed");
        if (!options_.reconnect) break;
        // Only successful connections count, and 0 means no limit. With a limit of 2 the loop ends
        // after the second connection closes, however many attempts failed before it.
        if (options_.maxConnections > 0 && connections_.load() >= options_.maxConnections) break;
        if (!pause(options_.retryInterval)) break;
    }
}

// Closing a socket while input from the monitor is still unread makes the kernel send a reset
// and throw away what it has not sent yet: the monitor would lose the end of the stream, replies
// included. So the write side is shut first (the monitor reads everything, then the end), and
// input is read and dropped until the monitor closes its end, kCloseDrainLimit passes or Stop
// is asked; only then are the sockets closed.
void InstrumentSimulator::closeConnection(std::initializer_list<int> sockets) {
    std::vector<pollfd> open;
    for (const int s : sockets) {
        if (s < 0) continue;
        ::shutdown(s, SHUT_WR);
        open.push_back({s, POLLIN, 0});
    }
    // One deadline covers all the sockets together, so closing a data and a command connection
    // takes no longer than closing one.
    const auto deadline = Clock::now() + kCloseDrainLimit;
    std::uint8_t discard[4096];
    while (!open.empty() && !canceller_.cancelled()) {
        // Rounded up so that a remainder of 0.4 ms gives a wait of 1 ms, not 0; the loop then
        // gives up only once the limit has really passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        std::vector<pollfd> fds = open;
        // The canceller goes last so that fds[i] and open[i] stay the same socket for every index
        // of open.
        fds.push_back({canceller_.fd(), POLLIN, 0});
        const int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
        if (n < 0 && errno != EINTR) break;
        // After a timeout or an interrupted poll the revents are not worth reading; going back to
        // the top checks the deadline and the canceller again.
        if (n <= 0) continue;
        if (fds.back().revents != 0) break;  // Stop
        std::vector<pollfd> still;
        for (std::size_t i = 0; i < open.size(); ++i) {
            bool ended = false;
            if (fds[i].revents != 0) {
                const ssize_t got = ::recv(open[i].fd, discard, sizeof discard, MSG_DONTWAIT);
                // A result of 0 means the monitor closed its end, and a real error means nothing
                // more will come. "Would block" and an interrupted call keep the socket in the
                // list for another round.
                ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            }
            if (!ended) still.push_back(open[i]);
        }
        open = std::move(still);
    }
    for (const int s : sockets) net::CTcpLink::Close(s);
}

// --- client mode -----------------------------------------------------------------------------

void InstrumentSimulator::runClient() {
    while (!canceller_.cancelled()) {
        // The limit counts accepted command connections here, refused logins included, unlike
        // server mode, where it counts connections made.
        if (options_.maxConnections > 0 && loginAttempts_.load() >= options_.maxConnections) break;
        const int ready = tcp_.WaitReadable(commandListener_, net::kNoTimeLimit);
        if (ready != 1) break;
        const int command = tcp_.Accept(commandListener_);
        if (command < 0) continue;
        loginAttempts_.fetch_add(1);
        log("monitor connected on the command port");
        // On -1 any data socket has already been closed by login, so only the command socket is
        // left to end.
        const int data = login(command);
        if (data >= 0) {
            connections_.fetch_add(1);
            stream(data, command);
            closeConnection({data, command});
        } else {
            closeConnection({command});  // the refusal ("530", "502"...) arrives
        }
        // Counted for failed logins too, so disconnects() can exceed connections() in client mode.
        disconnects_.fetch_add(1);
        log("connection closed");
    }
}

// Split applies to every line, whatever `together` says. Joined takes effect only for replies the
// caller marks as belonging together; in all other cases each line is sent on its own.
void InstrumentSimulator::sendReplies(int socket, const std::vector<std::string>& lines, bool together) {
    const ReplySegments mode = options_.login.segments;
    if (mode == ReplySegments::Split) {
        for (const std::string& line : lines) {
            const std::string text = line + std::string(kEol);
            // The cut ignores word and line boundaries: "530 Login incorrect" with its line end is
            // 21 bytes, so the first part is the 10 bytes "530 Login " and the second the
            // remaining 11. The monitor has to reassemble the line.
            const std::size_t half = text.size() / 2;
            tcp_.SendAll(socket, std::string_view(text).substr(0, half));
            pause(30ms);  // the halves arrive apart
            tcp_.SendAll(socket, std::string_view(text).substr(half));
        }
        return;
    }
    if (together && mode == ReplySegments::Joined) {
        std::string text;
        for (const std::string& line : lines) text += line + std::string(kEol);
        tcp_.SendAll(socket, text);
        return;
    }
    for (const std::string& line : lines) {
        tcp_.SendAll(socket, line + std::string(kEol));
        if (lines.size() > 1) pause(20ms);  // each in its own segment
    }
}

// Goes through the dialogue strictly in order and gives up with -1 at the first step that fails.
// The caller keeps ownership of `command`; a data socket accepted here is closed here on failure
// and handed to the caller on success. One LineBuffer serves the whole dialogue, so bytes that
// arrive ahead of their step are kept for the next read.
int InstrumentSimulator::login(int command) {
    net::LineBuffer lines;
    std::string line;
    auto readLine = [&](std::string& out) { return tcp_.RecvUntil(command, lines, out, kEol) == 1; };

    if (silent_.load()) {
        // Silent: no greeting; wait until the monitor gives up or the simulator stops.
        while (tcp_.RecvUntil(command, lines, line, kEol) == 1) {
        }
        return -1;
    }
    sendReplies(command, {"100 Instrument simulator ready"}, false);
    if (!readLine(line)) return -1;
    // Kept apart because `line` is reused for the password, and both are needed for the check
    // below.
    const std::string user = line;
    recordLine(line);
    sendReplies(command, {"101 User name okay, need password"}, false);
    if (!readLine(line)) return -1;
    const bool passwordOk = line == options_.password;
    recordLine("<password>");
    // A wrong user, a wrong password and the forced refusal all get the same reply, and only after
    // both lines have been read.
    if (options_.login.refusePassword || user != options_.user || !passwordOk) {
        log("login refused for user " + user);
        sendReplies(command, {"530 Login incorrect"}, false);
        return -1;
    }
    const int announced = options_.login.announcedDataPort.value_or(dataPort_.load());
    // Changes only the text that is announced. The frame on the data connection is still compared
    // with sessionCode, so a token set in the login script does not alter what is accepted.
    const std::string token =
        !options_.login.sessionToken.empty() ? options_.login.sessionToken : "<" + options_.sessionCode + ">";
    if (options_.login.omit201) {
        sendReplies(command, {"200 User logged in", "230 Welcome"}, true);
        return -1;
    }
    // The announced text wins over the announced number, which wins over the real port. Being free
    // text, it can also hold something that is not a number.
    const std::string portText = !options_.login.announcedPortText.empty() ? options_.login.announcedPortText
                                                                           : std::to_string(announced);
    sendReplies(command, {"200 User logged in", "201 The data port is " + portText + " " + token}, true);

    // The data connection and its session-code frame.
    if (tcp_.WaitReadable(dataListener_, kLoginStepLimit) != 1) return -1;
    const int data = tcp_.Accept(dataListener_);
    if (data < 0) return -1;
    monitor::FrameScanner scanner;
    bool proven = false;
    // Bounds the loop as a whole: each read has its own limit, so without this a monitor sending a
    // few bytes at a time could keep the login waiting without end.
    const auto deadline = Clock::now() + kLoginStepLimit;
    while (!proven && Clock::now() < deadline) {
        const int n = tcp_.RecvSome(data, scanner.writableSpace(), kLoginStepLimit);
        if (n <= 0) break;
        scanner.commit(static_cast<std::size_t>(n));
        for (monitor::ScanResult r = scanner.next(); r.status != monitor::ScanStatus::NeedMore;
             r = scanner.next()) {
            if (r.status != monitor::ScanStatus::Frame) {
                badFramesReceived_.fetch_add(1);
                continue;
            }
            // The scanner hands over the frame without its sync bytes; they are put back so that
            // sessionFrame() returns it as it was on the wire.
            std::vector<std::uint8_t> whole(monitor::kFrameSync.begin(), monitor::kFrameSync.end());
            whole.insert(whole.end(), r.frame.bytes.begin(), r.frame.bytes.end());
            // The code is padded with zero bytes to the fixed field size, or cut to it when
            // longer. A code "AB" is thus expected as 'A', 'B' and then zeros up to the end of the
            // field.
            std::vector<std::uint8_t> expected(monitor::kSessionCodeBytes, 0);
            std::copy_n(options_.sessionCode.begin(), std::min(options_.sessionCode.size(), expected.size()),
                        expected.begin());
            {
                std::lock_guard lock(mutex_);
                sessionFrame_ = whole;
                received_.push_back(r.frame.code);
            }
            // The four-iterator std::equal also compares lengths, so a payload shorter or longer
            // than the field fails. A frame that fails does not end the login at once: the outer
            // loop reads on until a right one comes, the time is up or the connection ends.
            proven = r.frame.code == 0x77EE && std::equal(r.frame.payload.begin(), r.frame.payload.end(),
                                                          expected.begin(), expected.end());
            break;
        }
    }
    if (!proven) {
        log("no valid session code on the data connection");
        sendReplies(command, {"502 Bad session code"}, false);
        // The caller gets only -1 and so cannot close this socket; each failing exit after the
        // accept has to do it.
        net::CTcpLink::Close(data);
        return -1;
    }
    sendReplies(command, {"202 Session accepted"}, false);

    if (!readLine(line) || line.rfind("RTS ON", 0) != 0) {
        sendReplies(command, {"500 Unknown command"}, false);
        net::CTcpLink::Close(data);
        return -1;
    }
    recordLine(line);
    // Skips "RTS ON" and the separator, 7 characters: "RTS ON 1,2" gives "1,2", and a bare "RTS
    // ON" gives an empty list. The same thread reads it when stream begins.
    channelList_ = line.size() > 7 ? line.substr(7) : std::string();
    if (options_.login.omit204) {
        sendReplies(command, {"103 Done"}, false);
    } else {
        sendReplies(command, {"204 Streams on", "103 Done"}, true);
    }
    // Without the 204 the monitor sends "RSTAT ON" only after its own wait for the 204.
    const net::CTcpLink statusWait(&canceller_, net::TcpLimits{kStatusRequestWait, 5s});
    // This longer-waiting link reads through the same `lines` buffer as the earlier steps, so a
    // "RSTAT ON" that came in early together with the previous line is still found.
    if (statusWait.RecvUntil(command, lines, line, kEol) != 1 || line != "RSTAT ON") {
        sendReplies(command, {"500 Unknown command"}, false);
        net::CTcpLink::Close(data);
        return -1;
    }
    recordLine(line);
    sendReplies(command, {"207 Status reports on", "103 Done"}, true);
    if (!readLine(line) || line != "BROADCAST ON") {
        sendReplies(command, {"500 Unknown command"}, false);
        net::CTcpLink::Close(data);
        return -1;
    }
    recordLine(line);
    sendReplies(command, {"210 Broadcast on"}, false);
    log("monitor logged in; streaming on the data port");
    return data;
}

// --- the data stream -------------------------------------------------------------------------

void InstrumentSimulator::answer(std::uint16_t code, std::span<const std::uint8_t> payload,
                                 std::vector<std::uint8_t>& out, std::uint64_t outStart,
                                 std::deque<std::uint64_t>& frameEnds) {
    // The response is taken out of the lock as a value, so stateMutex_ is free again before
    // anything is logged.
    SimResponse response;
    {
        std::lock_guard lock(stateMutex_);
        response = responder_.respond(code, payload);
    }
    for (const std::vector<std::uint8_t>& frame : response.frames) {
        out.insert(out.end(), frame.begin(), frame.end());
        // Positions count from the start of the connection, not from the start of `out`, so they
        // stay valid when sent bytes are removed. With outStart 1000 and 200 bytes queued, a
        // 50-byte frame ends at 1250.
        frameEnds.push_back(outStart + out.size());
    }
    if (response.answer == Answer::SettingRefused) {
        log("setting " + hexCode(code) + " with " + std::to_string(payload.size()) +
            " payload bytes not applied (too short, or for a sensor, rate or phase this instrument lacks)");
    } else if (response.answer == Answer::SettingApplied && options_.verbose) {
        log("setting " + hexCode(code) + " applied");
    } else if (response.answer == Answer::NotAnswered && options_.verbose) {
        log("frame " + hexCode(code) + " not answered");
    }
}

// Each pass does one thing: queue a status report, garbage or one second of data and start over,
// or, with nothing due, wait in poll and handle the sockets. Starting over rechecks Stop and the
// disconnect fault between steps. `out` holds queued bytes, the first outPos of them sent, so
// dropped + outPos is the number sent on this connection.
void InstrumentSimulator::stream(int data, int command) {
    PacketSource source(options_);
    if (options_.mode == SimMode::Client) source.applyChannelList(channelList_);
    monitor::FrameScanner in;
    std::vector<std::uint8_t> out;
    std::size_t outPos = 0;
    std::uint64_t dropped = 0;            // bytes sent and removed from the front of `out`
    std::uint64_t disconnectMark = 0;     // stream position of the end of the last second queued
    std::deque<std::uint64_t> replyEnds;  // stream positions of the ends of the queued answers
    std::uint8_t commandBytes[512];

    const std::int64_t firstSecond = options_.startTime > 0 ? options_.startTime : std::time(nullptr);
    std::int64_t secondsSent = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextGarbage = start;
    std::uint64_t oversizedReported = 0;
    const std::chrono::milliseconds statusPeriod = options_.statusPeriod;
    Clock::time_point nextStatus = start + statusPeriod;

    for (;;) {
        if (canceller_.cancelled()) return;
        const std::size_t pending = out.size() - outPos;
        // A configured length of 0 or less means data without end. Once a finite length is reached
        // the connection stays open and queries are still answered.
        const bool more = options_.seconds <= 0 || secondsSent < options_.seconds;
        const int limit = options_.faults.disconnectAfterSeconds;
        // Once the data of those seconds is out: replies still queued are lost, as they would be.
        if (limit > 0 && secondsSent >= limit && dropped + outPos >= disconnectMark) {
            log("disconnecting after " + std::to_string(limit) + " seconds of data");
            return;
        }
        const bool silent = silent_.load();
        const Clock::time_point now = Clock::now();
        const bool reporting = statusPeriod.count() > 0 && !silent && !garbageOnly_.load();
        if (reporting && now >= nextStatus) {
            std::vector<std::uint8_t> report;
            {
                std::lock_guard lock(stateMutex_);
                report = responder_.nextStatusReport();
            }
            out.insert(out.end(), report.begin(), report.end());
            // The next one a period later; after a long stall, a period from now (no burst).
            nextStatus += statusPeriod;
            // With a period of 1000 ms, a report due at 1000 but sent at 3500 moves the next to
            // 2000, which is already past, so it becomes 4500.
            if (nextStatus <= now) nextStatus = now + statusPeriod;
            continue;
        }
        if (garbageOnly_.load() && !silent) {
            if (pending < 4096 && now >= nextGarbage) {
                source.appendGarbage(1024, out);
                nextGarbage = now + 5ms;
                continue;
            }
        } else if (!silent && more && pending < kOutputAhead &&
                   (!options_.realTime || now >= start + std::chrono::seconds(secondsSent))) {
            // In real time, second k is due k seconds after the start, the first one at once. Due
            // times come from the fixed start, so after a stall the missed seconds are queued one
            // after another and the stream catches up instead of drifting.
            source.appendSecond(firstSecond + secondsSent, out);
            ++secondsSent;
            // Taken before any answer is queued behind this second. With 5000 bytes dropped and
            // 3000 in `out` the mark is 8000, and it is reached when dropped + outPos gets there.
            disconnectMark = dropped + out.size();
            // The source keeps a running count, so comparing it with the last value seen gives one
            // log line per second that lost blocks, not one per pass.
            if (source.oversized() != oversizedReported) {
                oversizedReported = source.oversized();
                log("a block did not fit a frame and was left out (lower the amplitude)");
            }
            continue;
        }

        // Wait for the connection, the next second, or the next garbage chunk.
        int timeout = -1;
        // In fast mode the timeout stays at -1 on purpose: more data is held back only while
        // output is pending, and the socket becoming writable then ends the wait.
        if (garbageOnly_.load() && !silent) {
            timeout = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::ceil<std::chrono::milliseconds>(nextGarbage - now).count()));
        } else if (!silent && more && options_.realTime) {
            const auto due = start + std::chrono::seconds(secondsSent);
            // Rounding up avoids a run of zero-length waits in the last fraction of a millisecond;
            // the clamp turns an overdue second into 0, since a negative value would make poll
            // wait for ever.
            timeout = static_cast<int>(std::clamp<std::int64_t>(
                std::chrono::ceil<std::chrono::milliseconds>(due - now).count(), 0, INT_MAX));
        }
        if (reporting) {
            const int untilStatus = static_cast<int>(std::clamp<std::int64_t>(
                std::chrono::ceil<std::chrono::milliseconds>(nextStatus - now).count(), 0, INT_MAX));
            timeout = timeout < 0 ? untilStatus : std::min(timeout, untilStatus);
        }
        // POLLOUT is asked for only with output pending. An idle socket is nearly always writable,
        // so asking for it all the time would turn the wait into a busy loop.
        pollfd fds[3] = {{data, static_cast<short>(POLLIN | (pending > 0 ? POLLOUT : 0)), 0},
                         {canceller_.fd(), POLLIN, 0},
                         {command, POLLIN, 0}};
        const nfds_t count = command >= 0 ? 3 : 2;
        const int n = ::poll(fds, count, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        // Hang-ups and errors go through recv as well, so that input still buffered is read first
        // and the end of the connection shows as its result.
        if ((fds[0].revents & POLLIN) != 0 || (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            const auto space = in.writableSpace();
            const ssize_t got = ::recv(data, space.data(), space.size(), MSG_DONTWAIT);
            if (got == 0) return;  // the monitor closed the connection
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
            if (got > 0) {
                in.commit(static_cast<std::size_t>(got));
                // One read can hold several frames or only part of one. This takes out every whole
                // frame and leaves a partial one in the scanner for the next read.
                for (monitor::ScanResult r = in.next(); r.status != monitor::ScanStatus::NeedMore;
                     r = in.next()) {
                    if (r.status != monitor::ScanStatus::Frame) {
                        badFramesReceived_.fetch_add(1);
                        log("received a damaged frame " + hexCode(r.code));
                        continue;
                    }
                    {
                        std::lock_guard lock(mutex_);
                        received_.push_back(r.frame.code);
                    }
                    if (options_.verbose) {
                        log("received " + hexCode(r.frame.code) + " L=" + std::to_string(r.frame.length));
                    }
                    // Frames received during silence are recorded above but get no answer, not
                    // even after the silence ends. `dropped` is the stream position of out[0],
                    // which answer needs to place the frame ends.
                    if (!silent_.load()) answer(r.frame.code, r.frame.payload, out, dropped, replyEnds);
                }
            }
        }
        if (count == 3 && fds[2].revents != 0) {
            const ssize_t got = ::recv(command, commandBytes, sizeof commandBytes, MSG_DONTWAIT);
            if (got == 0) return;  // the monitor closed the command connection
            if (got > 0 && options_.verbose) {
                log("command connection: " + std::to_string(got) + " bytes");
            }
        }
        if ((fds[0].revents & POLLOUT) != 0 && out.size() > outPos) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the process. The call may take only part of the bytes; outPos
            // remembers how far it got.
            const ssize_t sent =
                ::send(data, out.data() + outPos, out.size() - outPos, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
            if (sent > 0) outPos += static_cast<std::size_t>(sent);
            // An answer counts once its last byte is sent. With ends at 1250 and 1300 and 1280
            // bytes sent, the first is counted and the second stays queued.
            while (!replyEnds.empty() && replyEnds.front() <= dropped + outPos) {
                replyEnds.pop_front();
                repliesSent_.fetch_add(1);
            }
            if (outPos == out.size()) {
                // Updated only when the buffer is empty, because the source counts frames as they
                // are generated; at this point all of them have been sent.
                dataFramesSent_.store(source.dataFrames());
                dropped += outPos;
                out.clear();
                outPos = 0;
            } else if (outPos > kOutputAhead) {
                // Erasing moves the unsent rest to the front, so it waits until more than
                // kOutputAhead sent bytes have gathered. outPos moves into `dropped`: 0 and 300000
                // become 300000 and 0, and the sum, on which all stream positions rest, does not
                // change.
                out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(outPos));
                dropped += outPos;
                outPos = 0;
            }
        }
    }
}

}  // namespace sim

// The instrument simulator: the instrument as the monitor sees it, on loopback.
//
//   server mode  it connects to the monitor's port (again and again until the monitor listens,
//                and again after each disconnect unless told otherwise); frames flow at once.
//   client mode  it listens on a command port, runs the text login (user and password checked,
//                data port and session code announced, the 0x77EE frame checked on the data
//                port, "RTS ON", "RSTAT ON", "BROADCAST ON" answered), then streams on the data
//                connection. It reads (and logs) what comes on the command connection afterwards,
//                so an unread command connection never blocks it.
//
// It sends the waveform packets of its options (sim_packets.h), in real time or as fast as the
// connection takes them, and answers the queries and settings it receives as an instrument with
// the parameters of `SimulatorOptions::instrument` would (sim_responder.h: real values where the
// reply layout is modelled, the old zero-payload acknowledgement by class rule elsewhere),
// logging what it received. The instrument's parameters live as long as the simulator: a
// setting made on one connection is reported on the next. Every `statusPeriod` it sends the
// combined status report on its own. Faults come from the options, and two can be switched
// while it runs (garbage only, silence). When a connection ends, the simulator shuts its sending
// side and reads (and drops) the monitor's input until the monitor closes, for 2 s at most, so
// that everything it sent arrives rather than being cut by a reset.
//
// Threads: Start launches one worker thread; Stop (or the destructor) ends it promptly through a
// canceller and joins it. Every observer below may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/canceller.h"
#include "platform/net/tcp_link.h"
#include "tools/instrument-sim/sim_options.h"
#include "tools/instrument-sim/sim_responder.h"

namespace sim {

// Client mode: how long the login waits for "RSTAT ON" after answering "RTS ON". Longer than a
// monitor waits for a "204" that does not come (60 s) before it goes on, so that a login with
// the 204 left out (`LoginScript::omit204`) can still finish. Every other step waits 30 s.
inline constexpr std::chrono::seconds kStatusRequestWait{90};

class InstrumentSimulator {
  public:
    // `log` receives one line per event (nullptr: standard error); it must outlive the simulator.
    explicit InstrumentSimulator(SimulatorOptions options, std::ostream* log = nullptr);
    ~InstrumentSimulator();
    InstrumentSimulator(const InstrumentSimulator&) = delete;
    InstrumentSimulator& operator=(const InstrumentSimulator&) = delete;

    // Client mode: opens the command and data listening sockets first, so their ports are known
    // when Start returns (false, with error(), when that fails). Then starts the worker.
    bool Start();
    // Ends the worker and closes every socket. Safe to call more than once.
    void Stop();
    bool running() const { return running_.load(); }
    std::string error() const;

    const SimulatorOptions& options() const { return options_; }
    int commandPort() const { return commandPort_.load(); }
    int dataPort() const { return dataPort_.load(); }

    // Server: connections made; client: logins completed (data streams started).
    int connections() const { return connections_.load(); }
    // Client: command connections accepted.
    int loginAttempts() const { return loginAttempts_.load(); }
    // Connections that have ended (closed by either side).
    int disconnects() const { return disconnects_.load(); }
    std::uint64_t dataFramesSent() const { return dataFramesSent_.load(); }
    // Frames received from the monitor on the data connection (or the server-mode connection).
    std::vector<std::uint16_t> receivedCodes() const;
    // Received frames that broke the frame rules (bad length or checksum).
    int badFramesReceived() const { return badFramesReceived_.load(); }
    // Lines received on the command connection; the password line appears as "<password>".
    std::vector<std::string> commandLines() const;
    // The last 0x77EE frame received, whole (50 bytes from the sync).
    std::vector<std::uint8_t> sessionFrame() const;
    // A copy of the instrument's parameters as they are now (settings applied so far).
    InstrumentState instrumentState() const;
    // Status reports sent on the simulator's own so far.
    int statusReportsSent() const;
    // Answers to received frames handed whole to a connection so far (the kernel has taken
    // every byte of the frame). A connection the simulator ends itself is closed so that these
    // reach the monitor; answers still queued when it ends are not sent and not counted.
    std::uint64_t repliesSent() const { return repliesSent_.load(); }

    // Faults while running.
    void setGarbageOnly(bool on) { garbageOnly_.store(on); }
    void setSilent(bool on) { silent_.store(on); }

  private:
    void run();
    void runServer();
    void runClient();
    // Client mode: the text login on `command`; the data socket, or -1.
    int login(int command);
    // Streams on `data` until the connection ends, the faults end it or Stop.
    void stream(int data, int command);
    bool pause(std::chrono::milliseconds duration) const;
    // Answers one received frame: the responder's frames are appended to `out`, and the stream
    // position of the end of each (`outStart` is the position of out[0]) to `frameEnds`.
    void answer(std::uint16_t code, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out,
                std::uint64_t outStart, std::deque<std::uint64_t>& frameEnds);
    // Ends a connection (its sockets) so that what was sent on it arrives; see the .cpp.
    void closeConnection(std::initializer_list<int> sockets);
    void sendReplies(int socket, const std::vector<std::string>& lines, bool together);
    void log(const std::string& line) const;
    void recordLine(std::string line);

    SimulatorOptions options_;
    std::ostream* log_;
    net::Canceller canceller_;
    net::CTcpLink tcp_;
    std::thread worker_;
    std::atomic<bool> running_{false};

    int commandListener_ = -1;  // client mode; owned by the worker once started
    int dataListener_ = -1;
    std::atomic<int> commandPort_{0};
    std::atomic<int> dataPort_{0};

    std::atomic<int> connections_{0};
    std::atomic<int> loginAttempts_{0};
    std::atomic<int> disconnects_{0};
    std::atomic<std::uint64_t> dataFramesSent_{0};
    std::atomic<int> badFramesReceived_{0};
    std::atomic<std::uint64_t> repliesSent_{0};
    std::atomic<bool> garbageOnly_{false};
    std::atomic<bool> silent_{false};

    mutable std::mutex mutex_;  // guards the records below and the log stream
    std::string error_;
    std::vector<std::uint16_t> received_;
    std::vector<std::string> commandLines_;
    std::vector<std::uint8_t> sessionFrame_;
    std::string channelList_;  // the last "RTS ON" list (worker thread)

    mutable std::mutex stateMutex_;  // guards the responder (worker thread and observers)
    InstrumentResponder responder_;
};

}  // namespace sim

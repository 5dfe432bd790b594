// What the instrument simulator does: its connection mode, the channels and packets it sends,
// the login it expects, and the faults it produces on request. Plain values; the command line
// (parseSimulatorOptions) and the tests fill them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/instrument-sim/sim_instrument_state.h"
#include "tools/instrument-sim/sim_signal.h"

namespace sim {

enum class SimMode {
    Server,  // the monitor listens (server mode of the site): the simulator connects to it
    Client,  // the monitor logs in: the simulator listens on a command port
};

// The packet kind of a single-channel stream.
enum class ChannelPacket {
    Second,  // 0x55DF: one packet per second with `rate` samples
    Frame,   // 0x55FF: blocks of the frame length
};

struct SimChannel {
    int number = 1;  // channel number in the block header, 1..7
    int rate = 100;  // samples per second: 1, 10, 20, 50, 100, 125, 200 or 500
    ChannelPacket packet = ChannelPacket::Frame;
    SignalKind signal = SignalKind::Sine;
    int phase = 2;   // 1 linear, 2 minimum
    int status = 0;  // status code in the header, 0..15 (as sent)
    // 0x55FF samples per block; 0: as the monitor counts them (server mode: rate / 5, at least
    // 10; client mode: the data_cnt the monitor asks for in "RTS ON", else 20).
    int frameLength = 0;
};

// How the command-connection replies are cut into TCP segments.
enum class ReplySegments {
    Separate,  // each reply line in its own segment
    Joined,    // 200+201, 204+103 and 207+103 in one segment each
    Split,     // every reply line cut in the middle, the halves sent apart
};

struct LoginScript {
    ReplySegments segments = ReplySegments::Separate;
    bool refusePassword = false;           // answer the password with "530 ..."
    bool omit201 = false;                  // a line other than 201 where the data port belongs
    bool omit204 = false;                  // answer "RTS ON" with "103" only
    std::string sessionToken;              // sent in place of "<code>" when not empty
    std::optional<int> announcedDataPort;  // announced in place of the real data port
    std::string announcedPortText;         // sent in place of the port number when not empty
};

struct SimFaults {
    int garbageBytes = 0;            // bytes of garbage (never a sync) before every frame
    int badCrcEvery = 0;             // every Nth data frame goes out with a wrong checksum
    int disconnectAfterSeconds = 0;  // close the connection after N seconds of data
    bool silent = false;             // connect or log in, then send nothing and answer nothing
};

struct SimulatorOptions {
    SimMode mode = SimMode::Server;
    std::string host = "127.0.0.1";  // server: the monitor's address; client: address to listen on
    int port = 5001;                 // server: the monitor's port; client: command port (0: any)
    int dataPort = 0;                // client: data port to listen on (0: any free port)
    std::string user = "admin";
    std::string password;  // client mode: the password the login must give
    std::string sessionCode = "sim-session-1";

    std::vector<SimChannel> channels;  // 0x55DF / 0x55FF streams
    std::vector<int> multiChannels;    // 0x55EF channels, 6..13, at most 6
    bool lowRate = false;              // 0x55AF: channels 13, 14, 15 once a second
    SignalShape signal;                // amplitude, period and seed for every channel

    std::int64_t startTime = 0;  // first second sent (seconds since 1970); 0: the current time
    int seconds = 0;             // seconds of data per connection; 0: without end
    bool realTime = true;        // one second of data per second, else as fast as it goes
    bool reconnect = true;       // server mode: connect again after the connection ends
    std::chrono::milliseconds retryInterval{1000};  // server mode: between connection attempts
    int maxConnections = 0;  // connections (client mode: logins) to serve; 0: without end

    // The instrument's parameters at the start (and after a factory reset): what its queries
    // report and its settings change (sim_responder.h).
    InstrumentState instrument = defaultInstrumentState();
    // The combined status report 0xC066 sent on the simulator's own every this often while a
    // connection streams; 0: never (the default, so that tests see only what they ask for).
    std::chrono::milliseconds statusPeriod{0};

    LoginScript login;
    SimFaults faults;
    bool verbose = true;  // log every received frame (else only connections and errors)
};

// The demo instrument that scripts/run starts: server mode to 127.0.0.1:5001 (the port of the
// default site list's demo site), retrying every second until the monitor listens; channel 1
// sine and channel 2 steps as 0x55FF, channel 3 noise as 0x55DF, all at 100 samples per second,
// plus 0x55EF and 0x55AF once a second, in real time; a combined status report every
// `kDemoStatusPeriod` (each report also reopens the monitor's message window, so not too often),
// so that the monitor's status panel shows live values. It reports
// `kDemoSensorCount` sensors, as many as the demo site has (sens_sum), so that connecting shows
// no box about a changed sensor count.
SimulatorOptions demoOptions();
inline constexpr int kDemoPort = 5001;
inline constexpr int kDemoSensorCount = 1;
inline constexpr std::chrono::milliseconds kDemoStatusPeriod{30000};

struct ParsedOptions {
    std::optional<SimulatorOptions> options;  // empty: stop (help shown, or an error)
    std::string error;                        // set on a bad command line
    bool help = false;
};

// True for a dotted IPv4 address of 127.0.0.0/8: the only addresses the simulator uses.
bool isLoopbackAddress(std::string_view address);

// Reads the command line (argv[1..]). The client-mode password comes from --password-file (its
// first line) or the environment variable INSTRUMENT_SIM_PASSWORD, never from the command line.
ParsedOptions parseSimulatorOptions(int argc, const char* const* argv);
std::string usageText();

}  // namespace sim

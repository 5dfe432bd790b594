/*
 * Turns the command line into a SimulatorOptions value, and supplies the usage text and the demo
 * preset. The parser walks the arguments from left to right and writes most values straight into
 * the options. Channels, the default signal, status, phase and the password file path are held in
 * locals and applied after the loop, so their place on the command line does not matter. A bad
 * value ends the parse at once with an error text and no options. A caller has to test `help`
 * before `options`, because a help request leaves the options unset too.
 */
#include "tools/instrument-sim/sim_options.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "formats/waveform_packet.h"
#include "platform/text/number_format.h"

namespace sim {
namespace {

// Returns views into `text`, which must outlive them. Empty pieces are kept: "1:" gives "1" and
// "", and an empty text gives one empty piece, so the result has at least one element.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // For the last piece `at` is npos, so the length is far too large and substr cuts it at
        // the end of the text. `start` is at most the text's size, so substr does not throw.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// Reads a whole number and accepts it only within `low` to `high`, both included. `out` is written
// only on success, so a default there survives a refused value. T is deduced from both limits and
// from `out`, which must therefore agree or have T named in the call.
template <typename T>
bool number(std::string_view text, T low, T high, T& out) {
    // The parameter `text` does not hide the namespace of the same name, because lookup of a name
    // before :: passes over variables.
    const auto v = text::parseInteger<T>(text);
    if (!v || *v < low || *v > high) return false;
    out = *v;
    return true;
}

// N:RATE[:KIND[:SIGNAL[:FRAMELEN]]]
bool parseChannel(std::string_view text, SimChannel& channel) {
    const auto parts = split(text, ':');
    if (parts.size() < 2 || parts.size() > 5) return false;
    // Values go into `channel` as they are read, so a refused text can leave it half filled; the
    // caller drops it in that case.
    if (!number(parts[0], 1, 7, channel.number)) return false;
    // Being in range is not enough: the rate must also have a rate code.
    if (!number(parts[1], 1, 500, channel.rate) || formats::rateCodeForSampleRate(channel.rate) == 0)
        return false;
    // Parts left out keep the defaults of SimChannel. An empty part is not left out: "1:100:" has
    // an empty kind and is refused. To give a signal, the kind must be given as well.
    if (parts.size() > 2) {
        if (parts[2] == "second" || parts[2] == "55DF") {
            channel.packet = ChannelPacket::Second;
        } else if (parts[2] == "frame" || parts[2] == "55FF") {
            channel.packet = ChannelPacket::Frame;
        } else {
            return false;
        }
    }
    if (parts.size() > 3) {
        const auto kind = signalFromName(parts[3]);
        if (!kind) return false;
        channel.signal = *kind;
    }
    if (parts.size() > 4 && !number(parts[4], 1, formats::kMaxPacketSamples, channel.frameLength))
        return false;
    return true;
}

}  // namespace

bool isLoopbackAddress(std::string_view address) {
    in_addr parsed{};
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(address);
    // ntohl puts the first byte of the address on top whatever the byte order of the machine. The
    // address is looked at only after inet_pton has returned 1.
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

// Starts from the defaults of SimulatorOptions and sets what the demo fixes. The usage text
// describes this preset in words, so the two must be changed together.
SimulatorOptions demoOptions() {
    SimulatorOptions o;
    o.mode = SimMode::Server;
    o.host = "127.0.0.1";
    o.port = kDemoPort;
    o.channels = {
        {1, 100, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 0},
        {2, 100, ChannelPacket::Frame, SignalKind::Steps, 2, 0, 0},
        {3, 100, ChannelPacket::Second, SignalKind::Noise, 2, 0, 0},
    };
    o.multiChannels = {6, 7, 8};
    o.lowRate = true;
    o.signal.amplitude = 800;
    o.realTime = true;
    o.reconnect = true;
    o.statusPeriod = kDemoStatusPeriod;
    o.instrument = defaultInstrumentState(kDemoSensorCount);
    o.verbose = false;
    return o;
}

// The raw string is printed just as it stands, with its line breaks and spacing. The defaults and
// ranges in it are typed by hand and do not follow the code, so a change to the parser or the
// defaults needs a change here.
std::string usageText() {
    return R"(Usage: instrument-sim [options]
The instrument as the monitor sees it, on loopback.

  --demo                    the demo instrument: server mode to 127.0.0.1:5001, one sensor,
                            channels 1..3 at 100 samples per second, in real time, a status
                            report every 30 s (other options may follow)
  --mode server|client      server: connect to the monitor's port (default);
                            client: listen for the monitor's login on a command port
  --host ADDRESS            server: the monitor's address; client: the address to listen on
                            (a loopback address, default 127.0.0.1)
  --port N                  server: the monitor's port; client: the command port (default 5001,
                            0 = any free port)
  --data-port N             client: the data port (default 0 = any free port)
  --user TEXT               client: the user the login must give (default admin)
  --password-file PATH      client: the password, the file's first line (else the environment
                            variable INSTRUMENT_SIM_PASSWORD; else empty)
  --session CODE            client: the session code (default sim-session-1)

  --channel N:RATE[:KIND[:SIGNAL[:LEN]]]
                            a single-channel stream (repeatable): channel 1..7, rate 1, 10, 20,
                            50, 100, 125, 200 or 500, KIND frame (0x55FF, default) or second
                            (0x55DF), SIGNAL sine, steps or noise, LEN samples per 0x55FF block
  --multi LIST              0x55EF once a second for channels LIST (6..13, comma separated)
  --low-rate                0x55AF once a second (channels 13, 14, 15)
  --signal KIND             default signal (sine, steps, noise), also of the 0x55EF and
                            0x55AF channels
  --amplitude N             peak value (default 20000)
  --period SECONDS          sine period (default 2)
  --seed N                  noise seed (default 1)
  --status N                status code of every 0x55DF/0x55FF header (0..15)
  --phase 1|2               filter phase of every 0x55DF/0x55FF stream: 1 linear, 2 minimum
                            (default 2; client mode: as the monitor's RTS ON list asks)
  --start-time T            first second sent, seconds since 1970 (default now)
  --seconds N               seconds of data per connection (default without end)
  --fast                    send as fast as the connection takes it (default real time)
  --once                    server: do not connect again when the connection ends
  --retry-ms N              server: pause between connection attempts (default 1000)
  --connections N           serve N connections (client: logins), then exit (default no limit)
  --status-ms N             send the combined status report 0xC066 every N ms while
                            connected (default 0 = never; --demo: every 30000 ms)
  --quiet                   log connections and errors only

Faults:
  --garbage N               N bytes of garbage before every frame
  --bad-crc-every N         a wrong checksum on every Nth data frame
  --disconnect-after N      close the connection after N seconds of data
  --silent                  connect or log in, then send and answer nothing
  --refuse-password         client: refuse every password
  --replies separate|joined|split
                            client: reply lines each in its own segment, paired (200+201,
                            204+103, 207+103), or each cut in the middle
  --no-201                  client: no data-port line after 200
  --no-204                  client: answer RTS ON with 103 only
  --session-token TEXT      client: send TEXT in place of <CODE> in the 201 line
  --announce-port N         client: announce port N in the 201 line
)";
}

// Reads the arguments once and stops at the first error or at a help request. When an option with
// a value is repeated the last one counts, except --channel, which adds a stream each time.
ParsedOptions parseSimulatorOptions(int argc, const char* const* argv) {
    ParsedOptions result;
    SimulatorOptions o;
    bool channelsGiven = false;
    std::vector<std::pair<SimChannel, bool>> channels;  // with "the signal was given"
    std::string passwordFile;
    // -1 means that no status was given, since 0 is a valid code. For the phase 0 can play that
    // part, as its values start at 1.
    int status = -1;
    int phase = 0;
    bool signalGiven = false;
    SignalKind defaultSignal = SignalKind::Sine;

    // The one way out on an error. It clears the options, so a caller that finds none can rely on
    // `error` being set unless help was asked for.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        result.options.reset();
        return result;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves `i` onto it, so the loop goes on
        // behind it. The value is taken whatever it looks like: after "--user --fast" the user is
        // "--fast". At the end of the line it returns false and leaves `i` alone.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        } else if (arg == "--demo") {
            // Replaces everything stored in `o` so far: "--port 6000 --demo" ends with the demo's
            // port, "--demo --port 6000" with 6000. Values held in the locals are kept and are
            // applied after the loop.
            o = demoOptions();
        } else if (arg == "--mode") {
            if (!value(v) || (v != "server" && v != "client")) return fail("--mode takes server or client");
            o.mode = v == "server" ? SimMode::Server : SimMode::Client;
        } else if (arg == "--host") {
            // The simulator accepts a made-up login and answers anything: keep it on this machine.
            if (!value(v) || !isLoopbackAddress(v))
                return fail("--host takes a loopback address (127.x.x.x)");
            o.host = std::string(v);
        } else if (arg == "--port") {
            if (!value(v) || !number(v, 0, 65535, o.port)) return fail("--port takes 0..65535");
        } else if (arg == "--data-port") {
            if (!value(v) || !number(v, 0, 65535, o.dataPort)) return fail("--data-port takes 0..65535");
        } else if (arg == "--user") {
            if (!value(v)) return fail("--user takes a text");
            o.user = std::string(v);
        } else if (arg == "--password-file") {
            if (!value(v)) return fail("--password-file takes a path");
            passwordFile = std::string(v);
        } else if (arg == "--session") {
            if (!value(v) || v.empty()) return fail("--session takes a code");
            o.sessionCode = std::string(v);
        } else if (arg == "--channel") {
            SimChannel c;
            if (!value(v) || !parseChannel(v, c)) return fail("--channel takes N:RATE[:KIND[:SIGNAL[:LEN]]]");
            // More than three parts means that the text named its own signal, which --signal must
            // then not replace.
            channels.push_back({c, split(v, ':').size() > 3});
            channelsGiven = true;
        } else if (arg == "--multi") {
            if (!value(v)) return fail("--multi takes a list of channels 6..13");
            // A new list replaces the demo's list or an earlier --multi instead of adding to it.
            o.multiChannels.clear();
            for (std::string_view part : split(v, ',')) {
                int channel = 0;
                if (!number(part, 6, 13, channel)) return fail("--multi takes channels 6..13");
                o.multiChannels.push_back(channel);
            }
            // Repeated channels are not merged, so "6,6" counts as two.
            if (o.multiChannels.size() > 6) return fail("--multi takes at most 6 channels");
        } else if (arg == "--low-rate") {
            o.lowRate = true;
        } else if (arg == "--signal") {
            // A missing value and an unknown name both end as nullopt and share one message.
            // value() fills `v` before signalFromName reads it.
            const auto kind = value(v) ? signalFromName(v) : std::nullopt;
            if (!kind) return fail("--signal takes sine, steps or noise");
            defaultSignal = *kind;
            signalGiven = true;
        } else if (arg == "--amplitude") {
            if (!value(v) || !number(v, 0, 1 << 30, o.signal.amplitude))
                return fail("--amplitude takes 0..2^30");
        } else if (arg == "--period") {
            const auto p = value(v) ? text::parseDouble(v) : std::nullopt;
            if (!p || *p <= 0.0 || *p > 1e6) return fail("--period takes seconds above 0");
            o.signal.periodSeconds = *p;
        } else if (arg == "--seed") {
            const auto s = value(v) ? text::parseInteger<std::uint64_t>(v) : std::nullopt;
            if (!s) return fail("--seed takes a number");
            o.signal.seed = *s;
        } else if (arg == "--status") {
            if (!value(v) || !number(v, 0, 15, status)) return fail("--status takes 0..15");
        } else if (arg == "--phase") {
            if (!value(v) || !number(v, 1, 2, phase)) return fail("--phase takes 1 (linear) or 2 (minimum)");
        } else if (arg == "--start-time") {
            // T is named because the limits are plain ints and the start time is 64 bits wide, so
            // deduction would fail. The upper limit is the largest second that a signed 32-bit
            // field can hold.
            if (!value(v) || !number<std::int64_t>(v, 1, 0x7FFFFFFF, o.startTime))
                return fail("--start-time takes seconds since 1970");
        } else if (arg == "--seconds") {
            if (!value(v) || !number(v, 0, 1 << 30, o.seconds)) return fail("--seconds takes a count");
        } else if (arg == "--fast") {
            o.realTime = false;
        } else if (arg == "--once") {
            o.reconnect = false;
        } else if (arg == "--retry-ms") {
            int ms = 0;
            // Read into an int first, as the option itself is a duration. The lower limit of 10 ms
            // keeps a pause between connection attempts.
            if (!value(v) || !number(v, 10, 3600000, ms)) return fail("--retry-ms takes 10..3600000");
            o.retryInterval = std::chrono::milliseconds(ms);
        } else if (arg == "--connections") {
            if (!value(v) || !number(v, 0, 1 << 30, o.maxConnections))
                return fail("--connections takes a count");
        } else if (arg == "--status-ms") {
            int ms = 0;
            // Unlike the retry pause, 0 is allowed here and switches the report off.
            if (!value(v) || !number(v, 0, 3600000, ms)) return fail("--status-ms takes 0..3600000");
            o.statusPeriod = std::chrono::milliseconds(ms);
        } else if (arg == "--quiet") {
            o.verbose = false;
        } else if (arg == "--garbage") {
            if (!value(v) || !number(v, 0, 65536, o.faults.garbageBytes))
                return fail("--garbage takes 0..65536");
        } else if (arg == "--bad-crc-every") {
            if (!value(v) || !number(v, 0, 1 << 30, o.faults.badCrcEvery))
                return fail("--bad-crc-every takes a count");
        } else if (arg == "--disconnect-after") {
            if (!value(v) || !number(v, 0, 1 << 30, o.faults.disconnectAfterSeconds))
                return fail("--disconnect-after takes seconds");
        } else if (arg == "--silent") {
            o.faults.silent = true;
        } else if (arg == "--refuse-password") {
            o.login.refusePassword = true;
        } else if (arg == "--replies") {
            if (!value(v)) return fail("--replies takes separate, joined or split");
            if (v == "separate") {
                o.login.segments = ReplySegments::Separate;
            } else if (v == "joined") {
                o.login.segments = ReplySegments::Joined;
            } else if (v == "split") {
                o.login.segments = ReplySegments::Split;
            } else {
                return fail("--replies takes separate, joined or split");
            }
        } else if (arg == "--no-201") {
            o.login.omit201 = true;
        } else if (arg == "--no-204") {
            o.login.omit204 = true;
        } else if (arg == "--session-token") {
            if (!value(v)) return fail("--session-token takes a text");
            o.login.sessionToken = std::string(v);
        } else if (arg == "--announce-port") {
            int announced = 0;
            // The range is wider than that of real ports on purpose of the option: it lets the 201
            // line announce a port such as 70000 or -1, which --data-port would refuse.
            if (!value(v) || !number(v, -1000000, 1000000, announced))
                return fail("--announce-port takes a number");
            o.login.announcedDataPort = announced;
        } else {
            // A stray word ends up here as well, such as the second word of an unquoted user name.
            return fail("unknown option " + std::string(arg));
        }
    }

    // Streams given with --channel replace those of the demo instead of joining them.
    if (channelsGiven) {
        o.channels.clear();
        // The binding is a copy, so the signal is changed in the copy and then stored. With
        // "--signal noise --channel 1:100 --channel 2:100:frame:sine", channel 1 sends noise and
        // channel 2 keeps its sine.
        for (auto [c, explicitSignal] : channels) {
            if (signalGiven && !explicitSignal) c.signal = defaultSignal;
            o.channels.push_back(c);
        }
    } else if (signalGiven) {
        for (SimChannel& c : o.channels) c.signal = defaultSignal;
    }
    // The default signal is also that of the 0x55EF and 0x55AF channels.
    if (signalGiven) o.signal.kind = defaultSignal;
    if (status >= 0) {
        for (SimChannel& c : o.channels) c.status = status;
    }
    if (phase != 0) {
        for (SimChannel& c : o.channels) c.phase = phase;
    }
    if (o.channels.empty() && o.multiChannels.empty() && !o.lowRate) {
        o.channels.push_back(SimChannel{});  // channel 1, 100 samples per second, 0x55FF, sine
    }
    // The file wins over the environment variable, which is not looked at when a path was given. A
    // file that cannot be opened is an error and does not fall back to the variable.
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in) return fail("cannot read the password file");
        std::getline(in, o.password);
        // getline takes off only the line feed, so a file with CR LF line ends would leave a
        // carriage return in the password. The test for empty comes first because back() needs at
        // least one character.
        if (!o.password.empty() && o.password.back() == '\r') o.password.pop_back();
    } else if (const char* env = std::getenv("INSTRUMENT_SIM_PASSWORD")) {
        o.password = env;
    }
    // The options are set only here, so a result that holds them means the whole command line was
    // accepted.
    result.options = std::move(o);
    return result;
}

}  // namespace sim

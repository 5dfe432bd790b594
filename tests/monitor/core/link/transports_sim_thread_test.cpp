// The link transports against the instrument simulator over loopback, in both connection
// modes: the client login scenarios, every waveform packet kind decoded to the samples the
// simulator sent, the server's rate rewrite, sync loss and restore on an injected clock,
// frames acknowledged by the simulator, a stranger refused in server mode, sends racing
// reconnects, and a stop in every phase returning promptly.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "formats/waveform_packet.h"
#include "monitor/core/link/client_transport.h"
#include "monitor/core/link/server_transport.h"
#include "protocol/instrument_frame.h"
#include "support/site_records.h"
#include "tests/tools/instrument-sim/sim_test_support.h"
#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_packets.h"

namespace simtest {
namespace {

using monitor::CClientTransport;
using monitor::ChannelFormat;
using monitor::ChannelFormatChange;
using monitor::CLinkTransport;
using monitor::CServerTransport;
using monitor::LinkReceiveArea;
using monitor::LoginResult;
using monitor::SiteLinkRecord;
using monitor::SiteProtocol;
using Bytes = std::vector<std::uint8_t>;

// Given to both the simulator and the site record, and searched for in the day log to show that it
// was masked.
constexpr char kPassword[] = "pa55-w0rd";
constexpr std::int64_t kStart = 1'700'000'000;

// The simulator's log lines, kept for a failing test's message.
struct SimLog {
    // The simulator gets a pointer to this stream, so the log has to outlive it; the setups below
    // declare the log before the simulator for that reason.
    std::ostringstream stream;
};

// In each entry the fourth number times the fifth gives the rate: 25 x 4 = 100, 100 x 1 = 100, 50
// x 10 = 500. The first four go out in the login's channel list, and the client counts 0x55FF
// blocks from the fourth. The 25 and 50 differ on purpose from the 20 and 100 that the server mode
// expects, so a test can tell which rule was applied.
SiteLinkRecord clientSite(int port) {
    return testsupport::withFormats(
        testsupport::clientSiteRecord("client", "127.0.0.1", port, "operator", kPassword),
        {{1, 100, 2, 25, 4}, {2, 100, 2, 100, 1}, {3, 500, 2, 50, 10}});
}

// Port 0 leaves the choice to the system, so the simulator can be configured only after
// ListeningPort() reports the real number.
SiteLinkRecord serverSite() {
    // Any free port.
    return testsupport::withFormats(testsupport::serverSiteRecord("server", 0, "127.0.0.1"),
                                    {{1, 100, 2, 20, 5}, {2, 100, 2, 100, 1}, {3, 500, 2, 100, 5}});
}

sim::SimulatorOptions clientSimOptions() {
    sim::SimulatorOptions o;
    o.mode = sim::SimMode::Client;
    // Both ports are picked at start. Tests read commandPort() after Start() and put it in the
    // site record; the data port reaches the transport through the 201 line of the login.
    o.port = 0;
    o.dataPort = 0;
    o.user = "operator";
    o.password = kPassword;
    o.startTime = kStart;
    o.channels = {{1, 100, sim::ChannelPacket::Frame, sim::SignalKind::Sine, 2, 0, 0}};
    o.verbose = true;
    return o;
}

// The port has to be that of a transport already listening, since in this mode the simulator is
// the side that connects.
sim::SimulatorOptions serverSimOptions(int port) {
    sim::SimulatorOptions o;
    o.mode = sim::SimMode::Server;
    o.port = port;
    o.startTime = kStart;
    // Short, because the sync loss, stranger and race tests need the simulator to come back
    // several times within a test.
    o.retryInterval = 20ms;
    o.channels = {{1, 100, sim::ChannelPacket::Frame, sim::SignalKind::Sine, 2, 0, 0}};
    return o;
}

// Every packet kind: 0x55FF on channels 1 and 3, 0x55DF on channel 2, 0x55EF and 0x55AF.
void allKinds(sim::SimulatorOptions& o) {
    o.channels = {
        {1, 100, sim::ChannelPacket::Frame, sim::SignalKind::Sine, 2, 0, 0},
        {2, 100, sim::ChannelPacket::Second, sim::SignalKind::Steps, 2, 0, 0},
        {3, 500, sim::ChannelPacket::Frame, sim::SignalKind::Noise, 2, 0, 0},
    };
    // Numbers apart from channels 1 to 3, whose samples checkEveryKind tallies for gaps.
    o.multiChannels = {6, 7, 8};
    o.lowRate = true;
    o.signal.amplitude = 100000;
    o.realTime = false;
    // Bounds the run and sets the targets of checkEveryKind: 300 samples on channels 1 and 2, 1500
    // on channel 3, and 3 packets of each once-a-second kind.
    o.seconds = 3;
}

// Common options with the shortened test timeouts. The canceller is kept by address and must
// outlive the transport. Tests that need the real limits overwrite the timeouts or build their own
// options.
monitor::LinkTransportOptions transportOptions(net::Canceller& canceller, monitor::LinkClock clock = {},
                                               monitor::FormatChangeHandler onChange = {}) {
    monitor::LinkTransportOptions options;
    options.canceller = &canceller;
    options.timeouts = testTimeouts();
    options.clock = std::move(clock);
    options.onFormatChange = std::move(onChange);
    return options;
}

// Reads until a frame with `code` arrives (at most `reads` reads): true when it came.
bool readUntilCode(CLinkTransport& t, std::uint16_t code, int reads = 2000) {
    LinkReceiveArea area;
    for (int i = 0; i < reads; ++i) {
        const int r = t.ReadPacket(area);
        // After -1 the link needs a Connect, so reading on would not bring the frame. Other
        // results below 1 only use up one of the allowed reads.
        if (r == -1) return false;
        if (r == 1 && area.code() == code) return true;
    }
    return false;
}

// Like readUntilCode, but for decoded waveform data: raw frames such as command replies have no
// block and are skipped.
bool readUntilBlock(CLinkTransport& t, int reads = 2000) {
    LinkReceiveArea area;
    for (int i = 0; i < reads; ++i) {
        const int r = t.ReadPacket(area);
        if (r == -1) return false;
        if (r == 1 && area.block() != nullptr) return true;
    }
    return false;
}

// A server transport opened on a thread, with the simulator connecting to it.
struct ServerSetup {
    TempFolder folder;
    net::Canceller canceller;
    FakeClock clock;
    // Guards `changes`, which the format change handler fills on whichever thread is driving the
    // transport.
    std::mutex mutex;
    std::vector<ChannelFormatChange> changes;
    std::unique_ptr<CServerTransport> transport;
    SimLog simLog;
    std::unique_ptr<sim::InstrumentSimulator> simulator;

    // Open does not return until an instrument has connected, and the simulator cannot connect
    // before the port is known. So Open runs on its own thread, the constructor waits for the
    // port, starts the simulator on it, and then joins. When the constructor is done the transport
    // is connected and the test's thread may read from it.
    ServerSetup(SiteLinkRecord site, const std::function<void(sim::SimulatorOptions&)>& configure) {
        transport = std::make_unique<CServerTransport>(
            transportOptions(canceller, clock.function(), [this](const ChannelFormatChange& c) {
                std::lock_guard lock(mutex);
                changes.push_back(c);
            }));
        // The lambda refers to the constructor's parameter `site`, which is valid because the
        // thread is joined before the constructor returns.
        std::thread opener([&] { EXPECT_EQ(transport->Open(site, folder.path()), 1); });
        EXPECT_TRUE(waitFor([&] { return transport->ListeningPort() != 0; }));
        sim::SimulatorOptions o = serverSimOptions(transport->ListeningPort());
        // Runs after the defaults are set, so a test can override any of them, and before the
        // simulator takes its copy of the settings at construction.
        configure(o);
        simulator = std::make_unique<sim::InstrumentSimulator>(o, &simLog.stream);
        EXPECT_TRUE(simulator->Start());
        opener.join();
    }
    ~ServerSetup() {
        // Cancelling comes first so that a call still waiting in the transport is released before
        // the simulator goes away and the connection is closed.
        canceller.cancel();
        simulator->Stop();
        transport->Close();
    }
};

// A client transport prepared for the simulator's command port.
struct ClientSetup {
    TempFolder folder;
    net::Canceller canceller;
    FakeClock clock;
    SimLog simLog;
    std::unique_ptr<sim::InstrumentSimulator> simulator;
    std::unique_ptr<CClientTransport> transport;

    // The order is the reverse of the server's: the simulator starts first, because its command
    // port goes into the site record. The transport is only prepared here; each test does the
    // login itself with TryConnect or Connect, so that it can watch the login's outcome.
    explicit ClientSetup(const std::function<void(sim::SimulatorOptions&)>& configure,
                         const std::function<void(SiteLinkRecord&)>& adjustSite = {}) {
        sim::SimulatorOptions o = clientSimOptions();
        configure(o);
        simulator = std::make_unique<sim::InstrumentSimulator>(o, &simLog.stream);
        EXPECT_TRUE(simulator->Start()) << simulator->error();
        SiteLinkRecord site = clientSite(simulator->commandPort());
        // Tests without an adjustment pass an empty function, and calling that would throw
        // std::bad_function_call. The call comes after the port is filled in, so an adjustment
        // sees the finished record.
        if (adjustSite) adjustSite(site);
        transport = std::make_unique<CClientTransport>(transportOptions(canceller, clock.function()));
        EXPECT_EQ(transport->Prepare(site, folder.path()), 1);
    }
    ~ClientSetup() {
        canceller.cancel();
        simulator->Stop();
        transport->Close();
    }
};

// ---- client login -------------------------------------------------------------------------------

TEST(ClientLoginWithSimulator, ScenariosEndLoggedInOrFailedWithTheirLogLines) {
    // One way the simulator can behave during the login and how a single TryConnect must end.
    // Refused is kept apart from Failed: it stands for the instrument turning the login down, not
    // for a reply that is missing or unusable.
    struct Scenario {
        const char* name;
        std::function<void(sim::SimulatorOptions&)> configure;
        LoginResult expected;
        std::vector<std::string> logged;  // lines the day log must hold
    };
    const Scenario scenarios[] = {
        {"each reply in its own segment",
         [](sim::SimulatorOptions&) {},
         LoginResult::LoggedIn,
         {"204 Streams on"}},
        {"200+201, 204+103 and 207+103 joined",
         [](sim::SimulatorOptions& o) { o.login.segments = sim::ReplySegments::Joined; },
         LoginResult::LoggedIn,
         {"204 Streams on"}},
        {"every reply split in mid-line",
         [](sim::SimulatorOptions& o) { o.login.segments = sim::ReplySegments::Split; },
         LoginResult::LoggedIn,
         {"204 Streams on"}},
        {"no 204: the login goes on after the wait",
         [](sim::SimulatorOptions& o) { o.login.omit204 = true; },
         LoginResult::LoggedIn,
         {"103 Done"}},
        {"a 40-byte session code fits its field",
         [](sim::SimulatorOptions& o) { o.sessionCode = std::string(40, 'k'); },
         LoginResult::LoggedIn,
         {}},
        {"a wrong password",
         [](sim::SimulatorOptions& o) { o.login.refusePassword = true; },
         LoginResult::Refused,
         {"connect 127.0.0.1 error! Login refused: 530 Login incorrect"}},
        {"no 201 line",
         [](sim::SimulatorOptions& o) { o.login.omit201 = true; },
         LoginResult::Failed,
         {"230 Welcome"}},
        {"a 41-byte session code",
         [](sim::SimulatorOptions& o) { o.login.sessionToken = "<" + std::string(41, 'k') + ">"; },
         LoginResult::Failed,
         {"Session code longer than 40 bytes (41)"}},
        {"a session token without brackets",
         [](sim::SimulatorOptions& o) { o.login.sessionToken = "abc"; },
         LoginResult::Failed,
         {"Bad session code in the data port reply"}},
        {"data port 0",
         [](sim::SimulatorOptions& o) { o.login.announcedDataPort = 0; },
         LoginResult::Failed,
         {"Bad data port: 0"}},
        {"data port 70000",
         [](sim::SimulatorOptions& o) { o.login.announcedDataPort = 70000; },
         LoginResult::Failed,
         {"Bad data port: 70000"}},
        {"the password where the data port belongs",
         [](sim::SimulatorOptions& o) { o.login.announcedPortText = kPassword; },
         LoginResult::Failed,
         {"Bad data port: ***"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // A new simulator, transport and log folder for each scenario, so the line counts below
        // belong to one login.
        ClientSetup setup(s.configure);
        CClientTransport& t = *setup.transport;
        const Bytes query = monitor::InstrumentFrame::build(0xB000, {});
        EXPECT_EQ(t.Send(query), 0);  // nothing goes out before the login

        // The link clock runs while the login waits (the wait for a 204 is measured on it).
        std::atomic<bool> loggingIn{true};
        // Advances 100 ms of link time about every 5 ms of real time, so the scenario without a
        // 204 gets through its wait quickly. Without this thread the injected clock would stand
        // still and that wait would have no end on it.
        std::thread ticker([&] {
            while (loggingIn.load()) {
                setup.clock.advance(100ms);
                std::this_thread::sleep_for(5ms);
            }
        });
        const auto start = Clock::now();
        const LoginResult result = t.TryConnect();
        loggingIn.store(false);
        // Joined before `loggingIn` and the setup's clock go out of scope, as the ticker uses both
        // by reference.
        ticker.join();
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("%-45s %s in %.1f ms\n", s.name, result == LoginResult::LoggedIn ? "logged in" : "failed",
                    took);
        EXPECT_EQ(result, s.expected) << setup.simLog.stream.str();

        const auto lines = logLines(setup.folder.path());
        // countLines matches the start of a line, and the count must be exactly 1, so a line
        // logged twice fails as well as a missing one.
        for (const std::string& expected : s.logged) EXPECT_EQ(countLines(lines, expected), 1) << expected;
        // The password never reaches the log, and the session code is masked wherever a 201
        // line is logged.
        EXPECT_EQ(logText(setup.folder.path()).find(kPassword), std::string::npos);
        for (const std::string& l : lines) {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (l.rfind("201", 0) == 0) {
                EXPECT_NE(l.find("<***>"), std::string::npos) << l;
            }
        }

        if (result == LoginResult::LoggedIn) {
            EXPECT_EQ(t.GetState(), monitor::kLinkConnected);
            // A command goes out on the data connection, and the reply comes back through the
            // reader as a raw frame.
            EXPECT_EQ(t.Send(query), 1);
            // 0xC000 is the simulator's answer to the 0xB000 query. Waveform blocks may arrive
            // before it and are skipped.
            EXPECT_TRUE(readUntilCode(t, 0xC000));
            EXPECT_TRUE(waitFor([&] {
                const auto codes = setup.simulator->receivedCodes();
                return std::find(codes.begin(), codes.end(), 0xB000) != codes.end();
            }));
        } else {
            EXPECT_EQ(t.GetState(), monitor::kLinkNotConnected);
        }
        // Holds for all outcomes: the flag is set after a refusal and must stay clear after a
        // success or any other failure.
        EXPECT_EQ(t.LoginRefused(), result == LoginResult::Refused);
    }
}

TEST(ClientLoginWithSimulator, TheSessionCodeFrameAndTheChannelListAreWhatTheInstrumentExpects) {
    {
        ClientSetup setup([](sim::SimulatorOptions& o) { o.sessionCode = "abc"; });
        ASSERT_EQ(setup.transport->TryConnect(), LoginResult::LoggedIn);
        // The session code \"abc\" sits in a field of 40 bytes: 3 bytes of code and 37 of zero
        // padding. With the 8 bytes before it and the 2 after it, the frame is 50 bytes long. It
        // is compared byte by byte because the instrument has to recognise it.
        Bytes expected = {0xBF, 0x13, 0x97, 0x74, 0xEE, 0x77, 0x2A, 0x00, 0x61, 0x62, 0x63};
        expected.insert(expected.end(), 37, 0x00);
        expected.insert(expected.end(), {0xD5, 0x65});
        EXPECT_EQ(setup.simulator->sessionFrame(), expected);
        const auto lines = setup.simulator->commandLines();
        // The simulator records a placeholder instead of the password. Each channel contributes
        // the first four numbers of its entry, joined by slashes; the fifth number is not sent.
        EXPECT_EQ(lines, (std::vector<std::string>{"operator", "<password>",
                                                   "RTS ON 1/100/2/25,2/100/2/100,3/500/2/50", "RSTAT ON",
                                                   "BROADCAST ON"}));
    }
    {
        // The first three entries unused: an empty list.
        ClientSetup setup([](sim::SimulatorOptions&) {},
                          [](SiteLinkRecord& site) {
                              for (std::size_t i = 0; i < 3; ++i) site.formats[i] = {};
                              // A used fourth entry must still not show up in the list, which
                              // proves that the list is built from the first three entries alone.
                              site.formats[3] = {4, 100, 2, 20, 5};
                          });
        ASSERT_EQ(setup.transport->TryConnect(), LoginResult::LoggedIn);
        const auto lines = setup.simulator->commandLines();
        // Stops the test here if the login sent too few lines, since the next check indexes the
        // third.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], "RTS ON ");
    }
}

// An instrument that never sends the 204: the monitor waits its real 60 s (on the link clock,
// which the test moves) before it goes on, and the simulator waits longer than that for the
// "RSTAT ON" that follows, so the login still ends logged in.
TEST(ClientLoginWithSimulator, WithoutA204TheLoginGoesOnAfterTheReal60Seconds) {
    // Taken from a default LinkTimeouts, so the test follows the real limit and not the shortened
    // one of transportOptions.
    const auto monitorWait = monitor::LinkTimeouts{}.streamsOnWait;
    EXPECT_EQ(monitorWait, std::chrono::seconds(60));
    // Were the simulator less patient than the monitor, it would give up before \"RSTAT ON\" came,
    // and the login would fail for a reason this test is not about.
    EXPECT_GT(sim::kStatusRequestWait, monitorWait);

    TempFolder folder;
    net::Canceller canceller;
    FakeClock clock;
    SimLog simLog;
    sim::SimulatorOptions o = clientSimOptions();
    o.login.omit204 = true;
    sim::InstrumentSimulator simulator(o, &simLog.stream);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    monitor::LinkTransportOptions options = transportOptions(canceller, clock.function());
    // Puts the real wait back; the other timeouts stay short.
    options.timeouts.streamsOnWait = monitorWait;
    CClientTransport transport(options);
    ASSERT_EQ(transport.Prepare(clientSite(simulator.commandPort()), folder.path()), 1);

    // -1 stands for a login that has not returned yet.
    std::atomic<int> result{-1};
    std::thread login([&] { result.store(static_cast<int>(transport.TryConnect())); });
    auto sawLine = [&](const std::string& prefix) {
        for (const std::string& l : simulator.commandLines()) {
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    };
    // Once the simulator has \"RTS ON\", the next thing the login does is wait for the 204. Moving
    // the clock before that would not count towards the 60 seconds.
    EXPECT_TRUE(waitFor([&] { return sawLine("RTS ON"); }));
    // One second short of the limit: the login must still be waiting and must not have sent
    // \"RSTAT ON\". The next advance brings the total to exactly 60.
    clock.advance(std::chrono::seconds(59));
    std::this_thread::sleep_for(300ms);  // several receives of the wait
    EXPECT_EQ(result.load(), -1);
    EXPECT_FALSE(sawLine("RSTAT ON"));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(waitFor([&] { return result.load() != -1; }));
    login.join();
    EXPECT_EQ(result.load(), static_cast<int>(LoginResult::LoggedIn)) << simLog.stream.str();
    EXPECT_TRUE(sawLine("RSTAT ON"));
    EXPECT_EQ(countLines(logLines(folder.path()), "103 Done"), 1);
    canceller.cancel();
    simulator.Stop();
    transport.Close();
}

TEST(ClientLoginWithSimulator, ConnectRetriesAfterEachRefusedLoginUntilStoppedWithOneLineEach) {
    // The simulator refuses every login (another user), so Connect keeps trying: one line
    // "connect ... error! Login refused: ..." per attempt, a pause between them, until the stop.
    ClientSetup setup([](sim::SimulatorOptions& o) { o.user = "someone-else"; });
    std::atomic<int> result{-1};
    // Connect keeps retrying, so it runs on its own thread and comes back through the canceller,
    // with 0 for a link that was not made.
    std::thread link([&] { result = setup.transport->Connect(); });
    EXPECT_TRUE(waitFor([&] { return setup.simulator->loginAttempts() >= 3; }));
    setup.canceller.cancel();
    link.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(setup.transport->LoginRefused());
    const auto lines = logLines(setup.folder.path());
    const int refusals = countLines(lines, "connect 127.0.0.1 error! Login refused: 530 Login incorrect");
    // Three attempts were seen before the stop, but the third may have been cut off before its
    // line was written, so just two lines are certain.
    EXPECT_GE(refusals, 2);
    // The shorter prefix also covers connect errors with another reason, so equal counts mean that
    // each of these lines is a refusal.
    EXPECT_EQ(countLines(lines, "connect 127.0.0.1 error!"), refusals);  // nothing else per attempt
    // The attempt in progress at the stop ends without a line.
    EXPECT_LE(refusals, setup.simulator->loginAttempts());
    EXPECT_GE(refusals, setup.simulator->loginAttempts() - 1);
    // The 530 reply appears inside the connect line, and no line may start with it, which would be
    // the same reply logged a second time.
    EXPECT_EQ(countLines(lines, "530"), 0);
}

// Goes through Connect, which writes the line with the reason, whereas the scenarios above call
// TryConnect and look at its result.
TEST(ClientLoginWithSimulator, ALoginStepThatFailsAfterTheConnectLogsItsReason) {
    struct Case {
        const char* name;
        std::function<void(sim::SimulatorOptions&)> configure;
        // When set, the simulator is stopped once it has seen an attempt, so the wait for the
        // greeting ends by a closed connection and not by a timeout.
        bool stopSimulatorOnceConnected;  // the silent instrument goes away
        std::string reason;
    };
    const Case cases[] = {
        {"a silent instrument that goes away", [](sim::SimulatorOptions& o) { o.faults.silent = true; }, true,
         "the greeting 100 did not come: the instrument closed the connection"},
        {"another line where the data port belongs", [](sim::SimulatorOptions& o) { o.login.omit201 = true; },
         false, "the data port line 201 did not come: \"230 Welcome\" came instead"},
        {"a data port line that cannot be used",
         [](sim::SimulatorOptions& o) { o.login.announcedDataPort = 0; }, false,
         "the data port line 201 cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientSetup setup(c.configure);
        std::thread link([&] { setup.transport->Connect(); });
        if (c.stopSimulatorOnceConnected) {
            EXPECT_TRUE(waitFor([&] { return setup.simulator->loginAttempts() >= 1; }));
            setup.simulator->Stop();
        }
        // The line has to be in the log before the cancel, because an attempt interrupted by the
        // stop writes none.
        EXPECT_TRUE(waitFor(
            [&] { return countLines(logLines(setup.folder.path()), "connect 127.0.0.1 error!") >= 1; }));
        setup.canceller.cancel();
        link.join();
        const auto lines = logLines(setup.folder.path());
        // Connect goes on retrying and may add further lines; the first one belongs to the attempt
        // that the case describes.
        const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("connect 127.0.0.1 error!");
        });
        ASSERT_NE(first, lines.end());
        // The whole line is compared, so text added after the reason would fail too.
        EXPECT_EQ(*first, "connect 127.0.0.1 error! " + c.reason) << setup.simLog.stream.str();
        // Pane 2 gets the same reason while the link retries.
        if (!c.stopSimulatorOnceConnected) {
            // Checked only while the simulator is still running, because then each retry fails for
            // the same reason. After a stopped simulator, later attempts find nobody at the port
            // and may leave a different reason.
            EXPECT_EQ(setup.transport->ConnectProblem(), c.reason);
        }
    }
}

// ---- data packets in both modes -------------------------------------------------------------

struct ChannelTally {
    // -1 until the channel's first block, which has no predecessor and so cannot show a gap.
    std::int64_t nextIndex = -1;  // absolute index of the next sample expected
    std::int64_t samples = 0;
    // A set, so comparing it with a single length proves that no block of the channel had another
    // one.
    std::set<int> blockLengths;
};

// Reads until `expectedSamples` samples arrived on every listed channel and `onceASecond`
// 0x55EF and 0x55AF packets came; checks each sample against what the simulator sent and that
// every channel's samples follow on without a gap.
void checkEveryKind(CLinkTransport& t, const sim::SimulatorOptions& o, std::map<int, ChannelTally>& tally,
                    int& multiPackets, int& lowRatePackets) {
    // Must agree with the channels set up by allKinds: the sample targets are worked out from
    // these rates.
    const std::map<int, int> rates = {{1, 100}, {2, 100}, {3, 500}};
    LinkReceiveArea area;
    multiPackets = 0;
    lowRatePackets = 0;
    auto done = [&] {
        for (const auto& [channel, rate] : rates) {
            if (tally[channel].samples < o.seconds * rate) return false;
        }
        // Compared with ==, so a surplus once-a-second packet keeps this false and fails the final
        // check.
        return multiPackets == o.seconds && lowRatePackets == o.seconds;
    };
    int mismatches = 0;
    // The limit on reads makes missing data end as a failed check after the loop.
    for (int reads = 0; reads < 10000 && !done(); ++reads) {
        const int r = t.ReadPacket(area);
        ASSERT_NE(r, -1);
        if (r != 1) continue;
        const monitor::LinkDataBlock* block = area.block();
        ASSERT_NE(block, nullptr) << "raw frame " << area.code();
        const auto& info = block->info;
        for (int c = 0; c < info.channelCount; ++c) {
            const int channel = info.channelNumbers[static_cast<std::size_t>(c)];
            const auto values = block->channel(c);
            for (std::size_t j = 0; j < values.size(); ++j) {
                // The simulator's signal can be computed for any sample from channel, second,
                // offset and rate, so the expected value needs no record of what was sent. It is
                // asked with the decoded time and offset, so a wrong time stamp shows up as wrong
                // values too.
                const std::int32_t sent =
                    sim::sentSample(o, channel, info.time, info.offset + static_cast<int>(j), info.rate);
                // The increment runs for each wrong value, but only the first four are reported
                // one by one; the total is checked at the end.
                if (values[j] != sent && ++mismatches < 5) {
                    ADD_FAILURE() << "channel " << channel << " time " << info.time << " offset "
                                  << info.offset + j << ": got " << values[j] << ", sent " << sent;
                }
            }
            // The values of these kinds were compared above. They stay out of the tally, which
            // covers the steady streams of channels 1 to 3.
            if (block->code == formats::kMultiChannelPacket || block->code == formats::kLowRatePacket)
                continue;
            ChannelTally& ct = tally[channel];
            // Samples are numbered across seconds, so one comparison covers gaps inside a second
            // and between two. At 100 sps a block at offset 75 with 25 samples expects t x 100 +
            // 100 next, which is offset 0 of t + 1. The cast comes first because 1,700,000,000 x
            // 100 does not fit in 32 bits.
            const std::int64_t index = static_cast<std::int64_t>(info.time) * info.rate + info.offset;
            if (ct.nextIndex >= 0) {
                EXPECT_EQ(index, ct.nextIndex) << "gap on channel " << channel;
            }
            ct.nextIndex = index + info.blockLength;
            ct.samples += info.blockLength;
            ct.blockLengths.insert(info.blockLength);
        }
        if (block->code == formats::kMultiChannelPacket) {
            ++multiPackets;
            EXPECT_EQ(info.channelCount, 3);
        }
        if (block->code == formats::kLowRatePacket) ++lowRatePackets;
    }
    EXPECT_TRUE(done());
    EXPECT_EQ(mismatches, 0);
}

TEST(PacketsWithSimulator, EveryKindDecodesToTheSamplesSentInServerMode) {
    ServerSetup setup(serverSite(), [](sim::SimulatorOptions& o) { allKinds(o); });
    std::map<int, ChannelTally> tally;
    int multi = 0;
    int lowRate = 0;
    checkEveryKind(*setup.transport, setup.simulator->options(), tally, multi, lowRate);
    // The server counts 0x55FF blocks from the rate: 20 at 100 sps, 100 at 500 sps.
    EXPECT_EQ(tally[1].blockLengths, std::set<int>{20});
    EXPECT_EQ(tally[2].blockLengths, std::set<int>{100});
    EXPECT_EQ(tally[3].blockLengths, std::set<int>{100});
    // The simulator's rates equal those of the site record, so nothing may be rewritten.
    EXPECT_TRUE(setup.changes.empty());
}

TEST(PacketsWithSimulator, EveryKindDecodesToTheSamplesSentInClientMode) {
    ClientSetup setup([](sim::SimulatorOptions& o) { allKinds(o); });
    // Stops here if the login failed, since there would be no data connection for the helper to
    // read from.
    ASSERT_EQ(setup.transport->TryConnect(), LoginResult::LoggedIn) << setup.simLog.stream.str();
    std::map<int, ChannelTally> tally;
    int multi = 0;
    int lowRate = 0;
    checkEveryKind(*setup.transport, setup.simulator->options(), tally, multi, lowRate);
    // The client counts 0x55FF blocks from each entry's data_cnt (25 and 50).
    EXPECT_EQ(tally[1].blockLengths, std::set<int>{25});
    EXPECT_EQ(tally[2].blockLengths, std::set<int>{100});
    EXPECT_EQ(tally[3].blockLengths, std::set<int>{50});
}

// The site record says 100 sps for channels 1 and 2 while the instrument sends 500. The server has
// to take over the new rate, report each change once and lose no samples on the way.
TEST(PacketsWithSimulator, TheServerFollowsAnInstrumentAt500SpsOnEntriesOf100) {
    SiteLinkRecord site = serverSite();
    site.formats[0] = {1, 100, 2, 20, 5};
    site.formats[1] = {2, 100, 2, 100, 1};
    ServerSetup setup(site, [](sim::SimulatorOptions& o) {
        o.channels = {{1, 500, sim::ChannelPacket::Frame, sim::SignalKind::Sine, 2, 0, 0},
                      {2, 500, sim::ChannelPacket::Second, sim::SignalKind::Noise, 1, 0, 0}};
        o.realTime = false;
        // Two seconds at 500 sps give the 1000 samples per channel that the loop waits for.
        o.seconds = 2;
    });
    std::map<int, std::int64_t> samples;
    LinkReceiveArea area;
    for (int reads = 0; reads < 1000 && (samples[1] < 1000 || samples[2] < 1000); ++reads) {
        const int r = setup.transport->ReadPacket(area);
        ASSERT_NE(r, -1);
        if (r != 1 || area.block() == nullptr) continue;
        const auto& info = area.block()->info;
        const auto values = area.block()->channel(0);
        for (std::size_t j = 0; j < values.size(); ++j) {
            // The rate passed in is the one the transport decoded, so a block read at the old rate
            // would be compared with other samples and fail.
            ASSERT_EQ(values[j], sim::sentSample(setup.simulator->options(), info.channelNumbers[0],
                                                 info.time, info.offset + static_cast<int>(j), info.rate));
        }
        samples[info.channelNumbers[0]] += info.blockLength;
    }
    EXPECT_EQ(samples[1], 1000);
    EXPECT_EQ(samples[2], 1000);  // 0x55DF blocks are decoded with their own rate, not dropped
    std::lock_guard lock(setup.mutex);
    // One change for each channel, not one per packet: after the first packet the entry already
    // holds the new rate. The size is asserted before the indexing below.
    ASSERT_EQ(setup.changes.size(), 2u);
    // The entry keeps the rule that the fourth number times the fifth is the rate: 100 x 5 = 500.
    // For channel 2 the third number changes as well, from 2 to the 1 that its simulator channel
    // uses.
    EXPECT_EQ(setup.changes[0].after, (ChannelFormat{1, 500, 2, 100, 5}));
    EXPECT_EQ(setup.changes[1].after, (ChannelFormat{2, 500, 1, 100, 5}));
}

// ---- sync loss --------------------------------------------------------------------------------

// Garbage until the injected clock has passed the limit: exactly one "Data interrupt!" and a
// reconnect request; then good frames after the reconnect: exactly one "Data restore!".
void checkSyncLossAndRestore(CLinkTransport& t, sim::InstrumentSimulator& simulator, FakeClock& clock,
                             const fs::path& folder) {
    // A good block first, so that the garbage interrupts a link that was already in sync.
    ASSERT_TRUE(readUntilBlock(t));
    simulator.setGarbageOnly(true);
    // The reads run on another thread because they have to go on while this one moves the clock.
    // The count of reads ends the loop if the link never gives up, and the result is then
    // something other than -1.
    auto reader = std::async(std::launch::async, [&] {
        LinkReceiveArea area;
        int r = 0;
        int reads = 0;
        while ((r = t.ReadPacket(area)) != -1 && ++reads < 100000) {
        }
        return r;
    });
    // Ten injected seconds every few milliseconds, until the reader gives up.
    for (int i = 0; i < 2000 && reader.wait_for(5ms) != std::future_status::ready; ++i) clock.advance(10s);
    // Checked before get(), which would otherwise block for as long as the reader runs.
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reader.get(), -1);
    auto lines = logLines(folder);
    EXPECT_EQ(countLines(lines, "Data interrupt!"), 1);
    EXPECT_EQ(countLines(lines, "Data restore!"), 0);

    // Switched off before the reconnect, so the new connection carries good frames from the start.
    simulator.setGarbageOnly(false);
    ASSERT_EQ(t.Connect(), 1);
    ASSERT_TRUE(readUntilBlock(t));
    // The second block shows that \"Data restore!\" belongs to the first good data and is not
    // written again.
    ASSERT_TRUE(readUntilBlock(t));
    lines = logLines(folder);
    EXPECT_EQ(countLines(lines, "Data interrupt!"), 1);
    EXPECT_EQ(countLines(lines, "Data restore!"), 1);
}

TEST(SyncLossWithSimulator, OneInterruptAndOneRestoreInServerMode) {
    ServerSetup setup(serverSite(), [](sim::SimulatorOptions& o) { o.realTime = false; });
    checkSyncLossAndRestore(*setup.transport, *setup.simulator, setup.clock, setup.folder.path());
    // A lower bound, because in this mode the simulator connects by itself and may need more than
    // one try before the transport accepts it again.
    EXPECT_GE(setup.simulator->connections(), 2);
}

TEST(SyncLossWithSimulator, OneInterruptAndOneRestoreInClientMode) {
    ClientSetup setup([](sim::SimulatorOptions& o) { o.realTime = false; });
    ASSERT_EQ(setup.transport->TryConnect(), LoginResult::LoggedIn);
    checkSyncLossAndRestore(*setup.transport, *setup.simulator, setup.clock, setup.folder.path());
    // Exact, because here the transport does the connecting: once for TryConnect and once for the
    // Connect after the loss.
    EXPECT_EQ(setup.simulator->connections(), 2);
}

// Frames are surrounded by 37 stray bytes and every fourth has a bad checksum. The link has to
// find each following frame again without treating the damage as a lost connection.
TEST(SyncLossWithSimulator, GarbageBetweenFramesAndBadChecksumsCostOnlyTheDamagedFrames) {
    ServerSetup setup(serverSite(), [](sim::SimulatorOptions& o) {
        o.realTime = false;
        o.seconds = 4;
        o.faults.garbageBytes = 37;
        o.faults.badCrcEvery = 4;
    });
    LinkReceiveArea area;
    int blocks = 0;
    int dropped = 0;
    for (int reads = 0; reads < 100 && blocks + dropped < 20; ++reads) {
        const int r = setup.transport->ReadPacket(area);
        ASSERT_NE(r, -1);
        (r == 1 ? blocks : dropped) += 1;
    }
    EXPECT_EQ(blocks, 15);  // 4 seconds x 5 blocks, every 4th spoiled
    EXPECT_EQ(dropped, 5);
    const auto lines = logLines(setup.folder.path());
    EXPECT_EQ(countLines(lines, "check data error"), 1);  // the injected clock stands still
    EXPECT_EQ(countLines(lines, "Data interrupt!"), 0);
}

// ---- acknowledgements, strangers, races ----------------------------------------------------------

TEST(AcknowledgementsWithSimulator, QueriesAndSettingsAreAnsweredByTheirClassesReplyCode) {
    ServerSetup setup(serverSite(), [](sim::SimulatorOptions& o) { o.realTime = true; });
    CServerTransport& t = *setup.transport;
    // A command and the reply code it must bring. The query 0xB003 and the setting 0xA003 share
    // the reply 0xC003, so the exchanges run one after the other and each waits for its answer.
    struct Exchange {
        std::uint16_t sent;
        Bytes payload;
        std::uint16_t reply;
    };
    const Exchange exchanges[] = {
        {0xB000, {}, 0xC000},
        {0xB003, {0, 0, 2, 5, 0, 0}, 0xC003},  // the rate query: sensor 0, minimum phase, code 5
        {0xA003, {0, 0, 2, 5, 1, 0}, 0xC003},
        {0xB0EE, {}, 0xC0EE},  // not in the table: the class rule still answers
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.sent);
        ASSERT_EQ(t.Send(monitor::InstrumentFrame::build(e.sent, e.payload)), 1);
        LinkReceiveArea area;
        bool answered = false;
        for (int i = 0; i < 200 && !answered; ++i) {
            ASSERT_NE(t.ReadPacket(area), -1);
            // Waveform blocks keep arriving between the replies and have no raw frame. A raw frame
            // with another code is reported as a failure, and the reading goes on.
            if (const auto* raw = area.rawFrame()) {
                EXPECT_EQ(raw->code, e.reply);
                answered = raw->code == e.reply;
            }
        }
        EXPECT_TRUE(answered);
    }
    // The whole list is compared, so a command that was lost, repeated, reordered or sent by the
    // transport on its own would fail.
    EXPECT_EQ(setup.simulator->receivedCodes(), (std::vector<std::uint16_t>{0xB000, 0xB003, 0xA003, 0xB0EE}));
}

TEST(StrangersWithSimulator, AnInstrumentFromAnotherAddressIsRefusedAtMostOneLogLineASecond) {
    TempFolder folder;
    net::Canceller canceller;
    // No injected clock here, so the limit of one log line a second runs on the transport's
    // default clock.
    CServerTransport t(transportOptions(canceller));
    SiteLinkRecord site = serverSite();
    site.ip_addr = "127.0.0.2";  // the simulator connects from 127.0.0.1
    // Open gets no connection it accepts and comes back through the canceller, so its result is
    // not checked.
    std::thread opener([&] { t.Open(site, folder.path()); });
    ASSERT_TRUE(waitFor([&] { return t.ListeningPort() != 0; }));
    sim::SimulatorOptions o = serverSimOptions(t.ListeningPort());
    SimLog simLog;
    sim::InstrumentSimulator simulator(o, &simLog.stream);
    ASSERT_TRUE(simulator.Start());
    EXPECT_TRUE(waitFor([&] { return simulator.disconnects() >= 5; }));  // refused again and again
    // Refusing a stranger must leave the transport listening, not connected and not closed.
    EXPECT_EQ(t.GetState(), monitor::kLinkListening);
    // Has to come before the join, as Open would otherwise go on waiting for the right instrument.
    canceller.cancel();
    opener.join();
    simulator.Stop();
    t.Close();
    const auto lines = logLines(folder.path());
    const int refused = countLines(lines, "Connection from 127.0.0.1 refused");
    EXPECT_GE(refused, 1);
    EXPECT_LE(refused, 2);  // the attempts took well under two seconds
    EXPECT_EQ(countLines(lines, "Instrument connected"), 0);
}

TEST(RacesWithSimulator, SendsFromAnotherThreadNeverMixIntoAReplacedConnection) {
    ServerSetup setup(serverSite(), [](sim::SimulatorOptions& o) {
        o.realTime = false;
        o.faults.disconnectAfterSeconds = 1;  // the link reconnects over and over
        o.verbose = false;
    });
    std::atomic<bool> done{false};
    // This thread does all the reading and reconnecting while the test's thread sends, so a send
    // can fall at any point of a connection being replaced.
    std::thread link([&] {
        LinkReceiveArea area;
        while (!done.load()) {
            if (setup.transport->ReadPacket(area) == -1) setup.transport->Connect();
        }
    });
    const Bytes query = monitor::InstrumentFrame::build(0xB003, Bytes{4, 0});
    int sent = 0;
    // A limit in real time, in case the reconnects stop coming; the count of connections normally
    // ends the loop first.
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end && setup.simulator->connections() < 4) {
        // Send returns 0 while there is no connection, so the sum counts just the frames that went
        // out.
        sent += setup.transport->Send(query);
        (void)setup.transport->GetState();
    }
    // Both steps are needed: the flag ends the loop, and the cancel releases a read or a Connect
    // in which the thread may be blocked.
    done = true;
    setup.canceller.cancel();
    link.join();
    std::printf("%d sends went out across %d connections\n", sent, setup.simulator->connections());
    EXPECT_GT(sent, 0);
    EXPECT_GE(setup.simulator->connections(), 4);
    // A frame begun on one connection and finished on the next would reach the simulator as a
    // damaged frame or under another code.
    EXPECT_EQ(setup.simulator->badFramesReceived(), 0);
    for (std::uint16_t code : setup.simulator->receivedCodes()) EXPECT_EQ(code, 0xB003);
}

// ---- stopping in every phase ---------------------------------------------------------------------

TEST(StopWithSimulator, EveryPhaseEndsPromptlyOnTheCanceller) {
    struct Phase {
        const char* name;
        // Sets up the phase; returns the blocking call to run on the link thread and a condition
        // that holds once the call is blocked in its phase.
        std::function<void(TempFolder&, net::Canceller&, std::function<int()>&, std::function<bool()>&)>
            setUp;
    };
    SilentPort silent;
    // Only with a full accept queue does a connect to this port stay pending; otherwise the first
    // phase would not block where it should.
    ASSERT_TRUE(silent.full) << "could not fill the accept queue";
    // Owns the transports, because setUp returns before the blocking call runs and the lambdas it
    // leaves behind hold plain pointers. The simulators are kept the same way.
    std::vector<std::unique_ptr<CLinkTransport>> keep;
    std::vector<std::unique_ptr<sim::InstrumentSimulator>> sims;
    SimLog simLog;
    auto longTimeouts = [] {
        monitor::LinkTimeouts t;  // the full limits: only the canceller can end these waits
        // Long next to the 100 ms allowed, so a pause that merely ran out could not pass for a
        // prompt stop.
        t.retryPause = 5s;
        return t;
    };
    auto client = [&](net::Canceller& c, SiteLinkRecord site, TempFolder& folder) {
        monitor::LinkTransportOptions options;
        options.canceller = &c;
        options.timeouts = longTimeouts();
        auto t = std::make_unique<CClientTransport>(options);
        EXPECT_EQ(t->Prepare(site, folder.path()), 1);
        CClientTransport* raw = t.get();
        keep.push_back(std::move(t));
        return raw;
    };
    auto server = [&](net::Canceller& c) {
        monitor::LinkTransportOptions options;
        options.canceller = &c;
        options.timeouts = longTimeouts();
        auto t = std::make_unique<CServerTransport>(options);
        CServerTransport* raw = t.get();
        keep.push_back(std::move(t));
        return raw;
    };
    // Filled in by the phase that needs an occupied port and reset at the end of each round, which
    // frees the port.
    std::optional<testsupport::Listener> taken;  // a port the server cannot listen on

    const Phase phases[] = {
        {"client: connecting to a port that never answers",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             CClientTransport* t = client(c, clientSite(silent.port), f);
             call = [t] { return t->Connect(); };
             ready = [] { return true; };
         }},
        {"client: the pause between login attempts",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             // Nobody listens on this port, so the attempt fails at once and the link goes into
             // its pause.
             CClientTransport* t = client(c, clientSite(freePort()), f);
             call = [t] { return t->Connect(); };
             const fs::path folder = f.path();
             // The first error line marks the end of the first attempt. The wait on the canceller
             // further down then makes sure that the pause has begun.
             ready = [folder] { return countLines(logLines(folder), "connect 127.0.0.1 error!") == 1; };
         }},
        {"client: waiting for a login reply",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             sim::SimulatorOptions o = clientSimOptions();
             // The simulator accepts the connection but sends no greeting, so the login stays at
             // its first reply.
             o.faults.silent = true;
             sims.push_back(std::make_unique<sim::InstrumentSimulator>(o, &simLog.stream));
             sim::InstrumentSimulator* s = sims.back().get();
             EXPECT_TRUE(s->Start());
             CClientTransport* t = client(c, clientSite(s->commandPort()), f);
             call = [t] { return t->Connect(); };
             ready = [s] { return s->loginAttempts() == 1; };
         }},
        {"client: a read blocked on a silent instrument",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             sim::SimulatorOptions o = clientSimOptions();
             sims.push_back(std::make_unique<sim::InstrumentSimulator>(o, &simLog.stream));
             sim::InstrumentSimulator* s = sims.back().get();
             EXPECT_TRUE(s->Start());
             CClientTransport* t = client(c, clientSite(s->commandPort()), f);
             // The login and the first reads happen here, on the test's thread, so that only the
             // blocking read is left for the link thread.
             EXPECT_EQ(t->TryConnect(), LoginResult::LoggedIn);
             EXPECT_TRUE(readUntilBlock(*t));
             s->setSilent(true);
             EXPECT_TRUE(readUntilBlock(*t));  // what was on its way
             call = [t] {
                 LinkReceiveArea area;
                 // Blocks sent before the silence may still be queued. They are read away until a
                 // read brings none, and that is the one the canceller has to end.
                 int r = 1;
                 while ((r = t->ReadPacket(area)) == 1) {
                 }
                 return r;
             };
             ready = [] { return true; };
         }},
        {"server: waiting for the instrument",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             CServerTransport* t = server(c);
             const fs::path folder = f.path();
             call = [t, folder] { return t->Open(serverSite(), folder); };
             ready = [t] { return t->GetState() == monitor::kLinkListening; };
         }},
        {"server: the pause after a failed listen",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             taken.emplace();
             SiteLinkRecord site = serverSite();
             // The port is already held by the listener, so the listen fails and Open goes into
             // its pause.
             site.cmd_port = taken->port;
             CServerTransport* t = server(c);
             const fs::path folder = f.path();
             call = [t, folder, site] { return t->Open(site, folder); };
             ready = [folder] { return countLines(logLines(folder), "Failed on listening on") == 1; };
         }},
        {"server: a read blocked on a silent instrument",
         [&](TempFolder& f, net::Canceller& c, std::function<int()>& call, std::function<bool()>& ready) {
             CServerTransport* t = server(c);
             const fs::path folder = f.path();
             // Open waits for the instrument, so it needs its own thread until the simulator has
             // connected, as in ServerSetup.
             std::thread opener([t, folder] { t->Open(serverSite(), folder); });
             EXPECT_TRUE(waitFor([t] { return t->ListeningPort() != 0; }));
             sim::SimulatorOptions o = serverSimOptions(t->ListeningPort());
             // The connection is made but no data follows, so the very first read blocks.
             o.faults.silent = true;
             sims.push_back(std::make_unique<sim::InstrumentSimulator>(o, &simLog.stream));
             EXPECT_TRUE(sims.back()->Start());
             opener.join();
             EXPECT_EQ(t->GetState(), monitor::kLinkConnected);
             call = [t] {
                 LinkReceiveArea area;
                 return t->ReadPacket(area);
             };
             ready = [] { return true; };
         }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        TempFolder folder;
        // New for each phase, since every round ends by cancelling it.
        net::Canceller canceller;
        std::function<int()> call;
        std::function<bool()> ready;
        phase.setUp(folder, canceller, call, ready);
        // Written by the link thread and read here only after the join, which is what makes it
        // usable without a lock.
        Clock::time_point returned;
        std::thread link([&] {
            call();
            returned = Clock::now();
        });
        EXPECT_TRUE(waitFor(ready));
        // Without this the cancel could arrive before the call had blocked, and the time measured
        // would say nothing about waking it from the wait.
        EXPECT_TRUE(waitFor([&] { return canceller.waiting() > 0; }));  // settled into its wait
        const Clock::time_point asked = Clock::now();
        canceller.cancel();
        link.join();
        const auto took = returned - asked;
        std::printf("%-50s stopped %.3f ms after the request\n", phase.name,
                    std::chrono::duration<double, std::milli>(took).count());
        EXPECT_LT(took, 100ms);
        // The transports hold the address of this round's canceller, so they are closed and
        // destroyed before it goes out of scope. The simulators follow, and then the occupied port
        // is released.
        for (auto& t : keep) t->Close();
        keep.clear();
        for (auto& s : sims) s->Stop();
        sims.clear();
        taken.reset();
    }
}

}  // namespace
}  // namespace simtest

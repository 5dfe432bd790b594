// What the status bar and the day log tell about the link, with the document's real link against
// the instrument simulator over loopback: a refused login named at once with one day-log line
// per attempt at the real 5 s pace; a dropped and re-established connection in both modes (the
// drop and its cause in the day log) and, in server mode, a listen that failed past the
// watchdog's 60 s (on the document's injected clock) and then succeeded: these end with the
// connected text and another query-all of the administrator session.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "document_test_doubles.h"
#include "monitor/core/session/plenvar_doc.h"
#include "support/day_log_lines.h"
#include "support/loopback.h"
#include "support/temp_folder.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace monitor::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

using testsupport::countLines;
using testsupport::logLines;
using testsupport::TempFolder;

constexpr std::string_view kConnected = "已经建立连接!";

SiteLinkRecord simulatorSite(SiteProtocol protocol, int port) {
    SiteLinkRecord site;
    site.name = "SIM";
    site.protocol = protocol;
    site.ch_sum = 3;
    site.sens_sum = 1;
    site.cmd_port = port;
    site.formats[0] = ChannelFormat{1, 100, 2, 20, 5};
    if (protocol == SiteProtocol::Client) {
        site.ip_addr = "127.0.0.1";
        site.user = "zovu";
        site.password = "right";
    }
    return site;
}

sim::SimulatorOptions simulatorOptions(sim::SimMode mode, int port) {
    sim::SimulatorOptions o;
    o.mode = mode;
    o.port = port;
    o.user = "zovu";
    o.password = "right";
    o.retryInterval = 20ms;
    o.verbose = false;
    sim::SimChannel channel;
    channel.number = 1;
    channel.rate = 100;
    o.channels = {channel};
    return o;
}

// A document with the real link (its day logs in the temporary folder), a scripted UI and a
// hand-moved clock for the watchdog.
struct LinkedDocument {
    TempFolder folder;
    EventLog log;
    ScriptedDocumentUi ui{log};
    ManualClock clock;
    std::unique_ptr<CPlenvarDoc> doc;

    explicit LinkedDocument(const SiteLinkRecord& site) {
        DocumentSettings settings;
        settings.appFolder = folder.path();
        settings.logFolder = folder.path() / "log";
        settings.dataFolder = folder.path() / "data";
        fs::create_directories(settings.logFolder);
        doc =
            std::make_unique<CPlenvarDoc>(ui, settings, nullptr, LinkFactory{}, [this] { return clock.now; });
        doc->OnNewDocument();
        doc->sites().push_back(std::make_unique<CQKSitelinkObj>(site));
        const bool activeSend = site.protocol == SiteProtocol::Server;
        ui.onChooseSite = [activeSend](const ConnectionManagerRequest&) {
            return ConnectionChoice{2, 0, activeSend};
        };
        doc->OnConnectionManager();
    }
    ~LinkedDocument() { doc.reset(); }

    // The session adapter's timers 4 and 5, faster than it runs them, until `done` or `limit` (real time).
    bool tickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            doc->OnConnectTimer();
            doc->OnStatusTimer();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    std::string pane() { return ui.panes[kConnectionPane]; }
    std::vector<std::string> dayLog() const { return logLines(folder.path() / "log"); }
};

int countCode(const sim::InstrumentSimulator& simulator, std::uint16_t code) {
    const auto codes = simulator.receivedCodes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

TEST(LinkStateWithSimulator, ARefusedLoginIsNamedAtOnceAndLoggedOncePerAttempt) {
    sim::SimulatorOptions options = simulatorOptions(sim::SimMode::Client, 0);
    options.login.refusePassword = true;
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    LinkedDocument d(simulatorSite(SiteProtocol::Client, simulator.commandPort()));
    ASSERT_TRUE(d.doc->linkRunning());

    // The refusal comes back at once on loopback: named well within a second.
    const auto start = Clock::now();
    ASSERT_TRUE(d.tickUntil([&] { return d.pane() == kLoginRefusedText; }, 5s)) << d.pane();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(d.doc->watchdogActive());

    // The next attempt after the real 5 s pause: one more line, no box, the text stays.
    ASSERT_TRUE(d.tickUntil(
        [&] {
            return countLines(d.dayLog(), "connect 127.0.0.1 error! Login refused: 530 Login incorrect") == 2;
        },
        10s));
    EXPECT_GE(Clock::now() - start, 5s);
    EXPECT_EQ(countLines(d.dayLog(), "connect 127.0.0.1 error!"), 2);  // one line per attempt
    EXPECT_EQ(d.pane(), kLoginRefusedText);
    EXPECT_TRUE(d.ui.boxes.empty());
    d.doc->OnConnectDisconnect();
    EXPECT_FALSE(d.doc->linkRunning());
}

TEST(LinkStateWithSimulator, AServerConnectionThatDropsIsNamedAndQueriedAgainWhenItComesBack) {
    const int port = testsupport::freePort();
    LinkedDocument d(simulatorSite(SiteProtocol::Server, port));
    ASSERT_TRUE(d.doc->administratorSession());
    sim::SimulatorOptions options = simulatorOptions(sim::SimMode::Server, port);
    options.faults.disconnectAfterSeconds = 3;  // each connection ends after a few seconds of data
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();

    ASSERT_TRUE(
        d.tickUntil([&] { return !d.doc->watchdogActive() && countCode(simulator, 0xB000) >= 1; }, 10s));
    EXPECT_EQ(d.pane(), kConnected);
    // The drop, the reconnect, and the query-all of the new connection.
    ASSERT_TRUE(
        d.tickUntil([&] { return simulator.connections() >= 2 && countCode(simulator, 0xB000) >= 2; }, 10s))
        << simLog.str();
    ASSERT_TRUE(d.tickUntil([&] { return d.pane() == kConnected; }, 5s)) << d.pane();
    for (const ShownBox& b : d.ui.boxes) ADD_FAILURE() << "box " << b.stringId << ": " << b.text;
    EXPECT_GE(countLines(d.dayLog(), "Connection lost: closed by the instrument"), 1);
    // Each connection queries once.
    EXPECT_LE(countCode(simulator, 0xB000), simulator.connections());
    d.doc->OnConnectDisconnect();
    simulator.Stop();
}

TEST(LinkStateWithSimulator, AClientConnectionThatDropsIsLoggedWithItsCauseLoggedInAgainAndQueried) {
    sim::SimulatorOptions options = simulatorOptions(sim::SimMode::Client, 0);
    options.faults.disconnectAfterSeconds = 3;
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    LinkedDocument d(simulatorSite(SiteProtocol::Client, simulator.commandPort()));
    ASSERT_TRUE(d.doc->administratorSession());

    ASSERT_TRUE(
        d.tickUntil([&] { return !d.doc->watchdogActive() && countCode(simulator, 0xB000) >= 1; }, 10s));
    EXPECT_EQ(d.pane(), kConnected);
    ASSERT_TRUE(
        d.tickUntil([&] { return simulator.connections() >= 2 && countCode(simulator, 0xB000) >= 2; }, 15s))
        << simLog.str();
    ASSERT_TRUE(d.tickUntil([&] { return d.pane() == kConnected; }, 5s)) << d.pane();
    EXPECT_GE(countLines(d.dayLog(), "Connection lost: closed by the instrument"), 1);
    for (const ShownBox& b : d.ui.boxes) ADD_FAILURE() << "box " << b.stringId << ": " << b.text;
    d.doc->OnConnectDisconnect();
    simulator.Stop();
}

TEST(LinkStateWithSimulator, AListenThatFailedPastTheWatchdogAndThenSucceedsIsNamedAndQueried) {
    auto blocker = std::make_unique<testsupport::Listener>();  // holds the port: the listen fails
    ASSERT_TRUE(blocker->ok);
    const int port = blocker->port;
    LinkedDocument d(simulatorSite(SiteProtocol::Server, port));

    // 61 s on the document's clock without listening: box 311 once, the watchdog gives up.
    for (int i = 0; i <= 610; ++i) {
        d.clock.advance(100ms);
        d.doc->OnConnectTimer();
        d.doc->OnStatusTimer();
    }
    ASSERT_EQ(d.ui.boxes.size(), 1u);
    EXPECT_EQ(d.ui.boxes[0].stringId, 311);
    EXPECT_FALSE(d.doc->watchdogActive());
    EXPECT_TRUE(d.doc->linkRunning());  // the link keeps trying to listen

    blocker.reset();  // the port is free: the link listens at its next try (5 s pace)
    ASSERT_TRUE(d.tickUntil([&] { return d.pane() == "等待用户连接..."; }, 10s)) << d.pane();
    sim::InstrumentSimulator simulator(simulatorOptions(sim::SimMode::Server, port), nullptr);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    ASSERT_TRUE(d.tickUntil([&] { return d.pane() == kConnected && countCode(simulator, 0xB000) == 1; }, 10s))
        << d.pane();
    EXPECT_EQ(d.ui.boxes.size(), 1u);
    d.doc->OnConnectDisconnect();
    simulator.Stop();
}

}  // namespace
}  // namespace monitor::testing

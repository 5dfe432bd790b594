// The session document with its real link against the instrument simulator, in both connection
// modes: choosing a site with Connect starts the link, the watchdog sees the connection, an
// administrator session then sends exactly the query-all sequence in its order, every reply
// reaches the reply ring, and disconnecting stops the link at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "document_test_doubles.h"
#include "monitor/core/link/client_transport.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/plenvar_doc.h"
#include "support/loopback.h"
#include "support/site_records.h"
#include "support/temp_folder.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace monitor::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

using testsupport::freePort;
using testsupport::TempFolder;

// The query-all sequence for three sensors, by code.
std::vector<std::uint16_t> queryAllCodes() {
    // The total is 1 + 2*3 + 1 + 24 + 3 + 6 + 3 + 13 = 57 codes, the number the test below checks
    // first. The repeats of 3 and 24 hold for a site with three sensors, so a change to sens_sum
    // in the test needs a change here.
    std::vector<std::uint16_t> codes = {0xB000};
    for (const std::uint16_t perSensor : {0xB001, 0xB007}) codes.insert(codes.end(), 3, perSensor);
    codes.push_back(0xB073);
    codes.insert(codes.end(), 24, 0xB003);
    codes.insert(codes.end(), 3, 0xB040);
    for (const std::uint16_t c : {0xB043, 0xB068, 0xB076, 0xB065, 0xB065, 0xB066}) codes.push_back(c);
    codes.insert(codes.end(), 3, 0xB006);
    for (const std::uint16_t c : {0xB060, 0xB072, 0xB07E, 0xB07F, 0xB030, 0xB031, 0xB032, 0xB033, 0xB034,
                                  0xB035, 0xB037, 0xB07C, 0xB075}) {
        codes.push_back(c);
    }
    return codes;
}

class DocumentWithSimulator : public ::testing::TestWithParam<sim::SimMode> {};

TEST_P(DocumentWithSimulator, AdministratorConnectionQueriesEverythingInOrder) {
    const sim::SimMode mode = GetParam();
    TempFolder folder;
    const int monitorPort = freePort();
    sim::SimulatorOptions options;
    options.mode = mode;
    // In server mode the monitor listens, so the simulator must be told the monitor's port. In
    // client mode port 0 leaves the choice to the system, and the site record asks commandPort()
    // for it, which is why the simulator starts before the record is built.
    options.port = mode == sim::SimMode::Server ? monitorPort : 0;
    options.user = "zovu";
    options.password = "pw";
    options.retryInterval = 20ms;
    options.verbose = false;
    sim::SimChannel channel;
    channel.number = 1;
    channel.rate = 100;
    options.channels = {channel};
    // Declared before the simulator that is handed its address, so it is destroyed after it.
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();

    SiteLinkRecord site = testsupport::withFormats(
        mode == sim::SimMode::Server
            ? testsupport::serverSiteRecord("SIM", monitorPort)
            : testsupport::clientSiteRecord("SIM", "127.0.0.1", simulator.commandPort(), "zovu", "pw"),
        {{1, 100, 2, 20, 5}});
    // Must agree with queryAllCodes(), which lists the sequence for three sensors.
    site.sens_sum = 3;

    EventLog log;
    ScriptedDocumentUi ui(log);
    DocumentSettings settings;
    settings.appFolder = folder.path();
    settings.logFolder = folder.path() / "log";
    settings.dataFolder = folder.path() / "data";
    fs::create_directories(settings.logFolder);
    CPlenvarDoc doc(ui, settings);  // the real link
    doc.OnNewDocument();
    doc.sites().push_back(std::make_unique<CQKSitelinkObj>(site));
    ui.onChooseSite = [&](const ConnectionManagerRequest&) {
        // Result 2 is Connect and index 0 is the one site added above. The last value is the
        // active-send choice, which makes the server-mode session an administrator's. In client
        // mode the user name does that.
        return ConnectionChoice{2, 0, mode == sim::SimMode::Server};
    };
    doc.OnConnectionManager();
    ASSERT_TRUE(doc.linkRunning());
    ASSERT_TRUE(doc.administratorSession());
    ASSERT_TRUE(doc.watchdogActive());

    // The session adapter's timers 4 and 5, faster than it runs them.
    const auto end = Clock::now() + 10s;
    // The loop also ends when the watchdog gives up with a box, so the checks for no box and for
    // the connected text are what prove success.
    while (doc.watchdogActive() && Clock::now() < end) {
        doc.OnConnectTimer();
        doc.OnStatusTimer();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(doc.watchdogActive());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");

    const std::vector<std::uint16_t> expected = queryAllCodes();
    // Checked first, so that a slip in the expected list is not mistaken for a fault in the link.
    ASSERT_EQ(expected.size(), 57u);
    std::vector<std::uint16_t> received;
    std::vector<std::uint16_t> replies;
    BlockRingCursor cursor;
    const auto until = Clock::now() + 10s;
    while ((received.size() < expected.size() || replies.size() < expected.size()) && Clock::now() < until) {
        // receivedCodes() returns the whole history, so the list is rebuilt on each pass. The
        // replies are different: the cursor moves on through the ring, and they are gathered
        // across passes.
        received.clear();
        for (const std::uint16_t code : simulator.receivedCodes()) {
            if (code != kSessionCodeFrame) received.push_back(code);
        }
        BlockRingNode node;
        while (monitor::DocumentChannelGroups(doc)[0]->replyRing.read(cursor, node)) {
            const auto bytes = node.bytes();
            // The code stands low byte first: bytes 00 C0 give 0xC000, the reply to query 0xB000.
            replies.push_back(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(received, expected);
    ASSERT_EQ(replies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(replies[i], expected[i] + 0x1000) << i;

    const auto begin = Clock::now();
    doc.OnConnectDisconnect();
    // The link must stop without sitting out a network wait, because this call runs on the
    // caller's thread.
    EXPECT_LT(Clock::now() - begin, 500ms);
    EXPECT_FALSE(doc.linkRunning());
    EXPECT_EQ(doc.GetLinkState(), 0);
    EXPECT_EQ(ui.hints.back(), ViewHint::LinkStopped);
    simulator.Stop();
}

INSTANTIATE_TEST_SUITE_P(BothModes, DocumentWithSimulator,
                         ::testing::Values(sim::SimMode::Server, sim::SimMode::Client),
                         [](const ::testing::TestParamInfo<sim::SimMode>& info) {
                             return info.param == sim::SimMode::Server ? "ServerMode" : "ClientMode";
                         });

}  // namespace
}  // namespace monitor::testing

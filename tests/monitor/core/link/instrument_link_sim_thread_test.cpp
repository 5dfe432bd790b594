// CInstrumentLink against the instrument simulator over loopback, in both connection modes, with
// the simulator's traffic accelerated (as fast as the connection takes it):
//  - across disconnects and reconnects, while another thread keeps calling SendFrame and
//    GetState and reads the rings as the GUI thread does: every sample stored is the one the
//    simulator sent, in order, and the simulator's replies to the commands reach the reply ring;
//  - a minute of simulated traffic with garbage, bad checksums, disconnects, a silent peer and a
//    stream of garbage only: the link survives, reconnects and keeps storing intact samples.
// StopThread is timed in the middle of the traffic.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "monitor/core/link/channel_group.h"
#include "monitor/core/link/client_transport.h"
#include "monitor/core/link/instrument_link.h"
#include "protocol/instrument_frame.h"
#include "support/loopback.h"
#include "support/site_records.h"
#include "support/temp_folder.h"
#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_packets.h"

namespace monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

using testsupport::freePort;
using testsupport::TempFolder;

// The simulator's channels: channel 1 as 0x55FF frames, channel 3 as 0x55DF seconds, channel 2
// not sent; the site displays channels 1 and 3.
sim::SimulatorOptions simulatorOptions(sim::SimMode mode, int port) {
    sim::SimulatorOptions o;
    o.mode = mode;
    o.port = port;
    o.user = "admin";
    o.password = "pw";
    sim::SimChannel c1;
    c1.number = 1;
    c1.rate = 100;
    c1.packet = sim::ChannelPacket::Frame;
    sim::SimChannel c3;
    c3.number = 3;
    c3.rate = 100;
    c3.packet = sim::ChannelPacket::Second;
    c3.signal = sim::SignalKind::Noise;
    o.channels = {c1, c3};
    o.lowRate = true;  // decoded and dropped: channels 13 to 15 have no group
    o.startTime = 1'700'000'000;
    o.realTime = false;
    o.retryInterval = 20ms;
    o.verbose = false;
    return o;
}

SiteLinkRecord siteFor(sim::SimMode mode, int port) {
    const SiteLinkRecord site = mode == sim::SimMode::Client
                                    ? testsupport::clientSiteRecord("SIM", "127.0.0.1", port, "admin", "pw")
                                    : testsupport::serverSiteRecord("SIM", port);
    return testsupport::withFormats(site, {{1, 100, 2, 20, 5}, {3, 100, 2, 25, 4}});
}

// What a GUI-thread consumer sees of one sample ring: every node checked against the samples the
// simulator sent, and the order of the nodes.
struct RingCheck {
    int channel = 0;
    BlockRingCursor cursor;
    std::int64_t next = -1;  // the sample index the next node should start at, -1 unknown
    std::uint64_t nodes = 0;
    std::uint64_t samples = 0;
    std::uint64_t damaged = 0;   // nodes whose samples differ from what was sent
    std::uint64_t restarts = 0;  // a node before its predecessor: a new connection starts over
    std::uint64_t gaps = 0;      // a node after a hole (lost frames, or a lap of this reader)
    std::uint64_t skippedSeen = 0;

    void drain(const BlockRing& ring, const sim::SimulatorOptions& options) {
        BlockRingNode node;
        while (ring.read(cursor, node)) {
            ++nodes;
            const auto s = node.samples();
            samples += s.size();
            for (std::size_t k = 0; k < s.size(); ++k) {
                if (s[k] != sim::sentSample(options, channel, node.time, node.offset + static_cast<int>(k),
                                            node.rate)) {
                    ++damaged;
                    break;
                }
            }
            const std::int64_t first = static_cast<std::int64_t>(node.time) * node.rate + node.offset;
            const bool lapped = cursor.skipped != skippedSeen;
            skippedSeen = cursor.skipped;
            if (next >= 0 && first != next) {
                if (first < next) {
                    ++restarts;
                } else if (!lapped) {
                    ++gaps;
                }
            }
            next = first + static_cast<std::int64_t>(s.size());
        }
    }
};

class LinkSimTest : public ::testing::TestWithParam<sim::SimMode> {
  protected:
    void startLink(const SiteLinkRecord& site, const LinkTimeouts& timeouts) {
        ASSERT_EQ(BuildChannelGroups(&site, groups), 1);
        ASSERT_EQ(groups.size(), 2u);
        link = std::make_unique<CInstrumentLink>(logs.path(), timeouts, 1s);
        link->Attach(site, &groups);
        ASSERT_TRUE(link->StartThread());
    }
    // The GUI thread's part: commands, state queries and the rings, until `done` says so.
    void guiLoop(const sim::SimulatorOptions& options, const std::function<bool()>& done,
                 std::chrono::milliseconds limit, const char* phase = "", bool sendCommands = true) {
        checks[0].channel = 1;
        checks[1].channel = 3;
        const std::vector<std::uint8_t> query = InstrumentFrame::build(0xB060, {});
        const auto end = Clock::now() + limit;
        auto nextSend = Clock::now();
        while (!done() && Clock::now() < end) {
            // A command now and then, so that the data keeps most of the connection.
            if (sendCommands && Clock::now() >= nextSend) {
                sendsOk += link->SendFrame(query);
                ++sends;
                nextSend = Clock::now() + 20ms;
            }
            const int state = link->GetState();
            EXPECT_TRUE(state == 0 || state == 1 || state == 2) << state;
            sawConnected = sawConnected || state == 1;
            for (std::size_t i = 0; i < groups.size(); ++i) checks[i].drain(groups[i]->sampleRing, options);
            BlockRingNode reply;
            while (groups[0]->replyRing.read(replyCursor, reply)) {
                const auto bytes = reply.bytes();
                ASSERT_GE(bytes.size(), 4u);
                replyCodes.push_back(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
            }
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(done()) << "the traffic did not come within the time limit " << phase;
    }
    void TearDown() override {
        if (link) link->StopThread();
        link.reset();
        FreeChannelGroups(groups);
    }

    TempFolder logs;
    ChannelGroupList groups;
    std::unique_ptr<CInstrumentLink> link;
    RingCheck checks[2];
    BlockRingCursor replyCursor;
    std::vector<std::uint16_t> replyCodes;
    int sends = 0;
    int sendsOk = 0;
    bool sawConnected = false;
    std::ostringstream simLog;
};

std::string modeName(const ::testing::TestParamInfo<sim::SimMode>& info) {
    return info.param == sim::SimMode::Server ? "ServerMode" : "ClientMode";
}

TEST_P(LinkSimTest, AcrossReconnectsEverySampleLandsIntactAndInOrder) {
    const sim::SimMode mode = GetParam();
    const int monitorPort = freePort();
    sim::SimulatorOptions options = simulatorOptions(mode, mode == sim::SimMode::Server ? monitorPort : 0);
    options.faults.disconnectAfterSeconds = 40;  // then the simulator closes; it comes back (server) or
                                                 // the link logs in again (client)
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    startLink(siteFor(mode, mode == sim::SimMode::Server ? monitorPort : simulator.commandPort()),
              LinkTimeouts{});

    guiLoop(
        options, [&] { return simulator.connections() >= 4 && simulator.disconnects() >= 3; }, 30s);
    // No more commands: every answer the simulator sent arrives, also those sent just before it
    // closed a connection while commands were still coming in.
    guiLoop(
        options, [&] { return replyCodes.size() >= simulator.repliesSent(); }, 5s, "replies", false);

    const auto took = [&] {
        const auto begin = Clock::now();
        link->StopThread();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
    }();
    EXPECT_LT(took, 200ms);
    for (std::size_t i = 0; i < groups.size(); ++i) checks[i].drain(groups[i]->sampleRing, options);
    simulator.Stop();

    for (const RingCheck& c : checks) {
        SCOPED_TRACE(c.channel);
        EXPECT_GT(c.samples, 3u * 40 * 100);  // at least three whole connections of 40 s
        EXPECT_EQ(c.damaged, 0u);
        EXPECT_EQ(c.gaps, 0u);
        EXPECT_GE(c.restarts, 2u);
        EXPECT_LE(c.restarts, static_cast<std::uint64_t>(simulator.connections()));
        std::printf("channel %d: %llu nodes, %llu samples, %llu restarts, %llu skipped by laps\n", c.channel,
                    static_cast<unsigned long long>(c.nodes), static_cast<unsigned long long>(c.samples),
                    static_cast<unsigned long long>(c.restarts),
                    static_cast<unsigned long long>(c.cursor.skipped));
    }
    EXPECT_TRUE(sawConnected);
    EXPECT_GT(sendsOk, 0);
    EXPECT_GT(link->counters().reconnects, 0u);
    // Every reply the simulator sent came, and came whole.
    EXPECT_GT(simulator.repliesSent(), 0u);
    EXPECT_EQ(replyCodes.size(), simulator.repliesSent());
    for (const std::uint16_t code : replyCodes) EXPECT_EQ(code, 0xC060);
    EXPECT_EQ(simulator.badFramesReceived(), 0);
    for (const std::uint16_t code : simulator.receivedCodes()) {
        EXPECT_TRUE(code == 0xB060 || code == kSessionCodeFrame) << code;  // client mode: the login's 0x77EE
    }
}

TEST_P(LinkSimTest, CommandsAreSentAndTheirRepliesReachTheReplyRingWhileDataStreams) {
    const sim::SimMode mode = GetParam();
    const int monitorPort = freePort();
    const sim::SimulatorOptions options =
        simulatorOptions(mode, mode == sim::SimMode::Server ? monitorPort : 0);
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    startLink(siteFor(mode, mode == sim::SimMode::Server ? monitorPort : simulator.commandPort()),
              LinkTimeouts{});
    guiLoop(
        options, [&] { return sendsOk >= 20; }, 20s, "commands");
    guiLoop(
        options, [&] { return replyCodes.size() >= static_cast<std::size_t>(sendsOk); }, 5s, "replies",
        false);
    EXPECT_EQ(replyCodes, std::vector<std::uint16_t>(static_cast<std::size_t>(sendsOk), 0xC060));
    EXPECT_GT(checks[0].samples, 0u);
    EXPECT_EQ(checks[0].damaged + checks[1].damaged, 0u);
    EXPECT_EQ(checks[0].gaps + checks[1].gaps, 0u);
}

TEST_P(LinkSimTest, SurvivesAMinuteOfFaultyTraffic) {
    const sim::SimMode mode = GetParam();
    const int monitorPort = freePort();
    sim::SimulatorOptions options = simulatorOptions(mode, mode == sim::SimMode::Server ? monitorPort : 0);
    options.faults.garbageBytes = 17;
    options.faults.badCrcEvery = 5;  // 7 frames a second: every kind gets spoiled now and then
    options.faults.disconnectAfterSeconds = 25;
    sim::InstrumentSimulator simulator(options, &simLog);
    ASSERT_TRUE(simulator.Start()) << simulator.error();
    LinkTimeouts timeouts;
    timeouts.readWait = 300ms;  // a silent peer is noticed quickly
    timeouts.syncLoss = 300ms;  // so is a stream without a good frame
    timeouts.retryPause = 100ms;
    timeouts.tcp.transfer = 1s;  // a login reply that never comes
    startLink(siteFor(mode, mode == sim::SimMode::Server ? monitorPort : simulator.commandPort()), timeouts);
    const auto storedSamples = [&] { return checks[0].samples + checks[1].samples; };

    // A minute of traffic with garbage, bad checksums and disconnects.
    guiLoop(
        options, [&] { return checks[0].samples >= 60u * 100 && simulator.disconnects() >= 2; }, 30s,
        "faulty traffic");
    const std::uint64_t gapsAfterFaults = checks[0].gaps + checks[1].gaps;

    // A silent peer: the link gives up on the connection (and, in client mode, on logins that
    // get no answer) and keeps trying without spinning. The silence may catch a client link in a
    // new login after the simulator's last disconnect; it then never gets back to reading, and
    // a second login attempt in the silence shows that it gave up on the first.
    const std::uint64_t beforeSilence = link->counters().reconnects;
    const int loginsBeforeSilence = simulator.loginAttempts();
    simulator.setSilent(true);
    guiLoop(
        options,
        [&] {
            return link->counters().reconnects > beforeSilence ||
                   simulator.loginAttempts() >= loginsBeforeSilence + 2;
        },
        10s, "silent peer");
    // The silence goes on until the link has tried once more: it keeps trying.
    const std::uint64_t reconnectsInSilence = link->counters().reconnects;
    const int loginsInSilence = simulator.loginAttempts();
    guiLoop(
        options,
        [&] {
            return link->counters().reconnects > reconnectsInSilence ||
                   simulator.loginAttempts() > loginsInSilence;
        },
        10s, "silent peer, once more");
    simulator.setSilent(false);

    // Garbage only, no commands (the simulator would answer them with good frames): no good frame
    // for the sync-loss time, "Data interrupt!", and a new connection.
    const auto interruptLogged = [&] {
        for (const auto& entry : fs::directory_iterator(logs.path())) {
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("Data interrupt!") != std::string::npos) return true;
        }
        return false;
    };
    simulator.setGarbageOnly(true);
    guiLoop(options, interruptLogged, 10s, "garbage only", false);
    simulator.setGarbageOnly(false);

    // And data flows again.
    const std::uint64_t after = storedSamples();
    guiLoop(
        options, [&] { return storedSamples() > after + 10u * 100; }, 10s, "data again");

    EXPECT_TRUE(link->ThreadRunning());
    const auto begin = Clock::now();
    link->StopThread();
    EXPECT_LT(Clock::now() - begin, 200ms);
    simulator.Stop();
    for (const RingCheck& c : checks) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(c.damaged, 0u);  // lost frames leave holes, never wrong samples
        // Nodes out of order only where a new connection starts its data over.
        EXPECT_LE(c.restarts, static_cast<std::uint64_t>(simulator.connections()));
    }
    EXPECT_GT(gapsAfterFaults, 0u);  // the spoiled frames are missing
    EXPECT_GE(link->counters().reconnects, 3u);
    EXPECT_TRUE(interruptLogged());
}

INSTANTIATE_TEST_SUITE_P(BothModes, LinkSimTest,
                         ::testing::Values(sim::SimMode::Server, sim::SimMode::Client), modeName);

}  // namespace
}  // namespace monitor

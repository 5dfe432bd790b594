// CInstrumentLink with its real transports over loopback: what the link thread stores from
// hand-made frames (blocks cut into nodes, channels without a group and their log lines, the reply
// ring, a server instrument that switches its rate), and StopThread returning promptly in every phase of the
// thread (connecting, logging in, the pause between attempts, listening, a failed listen,
// reading from a silent peer, no transport at all).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "formats/waveform_packet_builder.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/link/instrument_link.h"
#include "protocol/instrument_frame.h"
#include "support/loopback.h"
#include "support/site_records.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

using testsupport::freePort;
using testsupport::Listener;
using testsupport::SilentPort;
using testsupport::TempFolder;
using testsupport::waitFor;
using Peer = testsupport::LoopbackClient;  // the instrument's side of a server-mode link

// Channel 2 unused: no group.
SiteLinkRecord serverSite(int port) {
    // Each row holds channel number, samples per second, phase, samples per block and blocks per
    // second. Channel 1 gives 100 / 20 = 5 blocks; channel 3 gives 100 / 30, rounded up to 4,
    // because the last block of a second holds the remaining 10 samples.
    return testsupport::withFormats(testsupport::serverSiteRecord("SIM", port),
                                    {{1, 100, 2, 20, 5}, {3, 100, 2, 30, 4}});
}

// Same two channels as the server site, so the client phases differ from the server ones in the
// connection mode. No peer in this file answers a login, so the user and password passed here are
// never accepted by anyone.
SiteLinkRecord clientSite(int port) {
    return testsupport::withFormats(testsupport::clientSiteRecord("SIM", "127.0.0.1", port, "admin", "pw"),
                                    {{1, 100, 2, 20, 5}, {3, 100, 2, 30, 4}});
}

// All other timeouts keep their defaults. Measured against the 200 ms that the tests allow for a
// stop, a pause of 5 s is 25 times too long, so a StopThread that sat it out could not pass.
LinkTimeouts shortTimeouts() {
    LinkTimeouts t;
    t.retryPause = 5s;  // as in the field: a stop must not wait for it
    return t;
}

// Packs one channel's samples into a complete frame with sync, length and checksum. The number of
// samples comes from the vector and is not checked against the rate here, so the caller has to
// keep them in step: a 0x55FF frame at 100 sps needs 20, at 500 sps 100.
std::vector<std::uint8_t> channelBlock(std::uint16_t code, std::uint32_t time, int offset, int rate,
                                       int channel, const std::vector<std::int32_t>& samples) {
    formats::ChannelBlockHeader header;
    header.time = time;
    header.offset = offset;
    header.rateCode = formats::rateCodeForSampleRate(rate);
    header.phase = 2;
    header.channel = channel;
    std::vector<std::uint8_t> payload;
    EXPECT_EQ(formats::appendChannelBlockPayload(header, samples, payload), formats::CodingError::None);
    return InstrumentFrame::build(code, payload);
}

// A sawtooth: base, base - 47, base - 94, down to base - 282, then up to base + 21 and down again.
// No two samples of a ramp are equal, so a node that is cut at the wrong place or holds swapped
// samples cannot compare equal to the expected slice.
std::vector<std::int32_t> ramp(int count, int base) {
    std::vector<std::int32_t> v;
    for (int i = 0; i < count; ++i) v.push_back(base + i * 3 - (i % 7) * 50);
    return v;
}

// A copy of what the tests compare of a ring node. It owns its samples, so it stays valid while
// the BlockRingNode it was taken from is filled again.
struct Node {
    std::int32_t time;
    std::int16_t offset;
    std::vector<std::int32_t> samples;
    friend bool operator==(const Node&, const Node&) = default;
};

// Empties the ring as far as it is written and returns the nodes in reading order. The cursor
// belongs to the caller and moves on, so a second call with the same cursor returns newer nodes
// and does not repeat the old ones.
std::vector<Node> takeNodes(const BlockRing& ring, BlockRingCursor& cursor) {
    std::vector<Node> nodes;
    BlockRingNode node;
    while (ring.read(cursor, node)) {
        const auto s = node.samples();
        nodes.push_back({node.time, node.offset, std::vector<std::int32_t>(s.begin(), s.end())});
    }
    return nodes;
}

// One link on real sockets per test. The link works on the fixture's group list through a pointer,
// so the list has to outlive the link thread; the stop, the reset of the link and the freeing of
// the groups keep to that order.
class LinkFixture : public ::testing::Test {
  protected:
    void start(const SiteLinkRecord& site, LinkTimeouts timeouts = shortTimeouts()) {
        // The groups must exist before Attach hands the list to the link, and Attach must come
        // before StartThread, since the thread takes its site and its rings from there.
        ASSERT_EQ(BuildChannelGroups(&site, groups), 1);
        link = std::make_unique<CInstrumentLink>(logs.path(), timeouts, 5s);
        link->Attach(site, &groups);
        ASSERT_TRUE(link->StartThread());
    }
    // Stops the link and returns how long StopThread took.
    std::chrono::milliseconds stopTimed() {
        // The cast cuts off fractions of a millisecond, which does not shift the bound: 199.9 ms
        // reads as 199 and passes, 200.1 ms reads as 200 and fails "less than 200".
        const auto begin = Clock::now();
        EXPECT_TRUE(link->StopThread());
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
    }
    void TearDown() override {
        // The link is null after the test that resets it per phase, and already stopped after
        // stopTimed, so this has to cope with both. Freeing the groups comes last because the
        // thread writes into their rings.
        if (link) link->StopThread();
        link.reset();
        FreeChannelGroups(groups);
    }

    TempFolder logs;
    ChannelGroupList groups;
    std::unique_ptr<CInstrumentLink> link;
};

TEST_F(LinkFixture, ServerLinkStoresBlocksCutIntoNodesAndFramesInTheReplyRing) {
    const int port = freePort();
    start(serverSite(port));
    // State 2 means listening. Connecting earlier could be refused, as the thread opens the port
    // some time after StartThread has returned; state 1 afterwards means the peer was accepted.
    ASSERT_TRUE(waitFor([&] { return link->GetState() == 2; }));
    Peer peer;
    ASSERT_TRUE(peer.connect(port));
    ASSERT_TRUE(waitFor([&] { return link->GetState() == 1; }));

    const std::uint32_t t = 1'700'000'000;
    const auto frameBlock = ramp(20, 1000);     // 0x55FF at 100 sps: rate / 5 = 20 samples
    const auto secondBlock1 = ramp(100, -500);  // 0x55DF: one whole second
    const auto secondBlock3 = ramp(100, 7);
    InstrumentFrame reply(0xC000);
    // The number takes 4 bytes and the text 32, so 92 zeros fill the payload up to 128 bytes. The
    // contents do not matter to the link, which stores the frame undecoded.
    reply.payload().i32(31073).fixedText("台站", 32).zeros(128 - 36);
    const std::vector<std::uint8_t> replyFrame = reply.bytes();
    std::vector<std::uint8_t> lowRatePayload;
    formats::appendLowRatePayload(t, {1, 2, 3}, lowRatePayload);
    const std::vector<std::uint8_t> lowRate = InstrumentFrame::build(0x55AF, lowRatePayload);
    std::vector<std::uint8_t> stream;
    // Three blocks that are stored, then three packets that are dropped, then the reply. They go
    // out in one send, so the link also has to find the frame borders within a continuous stream.
    for (const auto& f : {channelBlock(0x55FF, t, 90, 100, 1, frameBlock),
                          channelBlock(0x55DF, t + 1, 0, 100, 1, secondBlock1),
                          channelBlock(0x55DF, t + 1, 0, 100, 3, secondBlock3),
                          channelBlock(0x55DF, t + 1, 0, 100, 2, ramp(100, 0)),   // entry unused: dropped
                          channelBlock(0x55FF, t + 2, 100, 100, 1, ramp(20, 0)),  // offset = rate: dropped
                          lowRate,  // channels 13 to 15 have no group: dropped
                          replyFrame}) {
        stream.insert(stream.end(), f.begin(), f.end());
    }
    peer.send(stream);
    // The reply is the last frame of the stream and the link handles frames in order, so once it
    // is counted all the blocks before it have been stored or dropped and the rings can be read
    // without further waiting.
    ASSERT_TRUE(waitFor([&] { return link->counters().framesStored == 1; }));

    // Groups are looked up by the zero-based index: 0 is channel 1, 2 is channel 3. Index 1 gives
    // null because channel 2 has no group.
    ChannelGroup* g1 = FindChannelGroup(groups, 0);
    ChannelGroup* g3 = FindChannelGroup(groups, 2);
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g3, nullptr);
    EXPECT_EQ(FindChannelGroup(groups, 1), nullptr);
    BlockRingCursor c1, c3, cr;
    auto slice = [](const std::vector<std::int32_t>& v, int from, int n) {
        return std::vector<std::int32_t>(v.begin() + from, v.begin() + from + n);
    };
    // A node does not cross a second. The 0x55FF block starts at sample 90 of 100, so 10 samples
    // finish second t and the other 10 start t + 1 at offset 0. The 0x55DF block then gives five
    // nodes of 20 at offsets 0 to 80; its first has the same time and offset as the node before
    // it, and both are kept.
    std::vector<Node> expected1 = {{static_cast<std::int32_t>(t), 90, slice(frameBlock, 0, 10)},
                                   {static_cast<std::int32_t>(t + 1), 0, slice(frameBlock, 10, 10)}};
    for (int k = 0; k < 5; ++k)
        expected1.push_back({static_cast<std::int32_t>(t + 1), static_cast<std::int16_t>(20 * k),
                             slice(secondBlock1, 20 * k, 20)});
    EXPECT_EQ(takeNodes(g1->sampleRing, c1), expected1);
    // With 30 samples per node, 100 samples are cut into 30, 30, 30 and a short last node of 10.
    const std::vector<Node> expected3 = {{static_cast<std::int32_t>(t + 1), 0, slice(secondBlock3, 0, 30)},
                                         {static_cast<std::int32_t>(t + 1), 30, slice(secondBlock3, 30, 30)},
                                         {static_cast<std::int32_t>(t + 1), 60, slice(secondBlock3, 60, 30)},
                                         {static_cast<std::int32_t>(t + 1), 90, slice(secondBlock3, 90, 10)}};
    EXPECT_EQ(takeNodes(g3->sampleRing, c3), expected3);
    EXPECT_EQ(g1->sampleRate.load(), 100);

    BlockRingNode node;
    ASSERT_TRUE(g1->replyRing.read(cr, node));
    const auto bytes = node.bytes();
    // The ring holds the frame without its four sync bytes, hence the comparison from byte 4 on.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              std::vector<std::uint8_t>(replyFrame.begin() + 4, replyFrame.end()));  // code to CRC
    EXPECT_EQ(node.sequence, 0);
    EXPECT_FALSE(g1->replyRing.read(cr, node));

    const LinkCounters counters = link->counters();
    // Three channel blocks were stored. The three drops are channels 13, 14 and 15 of the one
    // low-rate packet, counted per channel as in kDroppedPerConnection below; the channel 2 block
    // and the block with the bad offset are not part of this number.
    EXPECT_EQ(counters.blocksStored, 3u);
    EXPECT_EQ(counters.blocksDropped, 3u);
    // The drops are in the day log, each kind once within the second.
    EXPECT_LT(stopTimed(), 200ms);
    bool logged = false;
    for (const auto& entry : fs::directory_iterator(logs.path())) logged = logged || entry.file_size() > 0;
    EXPECT_TRUE(logged);
}

// The link adopts the instrument's rate by itself and offers the changed formats once; the owner
// of the groups then rebuilds them under ChangeGroups while the thread runs.
TEST_F(LinkFixture, AServerInstrumentAtAnotherRateReportsItsNewFormats) {
    const int port = freePort();
    start(serverSite(port));
    ASSERT_TRUE(waitFor([&] { return link->GetState() == 2; }));
    Peer peer;
    ASSERT_TRUE(peer.connect(port));
    EXPECT_FALSE(link->TakeFormatChange().has_value());
    peer.send(channelBlock(0x55FF, 1'700'000'000, 0, 500, 1, ramp(100, 0)));  // 500 sps: 100 per block
    ASSERT_TRUE(waitFor([&] { return link->counters().blocksStored == 1; }));
    const auto change = link->TakeFormatChange();
    ASSERT_TRUE(change.has_value());
    // 500 sps in blocks of 500 / 5 = 100 samples, 5 blocks a second. The entry of channel 3, which
    // sent nothing, must come back as it was, and a second TakeFormatChange finds nothing because
    // the first one took the change away.
    EXPECT_EQ((*change)[0], (ChannelFormat{1, 500, 2, 100, 5}));
    EXPECT_EQ((*change)[2], serverSite(port).formats[2]);
    EXPECT_FALSE(link->TakeFormatChange().has_value());

    // The document rebuilds the groups while the thread keeps reading.
    link->ChangeGroups([&] {
        // The rebuild replaces groups in the list the link thread stores into, so it has to run
        // inside ChangeGroups and not beside it.
        SiteLinkRecord updated = serverSite(port);
        updated.formats = *change;
        ASSERT_EQ(BuildChannelGroups(&updated, groups), 1);
    });
    peer.send(channelBlock(0x55FF, 1'700'000'001, 0, 500, 1, ramp(100, 0)));
    ASSERT_TRUE(waitFor([&] { return link->counters().blocksStored == 2; }));
    BlockRingCursor cursor;
    // One node proves that the new format is in use: a block of 100 samples fits one node of 100,
    // whereas the former length of 20 would have cut it into five.
    EXPECT_EQ(takeNodes(FindChannelGroup(groups, 0)->sampleRing, cursor).size(), 1u);
}

TEST_F(LinkFixture, ChannelsThatAreNeverDisplayedAreLoggedOncePerConnection) {
    const int port = freePort();
    start(serverSite(port));
    // Five seconds of data, sent at once: channel 1 (displayed), channels 6 to 13 as 0x55EF and
    // 13 to 15 as 0x55AF (never displayed: they have no group).
    using Values = std::vector<formats::ChannelValue>;
    // Each value is channel, status and sample. Channel 13 comes in the second of these packets
    // and again in the low-rate packet, so it is dropped twice in every second of data.
    const Values multi[] = {{{6, 0, 1}, {7, 0, 2}, {8, 0, 3}, {9, 0, 4}, {10, 0, 5}, {11, 0, 6}},
                            {{12, 0, 7}, {13, 0, 8}}};
    std::vector<std::uint8_t> stream;
    const std::uint32_t t = 1'700'000'000;
    for (std::uint32_t s = 0; s < 5; ++s) {
        std::vector<std::vector<std::uint8_t>> frames = {channelBlock(0x55FF, t + s, 0, 10, 1, ramp(10, 5))};
        for (const Values& values : multi) {
            std::vector<std::uint8_t> payload;
            EXPECT_EQ(formats::appendMultiChannelPayload(t + s, values, payload), formats::CodingError::None);
            frames.push_back(InstrumentFrame::build(0x55EF, payload));
        }
        std::vector<std::uint8_t> lowRate;
        formats::appendLowRatePayload(t + s, {1, 2, 3}, lowRate);
        frames.push_back(InstrumentFrame::build(0x55AF, lowRate));
        for (const auto& f : frames) stream.insert(stream.end(), f.begin(), f.end());
    }
    // Each of the 5 seconds brings 6 + 2 values in the 0x55EF packets and 3 in the 0x55AF packet,
    // one drop per value: 55 per connection.
    constexpr std::uint64_t kDroppedPerConnection = 5 * (6 + 2 + 3);

    // Two connections: the instrument goes away and comes back.
    for (std::uint64_t connection = 1; connection <= 2; ++connection) {
        // On the second round this waits until the link has noticed that the first peer is gone,
        // which happened when `peer` was destroyed at the end of the loop body, and listens again.
        ASSERT_TRUE(waitFor([&] { return link->GetState() == 2; }));
        Peer peer;
        ASSERT_TRUE(peer.connect(port));
        peer.send(stream);
        // The counters run on across connections: 5 stored and 55 dropped after the first, 10 and
        // 110 after the second.
        ASSERT_TRUE(waitFor([&] {
            const LinkCounters c = link->counters();
            return c.blocksStored == 5 * connection && c.blocksDropped == kDroppedPerConnection * connection;
        }));
    }
    EXPECT_LT(stopTimed(), 200ms);

    std::string log;
    for (const auto& entry : fs::directory_iterator(logs.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto count = [&](const std::string& text) {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    for (int channel = 6; channel <= 15; ++channel) {
        SCOPED_TRACE(channel);
        // Two lines per channel, one for each connection, although a channel is dropped at least 5
        // times per connection and channel 13 even 10 times. No "similar lines" summary may appear
        // either, so the repeats are left out without being counted as held back.
        EXPECT_EQ(count(": link: data of channel " + std::to_string(channel) +
                        " dropped: the channel is not displayed\r\n"),
                  2);
    }
    EXPECT_EQ(count("link: data of channel 1 "), 0);
    EXPECT_EQ(count("similar lines"), 0);
}

// ---- stopping in every phase ----

struct Phase {
    const char* name;
    // Called when the phase starts, not when the table is built, so that a free port is picked
    // right before its use.
    std::function<SiteLinkRecord()> site;
    std::function<bool(CInstrumentLink&)> reached;  // the thread is in the phase now
};

TEST_F(LinkFixture, StopReturnsPromptlyInEveryPhase) {
    Listener mute;                   // accepts and never greets
    SilentPort silent;               // handshakes hang
    Listener taken;                  // a port the server cannot listen on
    const int refused = freePort();  // nobody listens
    std::unique_ptr<Peer> peer;
    // Where `reached` is simply true, GetState has no value that tells the phase apart, and the
    // wait for threadWaiting in the loop does the work alone.
    const std::vector<Phase> phases = {
        {"client: refused, pause between attempts", [&] { return clientSite(refused); },
         [&](CInstrumentLink&) { return true; }},
        {"client: connect that never completes", [&] { return clientSite(silent.port); },
         [&](CInstrumentLink&) { return silent.full; }},
        {"client: waiting for the greeting", [&] { return clientSite(mute.port); },
         [&](CInstrumentLink&) { return true; }},
        {"server: listening", [&] { return serverSite(freePort()); },
         [&](CInstrumentLink& l) { return l.GetState() == 2; }},
        {"server: the port is taken, pause after the failed listen", [&] { return serverSite(taken.port); },
         [&](CInstrumentLink& l) { return l.GetState() == 0; }},
        {"server: reading from a silent instrument", [&] { return serverSite(freePort()); },
         [&](CInstrumentLink& l) { return l.GetState() == 1; }},
        {"no transport for the site's mode",
         [&] {
             SiteLinkRecord site = serverSite(freePort());
             // A value that stands for neither mode: the thread has no transport to open, stays in
             // state 0 and must still be stoppable.
             site.protocol = static_cast<SiteProtocol>(3);
             return site;
         },
         [&](CInstrumentLink& l) { return l.GetState() == 0; }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        const SiteLinkRecord site = phase.site();
        start(site);
        // The phase is recognised by its name, so this text and the table entry have to change
        // together. The peer can connect only after the link listens, so this phase takes an extra
        // step before `reached` can come true.
        if (std::string(phase.name).find("silent instrument") != std::string::npos) {
            ASSERT_TRUE(waitFor([&] { return link->GetState() == 2; }));
            peer = std::make_unique<Peer>();
            ASSERT_TRUE(peer->connect(site.cmd_port));
        }
        ASSERT_TRUE(waitFor([&] { return phase.reached(*link); }));
        // The state alone does not show that the thread has gone to sleep. Stopping before that
        // would time a thread that is still on its way and not the wake-up from the wait.
        ASSERT_TRUE(waitFor([&] { return link->threadWaiting(); }));  // inside the phase's wait
        const std::chrono::milliseconds took = stopTimed();
        std::printf("stop while %s: %lld ms\n", phase.name, static_cast<long long>(took.count()));
        EXPECT_LT(took, 200ms);
        EXPECT_FALSE(link->ThreadRunning());
        EXPECT_EQ(link->GetState(), 0);
        EXPECT_EQ(link->SendFrame(InstrumentFrame::build(0xB000, {})), 0);
        // Cleared in the same order as in TearDown, since the next phase calls start again with
        // the same members.
        peer.reset();
        link.reset();
        FreeChannelGroups(groups);
    }
}

}  // namespace
}  // namespace monitor

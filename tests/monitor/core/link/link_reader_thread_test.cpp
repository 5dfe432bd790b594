// The packet reader and the server transport against a hand-driven peer socket on loopback:
// raw frames byte for byte, the table of data packets (decoded count or dropped), the server's
// rewrite of a channel format on another rate, the rate limit of bad frames, a silent or closing
// peer, sends and the state, the expected-address check, the back-off after a failed listen, and
// the pause after a failed accept (both at their real lengths on a hand-moved clock).
// The transport is opened on a second thread (Open blocks until the peer connects).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formats/waveform_packet_builder.h"
#include "monitor/core/link/server_transport.h"
#include "monitor/core/session/site_list_file.h"
#include "protocol/instrument_frame.h"
#include "support/day_log_lines.h"
#include "support/loopback.h"
#include "support/site_records.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

using testsupport::connectLoopback;
using testsupport::countLines;
using testsupport::logLines;
using testsupport::sendAll;
using testsupport::TempFolder;
using testsupport::waitFor;

// True when the peer's side sees the connection closed (EOF) within a second.
bool closedByTransport(int socket) {
    pollfd p{socket, POLLIN, 0};
    // A timeout or a poll error counts as not closed. When the socket is readable, recv tells the
    // two cases apart: 0 is the end of the stream, 1 is data that was still sent.
    if (::poll(&p, 1, 1000) != 1) return false;
    char c;
    return ::recv(socket, &c, 1, 0) == 0;
}

// Entry 1 says 30 samples per block while a 0x55FF frame at 100 sps carries 20; the packet table
// below relies on this difference to show which of the two the decoder follows.
SiteLinkRecord serverSite() {
    // Port 0: any free port, read back with ListeningPort. Entry 3 unused.
    return testsupport::withFormats(testsupport::serverSiteRecord("test", 0),
                                    {{1, 100, 2, 30, 4}, {2, 100, 2, 100, 1}, {3, 100, 2, 0, 0}});
}

// A server transport with a connected peer socket.
struct ServerLink {
    TempFolder folder;
    // Declared before the transport, which keeps a pointer to it, and so destroyed after it. The
    // same holds for the mutex and the list that the format callback uses.
    net::Canceller canceller;
    std::mutex changesMutex;
    std::vector<ChannelFormatChange> changes;
    std::unique_ptr<CServerTransport> transport;
    int peer = -1;

    // Returns with both ends connected. Open blocks until a peer arrives, so it runs on a second
    // thread while this one waits for the port, connects and joins. The clock parameter lets a
    // test stop the time that the transport's log limit goes by.
    explicit ServerLink(SiteLinkRecord site = serverSite(), LinkTimeouts timeouts = {},
                        LinkClock clock = {}) {
        LinkTransportOptions options;
        options.canceller = &canceller;
        options.timeouts = timeouts;
        options.clock = std::move(clock);
        options.onFormatChange = [this](const ChannelFormatChange& c) {
            std::lock_guard lock(changesMutex);
            changes.push_back(c);
        };
        transport = std::make_unique<CServerTransport>(std::move(options));
        std::thread opener([&] { EXPECT_EQ(transport->Open(site, folder.path()), 1); });
        // The record asks for port 0, so the real number is known only once the socket listens;
        // until then ListeningPort gives 0.
        EXPECT_TRUE(waitFor([&] { return transport->ListeningPort() != 0; }));
        EXPECT_EQ(transport->GetState(), kLinkListening);
        peer = connectLoopback(transport->ListeningPort());
        // After the join no other thread uses the transport, so the tests can call ReadPacket
        // directly and see the connected state.
        opener.join();
        EXPECT_GE(peer, 0);
        EXPECT_EQ(transport->GetState(), kLinkConnected);
    }
    ~ServerLink() {
        // Cancel first, so that nothing in the transport can wait any longer, then close both
        // ends. A test that closes the peer itself sets it to -1 to keep this from closing the
        // descriptor again.
        canceller.cancel();
        transport->Close();
        if (peer >= 0) ::close(peer);
    }
    std::vector<ChannelFormatChange> formatChanges() {
        // Returns a copy made under the lock, so the caller can look at it while the callback is
        // free to add more.
        std::lock_guard lock(changesMutex);
        return changes;
    }
};

// Takes the header as it is, so a test can put in a rate code, channel or status that the reader
// has to reject or map.
Bytes channelFrame(std::uint16_t code, const formats::ChannelBlockHeader& header,
                   const std::vector<std::int32_t>& samples) {
    Bytes payload;
    EXPECT_EQ(formats::appendChannelBlockPayload(header, samples, payload), formats::CodingError::None);
    return InstrumentFrame::build(code, payload);
}

// Offsets from the start that change sign and grow with the index: 0, -2, -2, 0, 4, 10, 18, then
// -21. The differences to be compressed thus vary in size within one block.
std::vector<std::int32_t> ramp(int count, std::int32_t start = 1000) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = start + i * (i % 7 - 3);
    return v;
}

// Every block lies in the same second. The rate is given in samples per second and turned into its
// code here; only 0x55FF and 0x55DF frames use this header.
formats::ChannelBlockHeader header(int channel, int rate, int offset = 0, int status = 0) {
    formats::ChannelBlockHeader h;
    h.time = 1'700'000'000;
    h.offset = offset;
    h.rateCode = formats::rateCodeForSampleRate(rate);
    h.phase = 2;
    h.channel = channel;
    h.status = status;
    return h;
}

TEST(LinkReader, AReplyFrameComesOutByteForByteFromCodeToCrc) {
    ServerLink link;
    Bytes payload(128);
    // 37 is odd, so the 128 bytes are all different and a shifted or repeated byte would show up.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 37);
    const Bytes frame = InstrumentFrame::build(0xC000, payload);
    // The garbage ends in the first three sync bytes without the fourth. The next byte is the 0xBF
    // of the real frame, so the reader has to start the search over at that byte and not skip it
    // as a mismatch.
    Bytes withGarbage = {0x13, 0x97, 0x74, 0xBF, 0x13, 0x97};  // a sync cut short is skipped
    withGarbage.insert(withGarbage.end(), frame.begin(), frame.end());
    sendAll(link.peer, withGarbage);

    LinkReceiveArea area;
    ASSERT_EQ(link.transport->ReadPacket(area), 1);
    const LinkRawFrame* raw = area.rawFrame();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(area.code(), 0xC000);
    // The length field counts the payload and two bytes more: 128 + 2. The stored frame itself
    // starts after the four sync bytes.
    EXPECT_EQ(raw->length, 130);
    EXPECT_EQ(Bytes(raw->frame().begin(), raw->frame().end()), Bytes(frame.begin() + 4, frame.end()));
    EXPECT_EQ(Bytes(raw->payload().begin(), raw->payload().end()), payload);
}

TEST(LinkReader, DataPacketsDecodeToTheirSamplesOrAreDroppedOnTheServerSide) {
    ServerLink link;
    const auto samples100 = ramp(100);
    const auto samples20 = ramp(20, -5);
    Bytes truncated = [&] {
        Bytes payload;
        formats::appendChannelBlockPayload(header(1, 100), samples20, payload);
        // Cut before the frame is built, so length and checksum are right and the fault is found
        // by the block decoder, not by the frame check.
        payload.resize(payload.size() - 6);
        return InstrumentFrame::build(0x55FF, payload);
    }();
    Bytes multi = [] {
        Bytes payload;
        // Channel, status and value. The statuses 1 and 3 are expected as 4 and 2, the same
        // mapping that the single-channel rows show.
        const formats::ChannelValue values[] = {{6, 1, 7}, {7, 3, -8}};
        formats::appendMultiChannelPayload(1000, values, payload);
        return InstrumentFrame::build(0x55EF, payload);
    }();
    Bytes lowRate = [] {
        Bytes payload;
        formats::appendLowRatePayload(1000, {11, -22, 33}, payload, 99);
        return InstrumentFrame::build(0x55AF, payload);
    }();
    // Replaces the rate code after the header was made, because no sample rate leads to the codes
    // 0 and 9 that the rows need.
    auto withRateCode = [&](int rateCode) {
        formats::ChannelBlockHeader h = header(1, 100);
        h.rateCode = rateCode;
        return channelFrame(0x55FF, h, samples20);
    };

    struct Row {
        const char* name;
        Bytes frame;
        int channels;  // 0: dropped
        std::vector<std::int32_t> samples;
        std::vector<std::int32_t> channelNumbers;
        std::vector<std::int32_t> statusCodes;
    };
    // All rows go over one connection in this order, so a dropped packet must also leave the
    // stream at the start of the next frame. Status 1 becomes 4, 2 becomes 6, 3 becomes 2, while 0
    // and 5 stay. The last row has a good frame around three data bytes, far too few for the 100
    // samples that its entry asks for.
    const Row rows[] = {
        {"0x55FF at 100 sps: rate / 5 samples, not the entry's 30",
         channelFrame(0x55FF, header(1, 100), samples20),
         1,
         samples20,
         {1},
         {0}},
        {"0x55DF: one whole second of the entry's samp",
         channelFrame(0x55DF, header(2, 100), samples100),
         1,
         samples100,
         {2},
         {0}},
        {"status codes are mapped",
         channelFrame(0x55FF, header(1, 100, 20, 1), samples20),
         1,
         samples20,
         {1},
         {4}},
        {"status 2", channelFrame(0x55FF, header(1, 100, 40, 2), samples20), 1, samples20, {1}, {6}},
        {"status 3", channelFrame(0x55FF, header(1, 100, 60, 3), samples20), 1, samples20, {1}, {2}},
        {"status 5 unchanged",
         channelFrame(0x55FF, header(1, 100, 80, 5), samples20),
         1,
         samples20,
         {1},
         {5}},
        {"0x55EF keeps its status codes on the server", multi, 2, {7, -8}, {6, 7}, {4, 2}},
        {"0x55AF: channels 13, 14, 15", lowRate, 3, {11, -22, 33}, {13, 14, 15}, {0, 0, 0}},
        {"an unused entry (data_cnt 0)", channelFrame(0x55FF, header(3, 100), samples20), 0, {}, {}, {}},
        {"channel 0", channelFrame(0x55FF, header(0, 100), samples20), 0, {}, {}, {}},
        {"rate code 0", withRateCode(0), 0, {}, {}, {}},
        {"rate code 9", withRateCode(9), 0, {}, {}, {}},
        {"a compressed block cut short", truncated, 0, {}, {}, {}},
        {"0x55DF of 100 samples whose sample count the payload cannot hold",
         InstrumentFrame::build(0x55DF, Bytes{0xE8, 0x03, 0, 0, 0, 0x50, 0x04, 1, 2, 3}),
         0,
         {},
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sendAll(link.peer, row.frame);
        LinkReceiveArea area;
        const int result = link.transport->ReadPacket(area);
        // A drop has two signs: the result 0, which asks for no reconnect, and an area that holds
        // neither a block nor a raw frame.
        if (row.channels == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(area.empty());
            continue;
        }
        ASSERT_EQ(result, 1);
        const LinkDataBlock* block = area.block();
        ASSERT_NE(block, nullptr);
        // The code follows the four sync bytes, low byte first.
        EXPECT_EQ(block->code, row.frame[4] | row.frame[5] << 8);
        ASSERT_EQ(block->info.channelCount, row.channels);
        std::vector<std::int32_t> got;
        std::vector<std::int32_t> numbers;
        std::vector<std::int32_t> status;
        // Channels are joined one after the other, so a packet with several channels is compared
        // as one list: the low-rate packet gives 11, -22, 33.
        for (int c = 0; c < row.channels; ++c) {
            const auto values = block->channel(c);
            got.insert(got.end(), values.begin(), values.end());
            numbers.push_back(block->info.channelNumbers[static_cast<std::size_t>(c)]);
            status.push_back(block->info.statusCodes[static_cast<std::size_t>(c)]);
        }
        EXPECT_EQ(got, row.samples);
        EXPECT_EQ(numbers, row.channelNumbers);
        EXPECT_EQ(status, row.statusCodes);
    }
    // Nothing was rewritten: every decoded block matched its entry's rate.
    EXPECT_TRUE(link.formatChanges().empty());
    // Dropped packets are logged (one line per kind of fault per second).
    const auto lines = logLines(link.folder.path());
    // Six rows are dropped, but faults of one kind share a line within a second, so only a lower
    // bound can be given.
    EXPECT_GE(countLines(lines, "Data packet dropped: "), 4);
}

TEST(LinkReader, RandomFramesAndGarbageNeverReadPastAFrame) {
    // Frames with good checksums but random payloads (waveform codes among them, often with a
    // plausible block header so that the decoders go deep), garbage and damaged frames between
    // them. Under the sanitizers this shows that nothing reads past a frame; the reader hands out
    // only whole raw frames and consistent blocks.
    ServerLink link;
    // A fixed seed gives the same stream on every run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        // A linear congruential generator modulo 2^64. The low bits of such a generator have short
        // periods, so the top 31 bits are used.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    const std::uint16_t codes[] = {0x55AF, 0x55DF, 0x55EF, 0x55FF, 0xC000, 0xD0F2, 0x1234};
    Bytes stream;
    int frames = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::uint16_t code = codes[next() % 7];
        Bytes payload(next() % 400);
        for (auto& b : payload) b = static_cast<std::uint8_t>(next());
        // Half of the payloads that are long enough for a block header get a believable one.
        // Purely random headers would mostly fail on the first checks.
        if (payload.size() >= 7 && next() % 2 == 0) {
            // The rate code sits in the upper four bits of byte 5 and takes 1 to 8 here.
            payload[5] =
                static_cast<std::uint8_t>((payload[5] & 0x0F) | (1 + next() % 8) << 4);  // a valid rate
            // The channel sits in bits 1 to 3 of byte 6; the mask 0xF1 keeps the bits around it.
            payload[6] =
                static_cast<std::uint8_t>((payload[6] & 0xF1) | (1 + next() % 2) << 1);  // channel 1 or 2
            // The offset is spread over byte 4 and the lower four bits of byte 5. With 0 in both,
            // the block begins at the start of its second whatever the rate.
            payload[4] = 0;
            payload[5] &= 0xF0;  // offset 0
        }
        Bytes frame = InstrumentFrame::build(code, payload);
        // One frame in ten gets a single flipped bit in its last four bytes. That hits the
        // checksum or the end of the payload, and with a payload under two bytes possibly the
        // length field.
        if (next() % 10 == 0) frame[frame.size() - 1 - next() % 4] ^= 0x01;  // damaged
        if (next() % 5 == 0) {
            for (std::uint32_t g = next() % 50; g > 0; --g)
                stream.push_back(static_cast<std::uint8_t>(next()));
        }
        stream.insert(stream.end(), frame.begin(), frame.end());
        ++frames;
    }
    // A code that the random frames do not use, so the reading loop can tell that the whole stream
    // has gone through.
    const Bytes sentinel = InstrumentFrame::build(0xC0FF, Bytes{0x5E, 0x17});
    stream.insert(stream.end(), sentinel.begin(), sentinel.end());
    // The stream runs to several hundred kilobytes, more than the socket buffers can be counted on
    // to take, so sending has to go on while this thread reads.
    std::thread writer([&] { sendAll(link.peer, stream); });

    LinkReceiveArea area;
    int blocks = 0;
    int raw = 0;
    // Garbage and damaged frames cost reads that return 0, hence four reads per frame. The limit
    // ends the loop if the last frame is never found.
    for (int reads = 0; reads < 4 * frames; ++reads) {
        const int r = link.transport->ReadPacket(area);
        ASSERT_TRUE(r == 0 || r == 1) << r;
        if (r == 0) continue;
        if (const LinkRawFrame* f = area.rawFrame()) {
            // The stored part runs from the code to the checksum: the length field's value plus 4
            // bytes.
            ASSERT_EQ(f->size, 4u + f->length);
            ASSERT_EQ(f->code, f->bytes[0] | f->bytes[1] << 8);
            ++raw;
            if (f->code == 0xC0FF) break;
        } else {
            const LinkDataBlock* b = area.block();
            ASSERT_NE(b, nullptr);
            ASSERT_GE(b->info.channelCount, 1);
            // Every channel of the block must lie within the sample storage, otherwise channel()
            // would reach past its end.
            ASSERT_LE(static_cast<std::size_t>(b->info.channelCount * b->info.blockLength),
                      b->samples.size());
            ++blocks;
        }
    }
    writer.join();
    std::printf("%d frames sent: %d raw frames and %d blocks came out\n", frames, raw, blocks);
    EXPECT_EQ(area.code(), 0xC0FF);
    EXPECT_GT(blocks, 0);
    // Three of the seven codes are not waveform codes and one frame in ten is damaged, so about
    // 3000 * 3 / 7 * 0.9 = 1157 raw frames are to be expected.
    EXPECT_GT(raw, 1000);
}

TEST(LinkReader, AServerBlockAtAnotherRateRewritesTheTransportsCopyOnceAndReportsIt) {
    SiteLinkRecord site = serverSite();
    // Both entries start at 100 sps. The phase of entry 2 is 1 while the blocks carry 2, so its
    // rewrite has to take over the phase as well.
    site.formats[0] = {1, 100, 2, 20, 5};
    site.formats[1] = {2, 100, 1, 100, 1};
    ServerLink link(site);
    const auto samples100 = ramp(100, 7);
    const auto samples500 = ramp(500, -3);

    // 0x55FF at 500 sps: 100 samples; the entry becomes 500 / 100 / 5 blocks per second.
    for (int i = 0; i < 2; ++i) {
        // The second block follows the first within the same second, at offset 100. By then the
        // entry says 500 sps, so it must decode the same way without a new report.
        sendAll(link.peer, channelFrame(0x55FF, header(1, 500, 100 * i), samples100));
        LinkReceiveArea area;
        ASSERT_EQ(link.transport->ReadPacket(area), 1);
        ASSERT_NE(area.block(), nullptr);
        const auto got = area.block()->channel(0);
        EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), samples100);
    }
    // 0x55DF, a whole second at 500 sps on an entry of 100: decoded with the block's rate.
    sendAll(link.peer, channelFrame(0x55DF, header(2, 500), samples500));
    LinkReceiveArea area;
    ASSERT_EQ(link.transport->ReadPacket(area), 1);
    ASSERT_NE(area.block(), nullptr);
    EXPECT_EQ(area.block()->info.blockLength, 500);
    const auto got = area.block()->channel(0);
    EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), samples500);

    const auto changes = link.formatChanges();
    // One report per entry. For entry 2 the block length stays at its former 100 and does not
    // become the 500 samples of the packet, which makes 500 / 100 = 5 blocks per second.
    ASSERT_EQ(changes.size(), 2u);  // the second 0x55FF block changed nothing
    EXPECT_EQ(changes[0].channelIndex, 0);
    EXPECT_EQ(changes[0].before, (ChannelFormat{1, 100, 2, 20, 5}));
    EXPECT_EQ(changes[0].after, (ChannelFormat{1, 500, 2, 100, 5}));
    EXPECT_EQ(changes[1].channelIndex, 1);
    EXPECT_EQ(changes[1].after, (ChannelFormat{2, 500, 2, 100, 5}));
    // The rewrite is made in the transport's own formats; the reports carry the same values to
    // whoever owns the site record.
    EXPECT_EQ(link.transport->ChannelFormats()[0], changes[0].after);
    EXPECT_EQ(link.transport->ChannelFormats()[1], changes[1].after);
}

TEST(LinkReader, ARewrittenEntryIsOneTheSiteListAccepts) {
    struct Row {
        const char* name;
        ChannelFormat before;
        std::uint16_t code;
        int rate;
        int phase;
        int blockLength;
        ChannelFormat after;
    };
    // For 0x55FF the new block length is the decoded one, for 0x55DF the former samples per
    // second, and neither may exceed the new rate. With 0x55FF at 1 sps the decoded 20 is cut to
    // 1; with 0x55DF at 500 sps the former 100 stays and gives 5 blocks, at 10 sps it is cut to 10
    // and gives 1.
    const Row rows[] = {
        {"FF, 500 sps: frames of 100", {1, 100, 2, 20, 5}, 0x55FF, 500, 2, 100, {1, 500, 2, 100, 5}},
        {"FF, 10 sps: frames of 10", {1, 100, 2, 20, 5}, 0x55FF, 10, 1, 10, {1, 10, 1, 10, 1}},
        // Decoded with the entry's data_cnt of 20, yet 20 is more than samp 1.
        {"FF, 1 sps: frames of 1", {1, 100, 2, 20, 5}, 0x55FF, 1, 2, 20, {1, 1, 2, 1, 1}},
        {"DF, 500 sps: the former samp", {2, 100, 1, 100, 1}, 0x55DF, 500, 2, 500, {2, 500, 2, 100, 5}},
        {"DF, 10 sps: cut to the rate", {1, 100, 2, 20, 5}, 0x55DF, 10, 1, 10, {1, 10, 1, 10, 1}},
        {"DF, 1 sps", {3, 50, 2, 50, 1}, 0x55DF, 1, 1, 1, {3, 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled in by hand with what the decoder would report, so the rule is tested without a
        // connection.
        formats::DecodedBlockInfo info;
        info.rate = row.rate;
        info.phase = row.phase;
        info.blockLength = row.blockLength;
        info.channelCount = 1;
        info.channelNumbers[0] = row.before.chn_id;
        const ChannelFormat after = rewrittenChannelFormat(row.before, row.code, info);
        EXPECT_EQ(after, row.after);
        SiteLinkRecord site = serverSite();
        // The shared record has port 0 to get any free port; a real number takes its place before
        // the record is checked as one for the site list.
        site.cmd_port = 5000;
        site.formats[static_cast<std::size_t>(after.chn_id - 1)] = after;
        EXPECT_EQ(checkSiteRecord(site), std::nullopt);
    }
}

TEST(LinkReader, BadFramesAreSkippedAndLoggedAtMostOnceASecond) {
    auto now = Clock::time_point{} + 1000h;  // stands still: every bad frame falls in one second
    // The lambda reads `now` through a reference and nothing changes it, so the log limit never
    // sees its second end while frames come in.
    ServerLink link(serverSite(), {}, [&] { return now; });
    Bytes stream;
    Bytes bad = InstrumentFrame::build(0xC003, Bytes(6, 1));
    // Spoils the last byte, which belongs to the checksum, and leaves sync, code and length
    // intact: the reader gets a whole frame that fails its check.
    bad.back() ^= 0xFF;
    for (int i = 0; i < 300; ++i) stream.insert(stream.end(), bad.begin(), bad.end());
    const Bytes badLength = {0xBF, 0x13, 0x97, 0x74, 0x00, 0xC0, 0xCD, 0x07};  // L = 1997
    for (int i = 0; i < 50; ++i) stream.insert(stream.end(), badLength.begin(), badLength.end());
    const Bytes good = InstrumentFrame::build(0xC001, Bytes(4, 2));
    stream.insert(stream.end(), good.begin(), good.end());
    sendAll(link.peer, stream);

    LinkReceiveArea area;
    int zeros = 0;
    int result = 0;
    while ((result = link.transport->ReadPacket(area)) == 0) ++zeros;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(area.code(), 0xC001);
    // Every bad frame costs exactly one read that returns 0: 300 with a wrong checksum and 50 with
    // an impossible length. The good frame after them shows that the reader found its way back
    // into the stream.
    EXPECT_EQ(zeros, 350);
    link.transport->Close();  // writes the counts still held back

    const auto lines = logLines(link.folder.path());
    EXPECT_EQ(countLines(lines, "check data error"), 1);
    EXPECT_EQ(countLines(lines, "The data length error!"), 1);
    // The first line of each kind is written at once and the rest are counted: 300 - 1 = 299 and
    // 50 - 1 = 49. The two kinds are limited separately, so one does not hide the other.
    EXPECT_EQ(countLines(lines, "Suppressed 299 similar lines: check data error"), 1);
    EXPECT_EQ(countLines(lines, "Suppressed 49 similar lines: The data length error!"), 1);
    EXPECT_EQ(countLines(lines, "Data interrupt!"), 0);  // no time passed on the link clock
}

TEST(LinkReader, ASilentPeerAsksForAReconnectAndSoDoesAClosedOneEachWithItsCauseInTheLog) {
    LinkTimeouts timeouts;
    timeouts.readWait = 100ms;
    ServerLink link(serverSite(), timeouts);
    LinkReceiveArea area;
    const auto start = Clock::now();
    // Nothing was sent, so the read waits for the full readWait and then asks for a reconnect. It
    // does not drop the socket by itself: the same peer is read again further down.
    EXPECT_EQ(link.transport->ReadPacket(area), -1);
    EXPECT_GE(Clock::now() - start, 100ms);
    EXPECT_TRUE(logLines(link.folder.path()) ==
                (std::vector<std::string>{"Instrument connected from 127.0.0.1",
                                          "Connection lost: nothing received for 100 ms"}));

    // A frame cut off in the middle: given up (0) after the wait, then the silence (-1).
    const Bytes frame = InstrumentFrame::build(0xC000, Bytes(20, 3));
    // 12 of 30 bytes: sync, code, length and four bytes of payload. The reader knows that a frame
    // has begun and waits for a rest that never comes.
    sendAll(link.peer, Bytes(frame.begin(), frame.begin() + 12));
    EXPECT_EQ(link.transport->ReadPacket(area), 0);
    EXPECT_EQ(link.transport->ReadPacket(area), -1);

    ::close(link.peer);
    // Keeps the destructor of ServerLink from closing the descriptor a second time.
    link.peer = -1;
    EXPECT_EQ(link.transport->ReadPacket(area), -1);
    EXPECT_EQ(logLines(link.folder.path()).back(), "Connection lost: closed by the instrument");
}

TEST(LinkReader, SendReachesTheInstrumentAndFailsOnceClosed) {
    ServerLink link;
    const Bytes query = InstrumentFrame::build(0xB003, Bytes{4, 0});
    EXPECT_EQ(link.transport->Send(query), 1);
    Bytes received(query.size());
    // MSG_WAITALL lets recv return only when the whole frame is there, however the stream was
    // split on its way.
    ASSERT_EQ(::recv(link.peer, received.data(), received.size(), MSG_WAITALL),
              static_cast<ssize_t>(query.size()));
    EXPECT_EQ(received, query);

    // Five different arguments show where each one goes: the payload begins with the third and the
    // second as 16-bit numbers, low byte first, followed by the first. The values 4 and 5 do not
    // appear in it. The frame has 4 + 2 + 2 + 8 + 2 = 18 bytes.
    EXPECT_EQ(link.transport->RequestResend(1, 2, 3, 4, 5), 1);
    Bytes resend(18);
    ASSERT_EQ(::recv(link.peer, resend.data(), resend.size(), MSG_WAITALL), 18);
    EXPECT_EQ(resend, (Bytes{0xBF, 0x13, 0x97, 0x74, 0x10, 0xE0, 0x0A, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01,
                             0x00, 0x00, 0x00, 0x5D, 0xCB}));

    link.transport->Close();
    // Close takes effect on both sides: sending returns 0 from then on, and the peer reads the end
    // of the stream.
    EXPECT_EQ(link.transport->GetState(), kLinkNotConnected);
    EXPECT_EQ(link.transport->Send(query), 0);
    EXPECT_TRUE(closedByTransport(link.peer));
}

TEST(LinkReader, APeerFromAnotherAddressIsClosedAndLoggedAndListeningGoesOn) {
    TempFolder folder;
    net::Canceller canceller;
    LinkTransportOptions options;
    options.canceller = &canceller;
    CServerTransport transport(options);
    SiteLinkRecord site = serverSite();
    // Both addresses belong to the loopback network, so one machine can play the instrument and a
    // stranger by binding to different source addresses.
    site.ip_addr = "127.0.0.2";

    // Written by the opener thread and read only after the join.
    int opened = 0;
    std::thread opener([&] { opened = transport.Open(site, folder.path()); });
    ASSERT_TRUE(waitFor([&] { return transport.ListeningPort() != 0; }));
    const int port = transport.ListeningPort();

    const int stranger = connectLoopback(port, "127.0.0.1");
    ASSERT_GE(stranger, 0);
    // The stranger is turned away inside Open, which does not return for it. The state stays at
    // listening and the same port takes the next connection.
    EXPECT_TRUE(closedByTransport(stranger));
    EXPECT_EQ(transport.GetState(), kLinkListening);

    const int instrument = connectLoopback(port, "127.0.0.2");
    ASSERT_GE(instrument, 0) << "127.0.0.2 is not usable as a loopback source here";
    opener.join();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(transport.GetState(), kLinkConnected);

    const auto lines = logLines(folder.path());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Connection from 127.0.0.1 refused: not the instrument's address 127.0.0.2",
                         "Instrument connected from 127.0.0.2",
                     }));
    transport.Close();
    ::close(stranger);
    ::close(instrument);
}

// The link's pauses on a hand-moved clock: each pause the transport asks for is recorded and
// moves the clock on by its length, until `counted` pauses have passed; the next one is a real
// pause on the steady clock that only the canceller ends, so that a test can time the stop.
struct CountedPauses {
    // The object has to outlive the transport that uses its clock and pause, because both lambdas
    // keep a pointer to it.
    explicit CountedPauses(int counted) : counted_(counted) {}

    LinkClock clock() {
        // Starts well away from the zero time point and moves only by the pauses, so the time seen
        // by the transport does not depend on how fast the test runs.
        return [this] { return Clock::time_point{} + 1000h + std::chrono::milliseconds(elapsedMs_.load()); };
    }
    LinkPause pause(const net::Canceller& canceller) {
        return [this, &canceller](std::chrono::milliseconds duration) {
            {
                // The lock ends with this block, before the real pause, so durations() can be
                // called while the thread is parked. The list and the clock move on together.
                std::lock_guard lock(mutex_);
                if (static_cast<int>(durations_.size()) < counted_) {
                    durations_.push_back(duration);
                    elapsedMs_.fetch_add(duration.count());
                    return true;
                }
            }
            // Set just before the real pause begins, so a test that sees it knows that the counted
            // pauses are all used up.
            parked_.store(true);
            return net::pauseUnlessCancelled(&canceller, duration);
        };
    }
    // True once the counted pauses are over and the thread sits in its real pause.
    bool parked() const { return parked_.load(); }
    std::vector<std::chrono::milliseconds> durations() const {
        std::lock_guard lock(mutex_);
        return durations_;
    }
    // Time passed on the clock, in milliseconds.
    double elapsed() const { return static_cast<double>(elapsedMs_.load()); }

  private:
    const int counted_;
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> durations_;
    // Atomic because the link's thread moves it while the test thread reads it through elapsed().
    std::atomic<long long> elapsedMs_{0};
    std::atomic<bool> parked_{false};
};

TEST(LinkReader, AFailedListenIsLoggedOncePerBackOffAndCostsNoBusyLoop) {
    TempFolder folder;
    // Another socket listens on the port already.
    const testsupport::Listener taken;
    ASSERT_TRUE(taken.ok);
    SiteLinkRecord site = serverSite();
    site.cmd_port = taken.port;

    net::Canceller canceller;
    // Five pauses of 5 s make 25 s on the link's clock but hardly any real time; the sixth is the
    // real one that the cancel has to end.
    CountedPauses pauses(5);
    LinkTransportOptions options;
    options.canceller = &canceller;
    options.clock = pauses.clock();
    options.pause = pauses.pause(canceller);
    const std::chrono::milliseconds retryPause = options.timeouts.retryPause;
    ASSERT_EQ(retryPause, 5s);  // the field's value
    CServerTransport transport(options);
    std::atomic<int> connects{0};
    std::atomic<int> reads{0};
    // The counters show whether this loop spins: a read or connect that returned at once without
    // pausing would push them far beyond the number of failures.
    std::thread link([&] {
        // What the link thread does: open, then read, reconnecting whenever the read asks.
        transport.Open(site, folder.path());
        connects.fetch_add(1);
        LinkReceiveArea area;
        while (!canceller.cancelled()) {
            reads.fetch_add(1);
            if (transport.ReadPacket(area) == -1) {
                transport.Connect();
                connects.fetch_add(1);
            }
        }
    });
    // Timing starts only when the thread sits in a real pause of 5 s, so the 100 ms allowed for
    // the stop cannot be met by a pause that was about to end anyway.
    EXPECT_TRUE(waitFor([&] { return pauses.parked(); }));
    const double ran = pauses.elapsed();  // on the link's clock
    const auto asked = Clock::now();
    canceller.cancel();
    link.join();
    const auto stopped = Clock::now();

    const int logged =
        countLines(logLines(folder.path()), "Failed on listening on " + std::to_string(site.cmd_port));
    std::printf("%d listen failures logged in %.0f ms; stop took %.3f ms\n", logged, ran,
                std::chrono::duration<double, std::milli>(stopped - asked).count());
    for (const auto duration : pauses.durations()) EXPECT_EQ(duration, retryPause);
    EXPECT_GE(logged, 3);
    // 25000 ms / 5000 ms + 1 = 6: one failure at the start and one after each counted pause. The
    // bounds on connects and reads are tied to this number, with a little room for the round in
    // which the cancel arrives.
    EXPECT_LE(logged, static_cast<int>(ran / static_cast<double>(retryPause.count())) + 1);
    EXPECT_LE(connects.load(), logged + 1);
    EXPECT_LE(reads.load(), logged + 2);
    EXPECT_LT(stopped - asked, 100ms);  // a stop ends the real pause at once
    EXPECT_EQ(transport.GetState(), kLinkNotConnected);
    // The reason is named, in the log and for the status bar.
    EXPECT_EQ(countLines(logLines(folder.path()), "Failed on listening on " + std::to_string(site.cmd_port) +
                                                      " Address already in use"),
              logged);
    EXPECT_EQ(transport.ConnectProblem(), "Address already in use");
}

TEST(LinkReader, AnAcceptThatKeepsFailingPausesBetweenAttemptsAndStopsPromptly) {
    TempFolder folder;
    net::Canceller canceller;
    // Fewer pauses than fill a second: the log's rate limit holds every line after the first.
    CountedPauses pauses(5);
    LinkTransportOptions options;
    options.canceller = &canceller;
    options.clock = pauses.clock();
    options.pause = pauses.pause(canceller);
    const std::chrono::milliseconds acceptPause = options.timeouts.acceptRetryPause;
    ASSERT_EQ(acceptPause, 100ms);  // the field's value
    // Out of descriptors: accept fails and the connection stays queued, so the listening socket
    // stays readable.
    std::atomic<int> attempts{0};
    // Takes the place of the system's accept. It sets errno as the real call would, since the log
    // line is built from it.
    options.accept = [&](int, sockaddr_in*) {
        attempts.fetch_add(1);
        errno = EMFILE;
        return -1;
    };
    CServerTransport transport(options);
    int opened = -1;
    std::thread link([&] { opened = transport.Open(serverSite(), folder.path()); });
    EXPECT_TRUE(waitFor([&] { return transport.ListeningPort() != 0; }));
    const int port = transport.ListeningPort();
    const int waiting = connectLoopback(port);
    EXPECT_GE(waiting, 0);
    // By now five pauses of 100 ms have passed on the link's clock, 500 ms in all, still within
    // the first second of the log limit.
    EXPECT_TRUE(waitFor([&] { return pauses.parked(); }));
    const int seen = attempts.load();
    const double ran = pauses.elapsed();  // on the link's clock, since the first attempt
    const auto asked = Clock::now();
    canceller.cancel();
    link.join();
    const auto stopped = Clock::now();

    std::printf("%d accept attempts in %.0f ms; stop took %.3f ms\n", seen, ran,
                std::chrono::duration<double, std::milli>(stopped - asked).count());
    for (const auto duration : pauses.durations()) EXPECT_EQ(duration, acceptPause);
    EXPECT_GE(seen, 3);
    // One attempt per pause.
    EXPECT_LE(seen, static_cast<int>(ran / static_cast<double>(acceptPause.count())) + 2);
    EXPECT_LT(stopped - asked, 100ms);
    // Open returns 1 although no peer was accepted, and the state is still listening, so the
    // result does not say that a connection exists.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(transport.GetState(), kLinkListening);
    transport.Close();  // writes the count of the lines held back
    const auto lines = logLines(folder.path());
    const std::string failed = "Accept on port " + std::to_string(port) + " failed: Too many open files";
    EXPECT_EQ(countLines(lines, failed), 1);
    const int total = attempts.load();  // the last attempt may have come after `seen`
    // One line was written at once, so all the other attempts must be in the count that Close
    // writes: with 6 attempts it says 5.
    EXPECT_EQ(countLines(lines, "Suppressed " + std::to_string(total - 1) + " similar lines: " + failed), 1);
    if (waiting >= 0) ::close(waiting);
}

}  // namespace
}  // namespace monitor

// The simulator's data stream without sockets: every frame passes the receive rules and decodes
// to the deterministic signal; 0x55FF blocks follow on across second boundaries; garbage never
// holds a sync and bad checksums come exactly every Nth frame; blocks too big for a frame are
// left out and counted; the monitor's channel list sets the frame lengths; the command line.
#include "tools/instrument-sim/sim_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

#include "formats/waveform_packet.h"
#include "protocol/frame_scanner.h"
#include "support/temp_folder.h"
#include "tools/instrument-sim/sim_options.h"

namespace sim {
namespace {

// A fixed second makes every run produce the same samples. It fits the four little-endian time
// bytes that open a payload.
constexpr std::int64_t kStart = 1'700'000'000;

struct Scanned {
    std::vector<std::vector<std::uint8_t>> payloads;
    std::vector<std::uint16_t> codes;
    // Frames whose checksum failed are counted here and leave no entry in codes or payloads, so
    // good and bad frames add up to the frames sent.
    int badCrc = 0;
    std::size_t skipped = 0;
};

// Feeds the whole stream at once, hence a scanner size above the stream's, and takes results until
// the scanner asks for more bytes. Whatever the last result, NeedMore, reports as skipped is not
// added, so a cut frame at the end shows up as a missing code.
Scanned scan(const std::vector<std::uint8_t>& stream) {
    monitor::FrameScanner scanner(stream.size() + 4096);
    scanner.feed(stream);
    Scanned out;
    for (monitor::ScanResult r = scanner.next(); r.status != monitor::ScanStatus::NeedMore;
         r = scanner.next()) {
        // Added before the status is looked at, because bytes can be skipped in front of a spoiled
        // frame as well as a good one.
        out.skipped += r.skipped;
        if (r.status == monitor::ScanStatus::BadCrc) ++out.badCrc;
        if (r.status != monitor::ScanStatus::Frame) continue;
        out.codes.push_back(r.frame.code);
        // The payload is copied, since the scanner is local and is gone when the caller reads the
        // result.
        out.payloads.emplace_back(r.frame.payload.begin(), r.frame.payload.end());
    }
    return out;
}

// One second with all packet kinds at once. Each decoded value is compared with sentSample for the
// same channel, time, offset and rate, so the test needs no stored reference data.
TEST(SimPackets, EveryKindOfASecondDecodesToTheSignal) {
    SimulatorOptions o;
    o.mode = SimMode::Server;
    o.channels = {{1, 500, ChannelPacket::Frame, SignalKind::Noise, 2, 3, 0},
                  {2, 20, ChannelPacket::Second, SignalKind::Steps, 1, 0, 0},
                  {3, 1, ChannelPacket::Second, SignalKind::Sine, 2, 0, 0}};
    o.multiChannels = {6, 9, 13};
    o.lowRate = true;
    PacketSource source(o);
    std::vector<std::uint8_t> stream;
    // Channel 1 sends 500 samples in blocks of 100, which makes five frames; channels 2 and 3 send
    // one whole-second frame each, the multi-channel list gives one more and the low-rate channels
    // the last.
    EXPECT_EQ(source.appendSecond(kStart, stream), 5 + 1 + 1 + 1 + 1);
    const Scanned s = scan(stream);
    ASSERT_EQ(s.codes.size(), 9u);
    EXPECT_EQ(s.skipped, 0u);

    // One pair per configured channel, in channel order: samples per second, then samples per
    // packet. Channel 1 sends 100 in a packet, while the whole-second channels carry their full
    // rate.
    const formats::ChannelSampleCounts counts[] = {{500, 100}, {20, 20}, {1, 1}};
    const formats::SampleCountRules rules{formats::LinkSide::Server, counts};
    std::map<int, int> samples;
    for (std::size_t i = 0; i < s.codes.size(); ++i) {
        std::int32_t values[formats::kMaxPacketSamples];
        const auto r = formats::decodeWaveformPacket(s.codes[i], s.payloads[i], rules, values);
        ASSERT_TRUE(r) << r.detail;
        for (int c = 0; c < r.info.channelCount; ++c) {
            const int channel = r.info.channelNumbers[static_cast<std::size_t>(c)];
            for (int j = 0; j < r.info.blockLength; ++j) {
                // Decoded values lie channel after channel, so channel c starts at c times the
                // block length. With one sample per channel, the third channel of a packet is at
                // index 2.
                ASSERT_EQ(values[c * r.info.blockLength + j],
                          sentSample(o, channel, r.info.time, r.info.offset + j, r.info.rate))
                    << "channel " << channel << " sample " << j;
            }
            samples[channel] += r.info.blockLength;
        }
        if (s.codes[i] == formats::kFramePacket) {
            EXPECT_EQ(r.info.statusCodes[0], 2);  // 3 maps to 2
        }
    }
    // Channel 13 reaches 2 because it is in the multi-channel list and also travels in the
    // low-rate packet with 14 and 15.
    EXPECT_EQ(samples,
              (std::map<int, int>{{1, 500}, {2, 20}, {3, 1}, {6, 1}, {9, 1}, {13, 2}, {14, 1}, {15, 1}}));
}

TEST(SimPackets, FrameBlocksFollowOnAcrossSecondsWithTheMonitorsFrameLength) {
    SimulatorOptions o;
    o.mode = SimMode::Client;
    o.channels = {{1, 100, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 0},
                  {2, 10, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 0},
                  {3, 50, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 7}};
    PacketSource source(o);
    // Malformed items and channels beyond 7 are ignored; channel 3 keeps its own length.
    source.applyChannelList("1/100/2/30,bad,2/10/2/,9/100/2/5,3/50/2/25,2/10/2/4");
    // List items read channel/rate/phase/length. Channel 2 appears twice: the item with an empty
    // length is dropped and the later one sets 4. Channel 3 has 7 in its options, which wins over
    // the 25 of the list.
    EXPECT_EQ(source.frameLength(o.channels[0]), 30);
    EXPECT_EQ(source.frameLength(o.channels[1]), 4);
    EXPECT_EQ(source.frameLength(o.channels[2]), 7);

    std::vector<std::uint8_t> stream;
    for (int second = 0; second < 3; ++second) source.appendSecond(kStart + second, stream);
    const Scanned s = scan(stream);
    // Holds, for each channel, the sample index at which its next block has to start.
    std::map<int, std::int64_t> next;
    for (std::size_t i = 0; i < s.codes.size(); ++i) {
        // Bytes 4 to 6 form the header word; its low 12 bits are the sample offset within the
        // second.
        const std::uint32_t f = s.payloads[i][4] | s.payloads[i][5] << 8 | s.payloads[i][6] << 16;
        const int channel = static_cast<int>((f >> 17) & 7);
        const int rate = formats::sampleRateForCode(static_cast<int>((f >> 12) & 0xF));
        // The top byte is widened before its shift, because a shift by 24 in a 32-bit int reaches
        // the sign bit for bytes from 0x80 up.
        const std::int64_t time = s.payloads[i][0] | s.payloads[i][1] << 8 | s.payloads[i][2] << 16 |
                                  static_cast<std::int64_t>(s.payloads[i][3]) << 24;
        // Counting samples from the epoch makes blocks comparable across seconds. At rate 100,
        // offset 20 of the second second is sample 120 of the stream, just where the block that
        // began at 90 ends.
        const std::int64_t index = time * rate + (f & 0xFFF);
        // The lookup by channel minus one holds because the options list channels 1, 2 and 3 in
        // that order.
        const int length = source.frameLength(o.channels[static_cast<std::size_t>(channel - 1)]);
        // A channel's first block has no predecessor to compare with; it only sets the expectation
        // for the next one.
        if (next.count(channel) != 0) {
            EXPECT_EQ(index, next[channel]) << "channel " << channel;
        }
        next[channel] = index + length;
    }
    // Three seconds covered without a gap: the last block ends at or after the third second.
    EXPECT_EQ(next[1], (kStart + 3) * 100);     // blocks of 30 at offsets 0, 30, ..., 270
    // Thirty samples take eight blocks of 4, 32 in all, so two samples run past the third second.
    EXPECT_EQ(next[2], (kStart + 3) * 10 + 2);  // blocks of 4: the last starts at 28
    // 150 samples take 22 blocks of 7, which makes 154.
    EXPECT_EQ(next[3], (kStart + 3) * 50 + 4);  // blocks of 7: the last starts at 147
}

// The header word of a channel block: rate code in bits 12-15, phase flag in bit 16 (0 linear,
// 1 minimum), channel number in bits 17-19.
struct BlockHead {
    int channel;
    int rate;
    // Numbered as in the channel list, 1 linear and 2 minimum, not as the 0 or 1 of the header
    // bit.
    int phase;
};

// Needs a payload of at least seven bytes; the size is not checked here.
BlockHead blockHead(const std::vector<std::uint8_t>& payload) {
    const std::uint32_t f = payload[4] | payload[5] << 8 | payload[6] << 16;
    return {static_cast<int>((f >> 17) & 7), formats::sampleRateForCode(static_cast<int>((f >> 12) & 0xF)),
            (f >> 16) & 1 ? 2 : 1};
}

// The list changes rate and phase but not the packet kind: channel 2 goes on sending whole
// seconds, now at 50 samples.
TEST(SimPackets, AClientStreamFollowsTheRateAndPhaseTheMonitorAsksFor) {
    SimulatorOptions o;
    o.mode = SimMode::Client;
    o.channels = {{1, 100, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 0},
                  {2, 100, ChannelPacket::Second, SignalKind::Sine, 2, 0, 0},
                  {3, 100, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 0}};
    PacketSource source(o);
    // Channel 3 asks for a rate that is none of the eight and a phase that is neither: it keeps
    // its own.
    source.applyChannelList("1/200/1/40,2/50/1/50,3/99/7/25");
    std::vector<std::uint8_t> stream;
    source.appendSecond(kStart, stream);
    const Scanned s = scan(stream);
    std::map<int, int> blocks;
    for (std::size_t i = 0; i < s.codes.size(); ++i) {
        const BlockHead h = blockHead(s.payloads[i]);
        ++blocks[h.channel];
        switch (h.channel) {
            case 1:
                EXPECT_EQ(s.codes[i], formats::kFramePacket);
                EXPECT_EQ(h.rate, 200);
                EXPECT_EQ(h.phase, 1);
                break;
            case 2:
                EXPECT_EQ(s.codes[i], formats::kSecondPacket);
                EXPECT_EQ(h.rate, 50);
                EXPECT_EQ(h.phase, 1);
                break;
            // Channel 3 lands here. Its bad rate and phase are refused one by one, not with the
            // whole item: the length 25 still counts, as the four blocks below show. With the
            // default length, rate 100 gives five blocks of 20.
            default:
                EXPECT_EQ(h.rate, 100);
                EXPECT_EQ(h.phase, 2);
                break;
        }
    }
    EXPECT_EQ(blocks, (std::map<int, int>{{1, 5}, {2, 1}, {3, 4}}));  // 200 / 40, one second, 100 / 25
}

TEST(SimPackets, GarbageNeverHoldsASyncAndEveryNthFrameIsSpoiled) {
    SimulatorOptions o;
    o.channels = {{1, 100, ChannelPacket::Frame, SignalKind::Sine, 2, 0, 0}};
    o.faults.garbageBytes = 300;
    {
        PacketSource source(o);
        std::vector<std::uint8_t> stream;
        for (int second = 0; second < 3; ++second) source.appendSecond(kStart + second, stream);
        const Scanned s = scan(stream);
        EXPECT_EQ(s.codes.size(), 15u);  // every frame is found behind its garbage
        // Rate 100 gives five frames a second, so 15 in three seconds, each behind 300 bytes of
        // garbage: 4500 bytes skipped.
        EXPECT_EQ(s.skipped, 15u * 300u);
        std::vector<std::uint8_t> garbage;
        // Garbage is also drawn directly, in a run long enough that a byte value the generator can
        // produce is very unlikely to be absent by chance.
        source.appendGarbage(100000, garbage);
        EXPECT_EQ(std::count(garbage.begin(), garbage.end(), 0xBF), 0);
    }
    // The first source is gone before the options change, so the two faults are tested apart and
    // the second source counts its frames from the start.
    o.faults.garbageBytes = 0;
    o.faults.badCrcEvery = 3;
    {
        PacketSource source(o);
        std::vector<std::uint8_t> stream;
        for (int second = 0; second < 3; ++second) source.appendSecond(kStart + second, stream);
        const Scanned s = scan(stream);
        // Of 15 frames every third is spoiled: 5 bad ones, 10 left to decode.
        EXPECT_EQ(s.codes.size(), 10u);
        EXPECT_EQ(s.badCrc, 5);
    }
}

TEST(SimPackets, ABlockThatCannotFitAFrameIsLeftOutAndCounted) {
    SimulatorOptions o;
    o.channels = {{1, 500, ChannelPacket::Second, SignalKind::Noise, 2, 0, 0},
                  {2, 100, ChannelPacket::Frame, SignalKind::Noise, 2, 0, 0}};
    o.signal.amplitude = 1 << 30;  // differences need 32 bits: raw samples, 2000+ bytes a second
    PacketSource source(o);
    std::vector<std::uint8_t> stream;
    source.appendSecond(kStart, stream);
    EXPECT_EQ(source.oversized(), 1u);
    // Only channel 2 is left: 20 samples a block at 4 bytes each fit easily, while the 500 samples
    // of channel 1 are dropped as one block.
    EXPECT_EQ(scan(stream).codes, (std::vector<std::uint16_t>(5, formats::kFramePacket)));
}

// Puts a program name first, as in a real argv, and returns no options when the command line is
// rejected. The list is taken by value, so the insertion does not touch the caller's.
std::optional<SimulatorOptions> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "instrument-sim");
    return parseSimulatorOptions(static_cast<int>(args.size()), args.data()).options;
}

TEST(SimOptions, TheCommandLineSetsEveryOptionAndRejectsBadValues) {
    // clang-format off
    const auto o = parse({
        "--mode", "client", "--host", "127.0.0.9", "--port", "0", "--data-port", "6002", "--user", "u",
        "--session", "xyz", "--signal", "steps", "--channel", "2:500:second",
        "--channel", "3:50:frame:noise:25", "--multi", "6,7", "--low-rate", "--amplitude", "99",
        "--seed", "7", "--status", "3", "--phase", "1", "--start-time", "1000", "--seconds", "4", "--fast", "--once",
        "--retry-ms", "50", "--garbage", "16", "--bad-crc-every", "9", "--disconnect-after", "2",
        "--silent", "--refuse-password", "--replies", "split", "--no-201", "--no-204",
        "--session-token", "<t>", "--announce-port", "0", "--quiet", "--connections", "2"});
    // clang-format on
    ASSERT_TRUE(o);
    EXPECT_EQ(o->mode, SimMode::Client);
    EXPECT_EQ(o->host, "127.0.0.9");
    EXPECT_EQ(o->port, 0);
    EXPECT_EQ(o->dataPort, 6002);
    EXPECT_EQ(o->user, "u");
    EXPECT_EQ(o->sessionCode, "xyz");
    ASSERT_EQ(o->channels.size(), 2u);
    EXPECT_EQ(o->channels[0].number, 2);
    EXPECT_EQ(o->channels[0].rate, 500);
    EXPECT_EQ(o->channels[0].packet, ChannelPacket::Second);
    EXPECT_EQ(o->channels[0].signal, SignalKind::Steps);  // the default signal
    // The status and phase options come after both channels on the command line and still reach
    // them, so channel defaults must be filled in after the last option is read.
    EXPECT_EQ(o->channels[0].status, 3);
    EXPECT_EQ(o->channels[0].phase, 1);
    EXPECT_EQ(o->channels[1].phase, 1);
    EXPECT_EQ(o->channels[1].signal, SignalKind::Noise);  // its own signal wins
    EXPECT_EQ(o->signal.kind, SignalKind::Steps);         // and the 0x55EF and 0x55AF channels'
    EXPECT_EQ(channelShape(*o, 6).kind, SignalKind::Steps);
    EXPECT_EQ(channelShape(*o, 14).kind, SignalKind::Steps);
    EXPECT_EQ(o->channels[1].frameLength, 25);
    EXPECT_EQ(o->multiChannels, (std::vector<int>{6, 7}));
    EXPECT_TRUE(o->lowRate);
    EXPECT_EQ(o->signal.amplitude, 99);
    EXPECT_EQ(o->signal.seed, 7u);
    EXPECT_EQ(o->startTime, 1000);
    EXPECT_EQ(o->seconds, 4);
    EXPECT_FALSE(o->realTime);
    EXPECT_FALSE(o->reconnect);
    EXPECT_EQ(o->retryInterval, std::chrono::milliseconds(50));
    EXPECT_EQ(o->faults.garbageBytes, 16);
    EXPECT_EQ(o->faults.badCrcEvery, 9);
    EXPECT_EQ(o->faults.disconnectAfterSeconds, 2);
    EXPECT_TRUE(o->faults.silent);
    EXPECT_TRUE(o->login.refusePassword);
    EXPECT_EQ(o->login.segments, ReplySegments::Split);
    EXPECT_TRUE(o->login.omit201);
    EXPECT_TRUE(o->login.omit204);
    EXPECT_EQ(o->login.sessionToken, "<t>");
    EXPECT_EQ(o->login.announcedDataPort, 0);
    EXPECT_FALSE(o->verbose);
    EXPECT_EQ(o->maxConnections, 2);

    // One fault per row, where possible just past the limit: 65536 is one more than 16 bits hold,
    // and phases 0 and 3 lie on either side of 1 and 2. The lone port option tests a missing
    // value.
    const std::vector<std::vector<const char*>> bad = {
        {"--mode", "both"},
        {"--port", "65536"},
        {"--channel", "8:100"},
        {"--channel", "1:99"},
        {"--channel", "1:100:odd"},
        {"--channel", "1:100:frame:square"},
        {"--multi", "5"},
        {"--multi", "6,7,8,9,10,11,12"},
        {"--status", "16"},
        {"--phase", "0"},
        {"--phase", "3"},
        {"--retry-ms", "1"},
        {"--replies", "twice"},
        {"--unknown"},
        {"--port"},
        {"--password-file", "/nonexistent/file"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        EXPECT_FALSE(parse(args));
    }
}

TEST(SimOptions, DemoAndDefaultsAndThePasswordFromAFileNeverFromTheCommandLine) {
    const auto defaults = parse({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->mode, SimMode::Server);
    EXPECT_EQ(defaults->host, "127.0.0.1");
    ASSERT_EQ(defaults->channels.size(), 1u);  // something to send

    const auto demo = parse({"--demo"});
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->port, kDemoPort);
    EXPECT_TRUE(demo->realTime);
    EXPECT_TRUE(demo->reconnect);
    EXPECT_EQ(demo->channels.size(), 3u);
    // The help states the demo's status period as it is.
    EXPECT_NE(usageText().find("--demo: every " + std::to_string(kDemoStatusPeriod.count()) + " ms"),
              std::string::npos);
    // The division drops fractions: a period of 2500 ms would have to read 2 s here, while the
    // other line gives it in full.
    EXPECT_NE(usageText().find("report every " + std::to_string(kDemoStatusPeriod.count() / 1000) + " s"),
              std::string::npos);

    const testsupport::TempFolder folder;
    // Kept in a named string because the argument list holds only a pointer into it.
    const std::string path = (folder.path() / "password").string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is parsed. The carriage return and the second line must not end up in the password.
    std::ofstream(path) << "s3cret\r\nsecond line\n";
    const auto withFile = parse({"--mode", "client", "--password-file", path.c_str()});
    ASSERT_TRUE(withFile);
    EXPECT_EQ(withFile->password, "s3cret");
    // There is no option that takes the password itself, so this is rejected like any unknown
    // option.
    EXPECT_FALSE(parse({"--password", "s3cret"}));
}

}  // namespace
}  // namespace sim

// Frame layer: checksum, frame building, the little-endian reader and writer, and the receive
// rules of the frame scanner (one table of byte strings, fed whole, split in two at every
// position, and byte by byte), plus random garbage with frames hidden in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/bytes/le_reader.h"
#include "platform/bytes/le_writer.h"
#include "protocol/frame_crc16.h"
#include "protocol/frame_scanner.h"
#include "protocol/instrument_frame.h"

namespace monitor {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes frameOf(std::uint16_t code, const Bytes& payload) {
    return InstrumentFrame::build(code, payload);
}

// Sync, code and L only (for rejected lengths).
Bytes headerOf(std::uint16_t code, std::uint16_t length) {
    return {0xBF,
            0x13,
            0x97,
            0x74,
            static_cast<std::uint8_t>(code),
            static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8)};
}

Bytes patterned(std::size_t n, std::uint8_t seed) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
}

TEST(FrameCrc16, CheckValueEmptyAndExampleFrames) {
    const std::string check = "123456789";
    EXPECT_EQ(FrameCrc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xFEE8);
    EXPECT_EQ(FrameCrc16(nullptr, 0), 0);
    // Code, L and payload of the two example queries.
    EXPECT_EQ(FrameCrc16(Bytes{0x00, 0xB0, 0x02, 0x00}), 0x05C0);
    EXPECT_EQ(FrameCrc16(Bytes{0x03, 0xB0, 0x04, 0x00, 0x04, 0x00}), 0x7483);
}

// The CRC taken eight bytes at a time agrees with the bytewise form on random buffers of every
// length up to 64 (every split into whole groups and a tail), on long ones, and at every start
// offset within a buffer (unaligned reads).
TEST(FrameCrc16, TheSlicedFormAgreesWithTheBytewiseForm) {
    std::mt19937 rng(16);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto randomBytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(byte(rng));
        return b;
    };
    for (std::size_t n = 0; n <= 64; ++n) {
        for (int round = 0; round < 20; ++round) {
            const Bytes b = randomBytes(n);
            ASSERT_EQ(FrameCrc16(b.data(), n), FrameCrc16Bytewise(b.data(), n)) << "length " << n;
        }
    }
    for (const std::size_t n : {255u, 1000u, 1996u, 4099u, 65543u}) {
        const Bytes b = randomBytes(n);
        EXPECT_EQ(FrameCrc16(b), FrameCrc16Bytewise(b.data(), n)) << "length " << n;
        for (std::size_t start = 1; start < 8; ++start) {
            EXPECT_EQ(FrameCrc16(b.data() + start, n - start),
                      FrameCrc16Bytewise(b.data() + start, n - start))
                << "length " << n << " from " << start;
        }
    }
    const Bytes ones(100, 0xFF);
    EXPECT_EQ(FrameCrc16(ones), FrameCrc16Bytewise(ones.data(), ones.size()));
    const std::string check = "123456789";
    EXPECT_EQ(FrameCrc16Bytewise(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xFEE8);
}

TEST(InstrumentFrame, BuildsTheExampleQueriesByteForByte) {
    EXPECT_EQ(InstrumentFrame(0xB000).bytes(),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x00, 0xB0, 0x02, 0x00, 0xC0, 0x05}));
    InstrumentFrame query(0xB003);
    query.payload().u16(4);
    EXPECT_EQ(query.bytes(), (Bytes{0xBF, 0x13, 0x97, 0x74, 0x03, 0xB0, 0x04, 0x00, 0x04, 0x00, 0x83, 0x74}));
}

TEST(InstrumentFrame, PayloadTooLongForTheLengthFieldBuildsNothing) {
    InstrumentFrame largest(0xA001);
    largest.payload().zeros(kMaxBuiltPayload);
    EXPECT_TRUE(largest.fits());
    EXPECT_EQ(largest.bytes().size(), kMaxBuiltPayload + 10);
    largest.payload().u8(0);
    EXPECT_FALSE(largest.fits());
    EXPECT_TRUE(largest.bytes().empty());
}

TEST(LeWriterReader, RoundTripOfEveryWidthAndFixedText) {
    bytes::LeWriter w;
    w.u8(0x81).u16(0x1234).u32(0xDEADBEEF).u64(0x0102030405060708ULL).i8(-2).i16(-3).i32(-4).i64(-5);
    w.fixedText("台站A", 8).zeros(2);
    EXPECT_EQ(w.size(), 1u + 2 + 4 + 8 + 1 + 2 + 4 + 8 + 8 + 2);
    EXPECT_EQ(w.data()[1], 0x34);  // least significant byte first
    EXPECT_EQ(w.data()[2], 0x12);

    bytes::LeReader r(w.data());
    EXPECT_EQ(r.u8(), 0x81);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.u64(), 0x0102030405060708ULL);
    EXPECT_EQ(r.i8(), -2);
    EXPECT_EQ(r.i16(), -3);
    EXPECT_EQ(r.i32(), -4);
    EXPECT_EQ(r.i64(), -5);
    // "台站" is four GBK bytes, "A" one, then zero padding.
    EXPECT_EQ(r.bytes(8).subspan(4, 4)[0], 'A');
    EXPECT_TRUE(r.skip(2));
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_TRUE(r.ok());

    EXPECT_TRUE(w.patchU16(1, 0xABCD));
    EXPECT_EQ(bytes::LeReader(w.data().subspan(1)).u16(), 0xABCD);
    EXPECT_FALSE(w.patchU16(w.size() - 1, 0));
}

TEST(LeReader, ReadPastTheEndReadsNothingAndFailureSticks) {
    const Bytes three = {1, 2, 3};
    bytes::LeReader r(three);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_FALSE(r.has(2));
    EXPECT_EQ(r.u16(), 0);  // one byte left: nothing read
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 2u);
    EXPECT_EQ(r.u8(), 0);  // sticks even though one byte is there
    EXPECT_TRUE(r.bytes(1).empty());

    bytes::LeReader big(three);
    EXPECT_TRUE(big.bytes(SIZE_MAX).empty());  // a huge count never wraps around
    EXPECT_FALSE(big.ok());
}

// ---- the scanner -----------------------------------------------------------------------------

struct Event {
    ScanStatus status;
    std::uint16_t code;
    std::uint16_t length;
    Bytes frame;  // code to CRC, for frames

    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << "{status " << static_cast<int>(e.status) << ", code " << std::hex << e.code << std::dec << ", L "
        << e.length << ", " << e.frame.size() << " bytes}";
}

Event frameEvent(const Bytes& wire) {
    const Bytes body(wire.begin() + 4, wire.end());
    return {ScanStatus::Frame, static_cast<std::uint16_t>(body[0] | body[1] << 8),
            static_cast<std::uint16_t>(body[2] | body[3] << 8), body};
}

Event rejected(ScanStatus status, std::uint16_t code, std::uint16_t length) {
    return {status, code, length, {}};
}

// Drains the scanner: every event up to NeedMore; counts skipped bytes.
void drain(FrameScanner& scanner, std::vector<Event>& events, std::size_t& skipped) {
    for (;;) {
        const ScanResult r = scanner.next();
        skipped += r.skipped;
        if (r.status == ScanStatus::NeedMore) return;
        Event e{r.status, r.code, r.length, {}};
        if (r.status == ScanStatus::Frame) {
            e.frame.assign(r.frame.bytes.begin(), r.frame.bytes.end());
            EXPECT_EQ(r.frame.payload.size() + 2, r.frame.length);
            EXPECT_EQ(r.frame.payload.data(), r.frame.bytes.data() + 4);
        }
        events.push_back(std::move(e));
    }
}

std::vector<Event> scanInPieces(const Bytes& stream, const std::vector<std::size_t>& cuts,
                                std::size_t* skipped) {
    FrameScanner scanner;
    std::vector<Event> events;
    std::size_t dropped = 0;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        EXPECT_EQ(scanner.feed(std::span(stream).subspan(from, cut - from)), cut - from);
        drain(scanner, events, dropped);
        from = cut;
    }
    EXPECT_EQ(scanner.feed(std::span(stream).subspan(from)), stream.size() - from);
    drain(scanner, events, dropped);
    if (skipped != nullptr) *skipped = dropped;
    return events;
}

struct ScanCase {
    const char* name;
    Bytes stream;
    std::vector<Event> expected;
};

std::vector<ScanCase> scanCases() {
    const Bytes b000 = {0xBF, 0x13, 0x97, 0x74, 0x00, 0xB0, 0x02, 0x00, 0xC0, 0x05};
    const Bytes b003 = {0xBF, 0x13, 0x97, 0x74, 0x03, 0xB0, 0x04, 0x00, 0x04, 0x00, 0x83, 0x74};
    const Bytes reply = frameOf(0xC000, patterned(40, 3));
    const Bytes longest = frameOf(0x55DF, patterned(kMaxFrameLength - 2, 9));
    Bytes badLastCrc = frameOf(0xC003, patterned(12, 5));
    badLastCrc.back() ^= 0x01;
    // A frame cut short by a lost segment: its L still claims 200 bytes, which the frames behind
    // it and some zeros fill up.
    const Bytes whole = frameOf(0x55FF, patterned(198, 1));
    const Bytes cut(whole.begin(), whole.begin() + 30);

    return {
        {"example 0xB000", b000, {frameEvent(b000)}},
        {"example 0xB003", b003, {frameEvent(b003)}},
        {"L 0 rejected", headerOf(0xC000, 0) + Bytes{0, 0}, {rejected(ScanStatus::BadLength, 0xC000, 0)}},
        {"L 1 rejected: no room for the CRC",
         headerOf(0xC000, 1) + Bytes{0, 0},
         {rejected(ScanStatus::BadLength, 0xC000, 1)}},
        {"L 2: no payload", frameOf(0xD001, {}), {frameEvent(frameOf(0xD001, {}))}},
        {"L 1996: the largest", longest, {frameEvent(longest)}},
        {"L 1997 rejected",
         headerOf(0x55DF, 1997) + patterned(1997, 2),
         {rejected(ScanStatus::BadLength, 0x55DF, 1997)}},
        {"wrong last CRC byte, then a good frame",
         badLastCrc + reply,
         {rejected(ScanStatus::BadCrc, 0xC003, 14), frameEvent(reply)}},
        {"sync inside 13 97 74 BF 13 97 74", Bytes{0x13, 0x97, 0x74} + b003, {frameEvent(b003)}},
        {"garbage and partial syncs around frames",
         Bytes{0xBF, 0x13, 0x97, 0x00, 0xBF, 0xBF, 0x13} + b000 + Bytes{0x74, 0xBF, 0x13, 0x97} + reply +
             Bytes{0xBF},
         {frameEvent(b000), frameEvent(reply)}},
        {"back to back frames",
         b000 + b003 + reply + b000,
         {frameEvent(b000), frameEvent(b003), frameEvent(reply), frameEvent(b000)}},
        {"a cut frame does not swallow the next one",
         cut + reply + b000 + Bytes(200, 0),
         {rejected(ScanStatus::BadCrc, 0x55FF, 200), frameEvent(reply), frameEvent(b000)}},
        {"a bad length does not swallow the next frame",
         headerOf(0xC001, 0xFFFF) + b003,
         {rejected(ScanStatus::BadLength, 0xC001, 0xFFFF), frameEvent(b003)}},
    };
}

TEST(FrameScanner, ReceiveRulesWholeSplitAtEveryPositionAndByteByByte) {
    for (const ScanCase& c : scanCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanInPieces(c.stream, {}, nullptr), c.expected);
        for (std::size_t cut = 0; cut <= c.stream.size(); ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(scanInPieces(c.stream, {cut}, nullptr), c.expected);
        }
        std::vector<std::size_t> every(c.stream.size());
        for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
        EXPECT_EQ(scanInPieces(c.stream, every, nullptr), c.expected);
    }
}

TEST(FrameScanner, ReportsSkippedGarbageAndEachSyncOnce) {
    const Bytes frame = frameOf(0xC000, patterned(6, 1));
    std::size_t skipped = 0;
    const auto events = scanInPieces(Bytes{0x13, 0x97, 0x74} + frame + Bytes{1, 2, 3, 4, 5}, {5}, &skipped);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(skipped, 3u + 5u);

    FrameScanner scanner;
    scanner.feed(std::span(frame).first(6));
    ScanResult r = scanner.next();
    EXPECT_EQ(r.status, ScanStatus::NeedMore);
    EXPECT_TRUE(r.syncFound);
    EXPECT_TRUE(scanner.inFrame());
    scanner.feed(std::span(frame).subspan(6));
    r = scanner.next();
    EXPECT_EQ(r.status, ScanStatus::Frame);
    EXPECT_FALSE(r.syncFound);  // reported when it was matched, not again
}

TEST(FrameScanner, AbandonedFrameRestartsTheSearchBehindItsSync) {
    const Bytes good = frameOf(0xC002, patterned(4, 7));
    const Bytes partial(good.begin(), good.begin() + 9);
    FrameScanner scanner;
    scanner.feed(partial);
    EXPECT_EQ(scanner.next().status, ScanStatus::NeedMore);
    scanner.abandonFrame();
    EXPECT_FALSE(scanner.inFrame());
    scanner.feed(good);
    std::vector<Event> events;
    std::size_t skipped = 0;
    drain(scanner, events, skipped);
    EXPECT_EQ(events, std::vector<Event>{frameEvent(good)});
    EXPECT_EQ(skipped, 5u);  // the abandoned frame's code, L and first payload byte

    scanner.feed(partial);
    scanner.reset();
    EXPECT_EQ(scanner.buffered(), 0u);
    EXPECT_EQ(scanner.next().status, ScanStatus::NeedMore);
}

TEST(FrameScanner, FullBufferTakesWhatFitsAndTheRestAfterScanning) {
    FrameScanner scanner(0);  // the smallest buffer
    const Bytes frame = frameOf(0x55DF, patterned(kMaxFrameLength - 2, 4));
    const Bytes stream = frame + frame + frame;
    std::vector<Event> events;
    std::size_t skipped = 0;
    std::size_t fed = 0;
    while (fed < stream.size()) {
        const std::size_t n = scanner.feed(std::span(stream).subspan(fed));
        fed += n;
        drain(scanner, events, skipped);
        ASSERT_FALSE(scanner.writableSpace().empty());
    }
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(skipped, 0u);
}

// Random garbage with real frames and decoy syncs (random L) mixed in, fed in random pieces
// straight into the scanner's buffer: no crash, no read outside the buffer (AddressSanitizer),
// every frame handed out is whole and valid, and every real frame comes out in order.
TEST(FrameScanner, RandomGarbageNeverBreaksItAndRealFramesComeThrough) {
    std::mt19937 rng(20240611);
    auto uniform = [&](std::size_t lo, std::size_t hi) {
        return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
    };
    auto randomBytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(uniform(0, 255));
        return b;
    };

    for (int round = 0; round < 400; ++round) {
        Bytes stream;
        std::vector<Bytes> real;
        const bool withFrames = round % 4 != 0;  // a quarter of the buffers are garbage only
        for (int part = 0; part < 12; ++part) {
            stream = stream + randomBytes(uniform(0, 300));
            if (uniform(0, 2) == 0) {
                // A decoy: a sync with a random length, some of it plausible.
                stream = stream + headerOf(static_cast<std::uint16_t>(uniform(0, 0xFFFF)),
                                           static_cast<std::uint16_t>(uniform(0, 2100)));
            }
            if (withFrames && uniform(0, 1) == 0) {
                real.push_back(
                    frameOf(static_cast<std::uint16_t>(uniform(0, 0xFFFF)), randomBytes(uniform(0, 600))));
                stream = stream + real.back();
            }
        }
        // A decoy holds the frames behind it until its L bytes have come: in a live stream
        // more bytes always follow; here zeros stand in for them.
        stream = stream + Bytes(kFrameHeaderSize + kMaxFrameLength, 0);

        FrameScanner scanner(uniform(0, 1) == 0 ? 0 : FrameScanner::kDefaultCapacity);
        std::vector<Bytes> seen;
        std::size_t fed = 0;
        while (fed < stream.size()) {
            auto room = scanner.writableSpace();
            ASSERT_FALSE(room.empty());
            const std::size_t n = std::min({room.size(), stream.size() - fed, uniform(1, 3000)});
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(fed), n, room.begin());
            scanner.commit(n);
            fed += n;
            for (ScanResult r = scanner.next(); r.status != ScanStatus::NeedMore; r = scanner.next()) {
                if (r.status != ScanStatus::Frame) continue;
                ASSERT_GE(r.frame.length, kMinFrameLength);
                ASSERT_LE(r.frame.length, kMaxFrameLength);
                ASSERT_EQ(r.frame.bytes.size(), 4u + r.frame.length);
                const auto crcAt = r.frame.bytes.size() - 2;
                ASSERT_EQ(FrameCrc16(r.frame.bytes.first(crcAt)),
                          r.frame.bytes[crcAt] | r.frame.bytes[crcAt + 1] << 8);
                seen.emplace_back(r.frame.bytes.begin(), r.frame.bytes.end());
            }
        }
        // The real frames, in order, among what came out.
        std::size_t next = 0;
        for (const Bytes& s : seen) {
            if (next < real.size() && s == Bytes(real[next].begin() + 4, real[next].end())) ++next;
        }
        EXPECT_EQ(next, real.size()) << "round " << round;
    }
}

}  // namespace
}  // namespace monitor

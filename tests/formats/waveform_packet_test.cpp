/*
 * Checks waveform packets by building payloads, decoding them under a table of channel formats and
 * comparing the outcome with what went in. Sample values come from ramp, channelPayload turns them
 * into bytes, and decode runs the decoder for one side of the link over a destination filled with
 * kUnwritten. Refused payloads that go through decode must leave the first value of that fill in
 * place. Fixed hex payloads pin the byte layout on their own, because a round trip alone would
 * also pass if builder and decoder shared a mistake.
 */
#include "formats/waveform_packet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/hex_bytes.h"
#include "formats/waveform_packet_builder.h"

namespace {

using formats::ChannelBlockHeader;
using formats::ChannelSampleCounts;
using formats::CodingError;
using formats::LinkSide;
using formats::PacketError;
using formats_test::hexBytes;

// Fill value for destinations. No sample used in these tests equals it, so finding it after a call
// means that the place was not written.
constexpr std::int32_t kUnwritten = 0x5A5A5A5A;

// The link's channel formats: channel 1 at 100 sps in frames of 25, channel 2 at 500 sps in
// frames of 100, channel 3 unused.
const ChannelSampleCounts kChannels[] = {{100, 25}, {500, 100}, {100, 0}};

// Keeps the whole destination next to the result, so that a test can look behind the last decoded
// sample as well as at the samples.
struct Decoded {
    formats::PacketDecodeResult result;
    std::vector<std::int32_t> samples;  // the destination after the call (kMaxPacketSamples values)
};

Decoded decode(std::uint16_t code, const std::vector<std::uint8_t>& payload, LinkSide side) {
    // An exact-size copy of the payload: a read past it is caught by AddressSanitizer.
    const std::vector<std::uint8_t> exact(payload);
    Decoded d;
    d.samples.assign(formats::kMaxPacketSamples, kUnwritten);
    // Always decodes under kChannels; tests that need another table or a smaller destination call
    // the decoder themselves.
    d.result = formats::decodeWaveformPacket(code, exact, {side, kChannels}, d.samples);
    return d;
}

// Not a straight line: the factor j % 3 - 1 runs through -1, 0 and 1, so the values swing around
// start with growing width. The defaults begin -1000, -1000, -926, -1111, -1000, -815. The
// differences thus have both signs and need wider fields towards the end.
std::vector<std::int32_t> ramp(int n, std::int32_t start = -1000, std::int32_t step = 37) {
    std::vector<std::int32_t> s(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) s[static_cast<std::size_t>(j)] = start + step * j * (j % 3 - 1);
    return s;
}

// The builder checks only that the fields fit their places, not that they make sense together.
// That lets the tests encode rate code 9, channel 0 or an offset beyond the rate and leave the
// refusal to the decoder. A failed build is reported here, but the test goes on with what p holds.
std::vector<std::uint8_t> channelPayload(const ChannelBlockHeader& h,
                                         const std::vector<std::int32_t>& samples) {
    std::vector<std::uint8_t> p;
    EXPECT_EQ(formats::appendChannelBlockPayload(h, samples, p), CodingError::None);
    return p;
}

TEST(WaveformPacket, KnownPayloads) {
    // 0x55FF: time 1000, offset 0, rate code 5, minimum phase, channel 1, status 0, ten samples.
    const std::vector<std::int32_t> ten{100, 101, 103, 106, 110, 115, 121, 128, 136, 145};
    // The first value, 100, stands at byte 7 as 64 00 00 00. The differences 1 to 9 fit 5 bits
    // each; with 5 scheme bits and one 2-bit selector that makes 52 bits, the last 7 bytes.
    const auto frame = hexBytes("E8 03 00 00 00 50 03 64 00 00 00 80 20 06 29 E6 A0 04");
    EXPECT_EQ(channelPayload({1000, 0, 5, 2, 1, 0}, ten), frame);
    std::array<std::int32_t, 10> out{};
    // This entry point takes the sample count from the caller and needs no channel formats.
    const auto r = formats::decodeChannelBlock(frame, 10, out);
    ASSERT_TRUE(r) << r.detail;
    EXPECT_EQ(r.info.time, 1000);
    EXPECT_EQ(r.info.offset, 0);
    EXPECT_EQ(r.info.rate, 100);
    EXPECT_EQ(r.info.phase, 2);
    EXPECT_EQ(r.info.channelNumbers[0], 1);
    EXPECT_EQ(r.info.statusCodes[0], 0);
    EXPECT_EQ(r.info.blockLength, 10);
    EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.end()), ten);

    // 0x55EF: time 1000, channels 6 and 7 with status 1 and 3, values 7 and -8; values at byte 7.
    const auto multi = hexBytes("E8 03 00 00 82 C4 00 07 00 00 00 F8 FF FF FF");
    const formats::ChannelValue values[] = {{6, 1, 7}, {7, 3, -8}};
    std::vector<std::uint8_t> built;
    ASSERT_EQ(formats::appendMultiChannelPayload(1000, values, built), CodingError::None);
    EXPECT_EQ(built, multi);
    // Both sides read the same bytes; only the reported status words may differ.
    for (LinkSide side : {LinkSide::Server, LinkSide::Client}) {
        const auto d = decode(formats::kMultiChannelPacket, multi, side);
        ASSERT_TRUE(d.result) << d.result.detail;
        const auto& info = d.result.info;
        EXPECT_EQ(info.time, 1000);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.blockLength, 1);
        EXPECT_EQ(info.rate, 1);
        EXPECT_EQ(info.channelNumbers[0], 6);
        EXPECT_EQ(info.channelNumbers[1], 7);
        // The server reports the mapped codes (1 -> 4, 3 -> 2); the client reports 0.
        EXPECT_EQ(info.statusCodes[0], side == LinkSide::Server ? 4 : 0);
        EXPECT_EQ(info.statusCodes[1], side == LinkSide::Server ? 2 : 0);
        EXPECT_EQ(d.result.sampleCount, 2u);
        EXPECT_EQ(d.samples[0], 7);
        EXPECT_EQ(d.samples[1], -8);
        // Two channels with one sample each fill two places and no more.
        EXPECT_EQ(d.samples[2], kUnwritten);
    }

    // 0x55AF: channels 13, 14, 15, one sample each; the spare value is not a sample.
    std::vector<std::uint8_t> low;
    formats::appendLowRatePayload(1234, {-5, 0, 2147483647}, low, 99);
    ASSERT_EQ(low.size(), formats::kLowRatePayloadBytes);
    const auto d = decode(formats::kLowRatePacket, low, LinkSide::Client);
    ASSERT_TRUE(d.result) << d.result.detail;
    EXPECT_EQ(d.result.info.time, 1234);
    EXPECT_EQ(d.result.info.channelCount, 3);
    // Places behind the last channel hold 0.
    EXPECT_EQ(d.result.info.channelNumbers, (std::array<std::int32_t, 6>{13, 14, 15, 0, 0, 0}));
    EXPECT_EQ(d.result.sampleCount, 3u);
    // The fourth place would show 99 if the spare value had been taken for a sample.
    EXPECT_EQ(std::vector<std::int32_t>(d.samples.begin(), d.samples.begin() + 4),
              (std::vector<std::int32_t>{-5, 0, 2147483647, kUnwritten}));
}

// The payload doesn't carry its sample count, so the decoder derives it from the packet code, the
// side and the channel's format. Each row encodes a known number of samples and states the count
// or the error that has to come out.
TEST(WaveformPacket, SingleChannelBlocksByTransport) {
    struct Case {
        const char* name;
        std::uint16_t code;
        LinkSide side;
        ChannelBlockHeader header;
        int encoded;        // samples put into the payload
        PacketError error;  // expected outcome
        int decodedCount;   // on success
    };
    const auto DF = formats::kSecondPacket;
    const auto FF = formats::kFramePacket;
    const auto S = LinkSide::Server;
    const auto C = LinkSide::Client;
    // For a frame the server takes a fifth of the header's rate, 100 / 5 = 20, and falls back to
    // dataCnt at 1 sps; the client takes dataCnt, 25 for channel 1. A second needs samp equal to
    // the header's rate, so 500 sps on channel 1 (samp 100) is a mismatch. In the last row the
    // client expects 25 samples where 20 were encoded, and the stream runs out.
    const Case cases[] = {
        {"frame, server derives 100/5", FF, S, {7, 0, 5, 2, 1, 0}, 20, PacketError::None, 20},
        {"frame, client takes dataCnt", FF, C, {7, 0, 5, 2, 1, 0}, 25, PacketError::None, 25},
        {"frame, server 500 sps", FF, S, {7, 400, 8, 1, 2, 0}, 100, PacketError::None, 100},
        {"frame, server 1 sps keeps dataCnt", FF, S, {7, 0, 1, 1, 1, 0}, 25, PacketError::None, 25},
        {"frame, server 125 sps", FF, S, {7, 100, 6, 1, 2, 0}, 25, PacketError::None, 25},
        {"second, samp equals rate", DF, C, {7, 0, 5, 1, 1, 0}, 100, PacketError::None, 100},
        {"second at 500 sps", DF, S, {7, 0, 8, 1, 2, 0}, 500, PacketError::None, 500},
        {"last offset in the second", FF, C, {7, 99, 5, 1, 1, 0}, 25, PacketError::None, 25},
        {"second, rate differs from samp", DF, S, {7, 0, 8, 1, 1, 0}, 100, PacketError::CountMismatch, 0},
        {"second, rate differs from samp (client)",
         DF,
         C,
         {7, 0, 4, 1, 1, 0},
         50,
         PacketError::CountMismatch,
         0},
        {"entry unused (dataCnt 0)", DF, C, {7, 0, 5, 1, 3, 0}, 100, PacketError::ChannelUnused, 0},
        {"entry unused, server frame", FF, S, {7, 0, 5, 1, 3, 0}, 20, PacketError::ChannelUnused, 0},
        {"channel beyond the formats", FF, S, {7, 0, 5, 1, 7, 0}, 20, PacketError::ChannelUnused, 0},
        {"channel 0", FF, S, {7, 0, 5, 1, 0, 0}, 20, PacketError::ChannelZero, 0},
        {"rate code 0", FF, S, {7, 0, 0, 1, 1, 0}, 20, PacketError::BadRateCode, 0},
        {"rate code 9", FF, C, {7, 0, 9, 1, 1, 0}, 25, PacketError::BadRateCode, 0},
        {"rate code 15", DF, C, {7, 0, 15, 1, 1, 0}, 100, PacketError::BadRateCode, 0},
        {"offset equals the rate", FF, C, {7, 100, 5, 1, 1, 0}, 25, PacketError::OffsetBeyondRate, 0},
        {"offset far beyond", FF, S, {7, 4095, 8, 1, 2, 0}, 100, PacketError::OffsetBeyondRate, 0},
        {"fewer samples than the count", FF, C, {7, 0, 5, 1, 1, 0}, 20, PacketError::StreamTruncated, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = ramp(c.encoded);
        const auto d = decode(c.code, channelPayload(c.header, samples), c.side);
        EXPECT_EQ(d.result.error, c.error) << d.result.detail;
        if (c.error != PacketError::None) {
            EXPECT_FALSE(d.result.detail.empty());
            EXPECT_EQ(d.result.sampleCount, 0u);
            EXPECT_EQ(d.samples[0], kUnwritten) << "wrote on failure";
            // The remaining checks read the packet's info, which is compared only after a success.
            continue;
        }
        const auto& info = d.result.info;
        EXPECT_EQ(info.time, 7);
        EXPECT_EQ(info.offset, c.header.offset);
        EXPECT_EQ(info.rate, formats::sampleRateForCode(c.header.rateCode));
        EXPECT_EQ(info.phase, c.header.phase);
        EXPECT_EQ(info.channelCount, 1);
        EXPECT_EQ(info.channelNumbers[0], c.header.channel);
        EXPECT_EQ(info.blockLength, c.decodedCount);
        ASSERT_EQ(d.result.sampleCount, static_cast<std::size_t>(c.decodedCount));
        EXPECT_EQ(std::vector<std::int32_t>(d.samples.begin(), d.samples.begin() + c.decodedCount),
                  std::vector<std::int32_t>(samples.begin(), samples.begin() + c.decodedCount));
        // A 500-sample second can fill the destination to its end, and then there is no next place
        // to look at.
        if (c.decodedCount < formats::kMaxPacketSamples) {
            EXPECT_EQ(d.samples[static_cast<std::size_t>(c.decodedCount)], kUnwritten);
        }
    }
}

TEST(WaveformPacket, StatusCodesAreMapped) {
    // Codes 1, 2 and 3 get words of their own; 0, 5 and 15 pass through unchanged on the server
    // side.
    const std::pair<int, int> mapping[] = {{0, 0}, {1, 4}, {2, 6}, {3, 2}, {5, 5}, {15, 15}};
    for (const auto& [sent, reported] : mapping) {
        const auto d =
            decode(formats::kFramePacket, channelPayload({1, 0, 5, 1, 1, sent}, ramp(20)), LinkSide::Server);
        ASSERT_TRUE(d.result) << d.result.detail;
        EXPECT_EQ(d.result.info.statusCodes[0], reported) << sent;
    }
    // The explicit-count decoder reports the code as sent.
    const auto payload = channelPayload({1, 0, 5, 1, 1, 2}, ramp(20));
    std::vector<std::int32_t> out(20);
    // The same code 2 is reported as 6 when it goes through the server's rules above.
    EXPECT_EQ(formats::decodeChannelBlock(payload, 20, out).info.statusCodes[0], 2);
}

TEST(WaveformPacket, MalformedPayloadsAreRejected) {
    struct Case {
        const char* name;
        std::uint16_t code;
        std::vector<std::uint8_t> payload;
        PacketError error;
    };
    auto badScheme = channelPayload({1, 0, 5, 1, 1, 0}, ramp(20));
    // Seven header bytes and the four bytes of the first value come before it, so the scheme sits
    // in the low five bits of byte 11.
    badScheme[11] |= 0x1F;  // scheme bits of the compressed block: 31
    auto scheme24 = channelPayload({1, 0, 5, 1, 1, 0}, ramp(20));
    // The mask keeps the three bits above the scheme. 24 is the first number after the last
    // scheme, 23, and so tests the edge, while 31 tests the largest value the field can hold.
    scheme24[11] = static_cast<std::uint8_t>((scheme24[11] & 0xE0) | 24);
    // The row with n = 7 has 64 bytes, more than the 4 + 7 + 28 = 39 that seven channels would
    // take, so the channel count is the only reason to refuse it. The row of 19 bytes is one short
    // of a low-rate payload.
    const Case cases[] = {
        {"not a waveform code", 0xC000, hexBytes("00 00"), PacketError::NotWaveform},
        {"scheme 31", formats::kFramePacket, badScheme, PacketError::BadScheme},
        {"scheme 24", formats::kFramePacket, scheme24, PacketError::BadScheme},
        {"0x55EF with n = 0", formats::kMultiChannelPacket, hexBytes("E8 03 00 00 00 00 00 00 00 00 00"),
         PacketError::BadChannelCount},
        {"0x55EF with n = 7", formats::kMultiChannelPacket, std::vector<std::uint8_t>(64, 0x07),
         PacketError::BadChannelCount},
        {"0x55AF of 19 bytes", formats::kLowRatePacket, std::vector<std::uint8_t>(19),
         PacketError::PayloadTooShort},
    };
    for (const Case& c : cases) {
        const auto d = decode(c.code, c.payload, LinkSide::Server);
        EXPECT_EQ(d.result.error, c.error) << c.name << ": " << d.result.detail;
        EXPECT_EQ(d.samples[0], kUnwritten) << c.name;
    }
}

// Takes one or more packets of each kind and cuts them at every length from 0 to one byte less
// than the whole. No cut may decode, not even one that loses only the last byte.
TEST(WaveformPacket, EveryTruncationIsRejected) {
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> packets;
    // Steps of 99999 make large differences, so this frame is packed in wide fields, unlike the
    // gentle second after it.
    packets.emplace_back(formats::kFramePacket,
                         channelPayload({9, 0, 8, 2, 2, 1}, ramp(100, 1 << 20, 99999)));
    packets.emplace_back(formats::kSecondPacket, channelPayload({9, 0, 5, 2, 1, 1}, ramp(100)));
    std::vector<std::uint8_t> raw500;
    // The 23 asks for the scheme that stores full values: 32 + 5 + 2 * 50 + 499 * 32 = 16105 bits,
    // rounded up to 2014 bytes.
    ASSERT_EQ(formats::appendChannelBlockPayload({9, 0, 8, 2, 2, 0}, ramp(500), raw500, {23, {}}),
              CodingError::None);
    packets.emplace_back(formats::kSecondPacket, raw500);  // the longest block: 2014 bytes of stream
    for (unsigned n = 1; n <= 6; ++n) {
        std::vector<formats::ChannelValue> values;
        for (unsigned i = 0; i < n; ++i)
            values.push_back({static_cast<int>(6 + i), static_cast<int>(i), -static_cast<int>(i)});
        std::vector<std::uint8_t> p;
        ASSERT_EQ(formats::appendMultiChannelPayload(5, values, p), CodingError::None);
        // Four bytes of time, then 4 bits for the number and 7 for each channel rounded up to
        // bytes, then four bytes a value. One channel gives 4 + 2 + 4 = 10, six give 4 + 6 + 24 =
        // 34.
        EXPECT_EQ(p.size(), 4 + (7 * n + 4 + 7) / 8 + 4 * n);
        packets.emplace_back(formats::kMultiChannelPacket, p);
    }
    std::vector<std::uint8_t> low;
    formats::appendLowRatePayload(5, {1, 2, 3}, low);
    packets.emplace_back(formats::kLowRatePacket, low);

    // kChannels has channel 2 at 500 sps, which the 500-sample second needs.
    const ChannelSampleCounts channels[] = {{100, 25}, {500, 100}};
    for (const auto& [code, payload] : packets) {
        std::vector<std::int32_t> out(formats::kMaxPacketSamples, kUnwritten);
        // The uncut packet has to decode first; otherwise the refusals below could have a cause
        // other than the cut.
        ASSERT_TRUE(formats::decodeWaveformPacket(code, payload, {LinkSide::Server, channels}, out))
            << std::hex << code;
        for (std::size_t len = 0; len < payload.size(); ++len) {
            const std::vector<std::uint8_t> cut(payload.begin(), payload.begin() + static_cast<long>(len));
            // The earlier successful decode has written to out, so the fill is renewed before each
            // cut.
            std::fill(out.begin(), out.end(), kUnwritten);
            const auto r = formats::decodeWaveformPacket(code, cut, {LinkSide::Server, channels}, out);
            ASSERT_FALSE(r) << std::hex << code << std::dec << " cut to " << len;
            // Which of the two errors comes depends on where the cut falls, so both are accepted,
            // but no other one is.
            EXPECT_TRUE(r.error == PacketError::PayloadTooShort || r.error == PacketError::StreamTruncated)
                << r.detail;
            ASSERT_EQ(out[0], kUnwritten);
        }
    }
}

TEST(WaveformPacket, DestinationAndCountLimits) {
    const auto payload = channelPayload({1, 0, 5, 1, 1, 0}, ramp(20));
    std::vector<std::int32_t> small(19);
    EXPECT_EQ(formats::decodeChannelBlock(payload, 20, small).error, PacketError::DestinationTooSmall);
    std::vector<std::int32_t> out(600);
    // Counts run from 1 to 500; both neighbours of that range are tried, with room for 600 so that
    // the destination is not the reason.
    EXPECT_EQ(formats::decodeChannelBlock(payload, 0, out).error, PacketError::BadCount);
    EXPECT_EQ(formats::decodeChannelBlock(payload, 501, out).error, PacketError::BadCount);
    // A channel format asking for more than a packet may hold.
    const ChannelSampleCounts huge[] = {{1000, 1000}};
    // On the client side the count is dataCnt, here 1000. That is also more than out can hold, yet
    // the count has to be the error reported.
    EXPECT_EQ(
        formats::decodeWaveformPacket(formats::kFramePacket, payload, {LinkSide::Client, huge}, out).error,
        PacketError::BadCount);
    std::array<std::int32_t, 1> one{};
    // Two channels bring two values, one more than the destination has room for.
    EXPECT_EQ(formats::decodeWaveformPacket(formats::kMultiChannelPacket,
                                            hexBytes("E8 03 00 00 82 C4 00 07 00 00 00 F8 FF FF FF"),
                                            {LinkSide::Server, kChannels}, one)
                  .error,
              PacketError::DestinationTooSmall);
}

TEST(WaveformPacket, RatesAndFrameCounts) {
    const int rates[] = {1, 10, 20, 50, 100, 125, 200, 500};
    // A frame is a fifth of the rate but at least 10 samples: 125 gives 25, while 20 would give 4
    // and is raised to 10. The entry for 1 sps is 0, meaning that the rate sets no frame length.
    const int frames[] = {0, 10, 10, 10, 20, 25, 40, 100};
    for (int code = 1; code <= 8; ++code) {
        const int rate = rates[code - 1];
        EXPECT_EQ(formats::sampleRateForCode(code), rate);
        EXPECT_EQ(formats::rateCodeForSampleRate(rate), code);
        EXPECT_EQ(formats::frameSampleCount(rate), frames[code - 1]) << rate;
    }
    // Unknown codes give 0, which is no valid rate, so callers can test for it.
    for (int code : {0, 9, 15, -1}) EXPECT_EQ(formats::sampleRateForCode(code), 0);
    EXPECT_EQ(formats::rateCodeForSampleRate(30), 0);
    // Written as numbers and not with the named constants, so that a changed constant is noticed.
    EXPECT_TRUE(formats::isWaveformPacket(0x55AF));
    EXPECT_TRUE(formats::isWaveformPacket(0x55EF));
    EXPECT_FALSE(formats::isWaveformPacket(0x55BF));
    EXPECT_FALSE(formats::isWaveformPacket(0xC000));
}

TEST(WaveformPacket, BuildersRejectFieldsOutOfRange) {
    const auto samples = ramp(10);
    // Each header has one field just outside its range, such as offset 4096 for a largest value of
    // 4095, or phase 0 where 1 and 2 are allowed.
    const ChannelBlockHeader bad[] = {
        {0, 4096, 5, 1, 1, 0}, {0, -1, 5, 1, 1, 0}, {0, 0, 16, 1, 1, 0},
        {0, 0, 5, 0, 1, 0},    {0, 0, 5, 1, 8, 0},  {0, 0, 5, 1, 1, 16},
    };
    for (const auto& h : bad) {
        // The byte already in the buffer shows that a refused build neither appends to it nor
        // clears it.
        std::vector<std::uint8_t> p{0xEE};
        EXPECT_EQ(formats::appendChannelBlockPayload(h, samples, p), CodingError::FieldOutOfRange);
        EXPECT_EQ(p, std::vector<std::uint8_t>{0xEE});
    }
    std::vector<std::uint8_t> p{0xEE};
    EXPECT_EQ(formats::appendChannelBlockPayload({0, 0, 5, 1, 1, 0}, {}, p), CodingError::BadCount);
    EXPECT_EQ(p, std::vector<std::uint8_t>{0xEE});
    // Multi-channel entries may use channels 6 to 13, so 14 is the first one refused.
    const formats::ChannelValue badChannel[] = {{14, 0, 1}};
    const formats::ChannelValue badStatus[] = {{6, 16, 1}};
    const std::vector<formats::ChannelValue> seven(7);
    EXPECT_EQ(formats::appendMultiChannelPayload(0, badChannel, p), CodingError::FieldOutOfRange);
    EXPECT_EQ(formats::appendMultiChannelPayload(0, badStatus, p), CodingError::FieldOutOfRange);
    EXPECT_EQ(formats::appendMultiChannelPayload(0, seven, p), CodingError::FieldOutOfRange);
    EXPECT_EQ(formats::appendMultiChannelPayload(0, {}, p), CodingError::FieldOutOfRange);
    // One comparison covers the four refused calls above, since none of them may touch the buffer.
    EXPECT_EQ(p, std::vector<std::uint8_t>{0xEE});
}

}  // namespace

// Random and damaged input for the sample decoder and the packet decoder. Every input lives in a
// heap buffer of exactly its size, so AddressSanitizer reports any read past it; UBSan reports
// overflowing sums and bad shifts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "formats/sample_coding.h"
#include "formats/waveform_packet.h"
#include "formats/waveform_packet_builder.h"

namespace {

using formats::CodingError;

// A plain reader of the coding, one bit at a time, as a reference for the fast decoder.
struct ReferenceResult {
    CodingError error;
    std::vector<std::int32_t> samples;
};

// The stream holds the first value in 32 bits, a 5-bit scheme, a 2-bit width selector for each
// group of ten samples and then the other values as signed fields. The count is not in the stream,
// so the caller gives it; it must be at least 1, because values[0] is written at once.
ReferenceResult referenceDecode(const std::vector<std::uint8_t>& stream, int count) {
    static constexpr int widths[24][4] = {
        {5, 7, 8, 9},     {6, 8, 9, 10},    {7, 9, 10, 11},   {8, 10, 11, 12},  {8, 10, 12, 13},
        {9, 11, 13, 14},  {9, 11, 14, 15},  {10, 12, 15, 16}, {10, 12, 15, 17}, {11, 13, 16, 18},
        {11, 14, 17, 19}, {12, 15, 18, 20}, {13, 16, 19, 21}, {14, 17, 20, 22}, {15, 18, 21, 23},
        {16, 19, 22, 24}, {17, 20, 23, 25}, {18, 21, 24, 26}, {19, 22, 25, 27}, {20, 23, 26, 28},
        {21, 24, 27, 29}, {22, 25, 28, 30}, {23, 26, 29, 31}, {32, 32, 32, 32}};
    std::size_t bit = 0;
    bool truncated = false;
    // Past the end this sets truncated and leaves bit where it is, so every later read fails too
    // and yields 0. The loops below can therefore run on and test the flag once at the end.
    auto read = [&](int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            if (bit / 8 >= stream.size()) {
                truncated = true;
                return std::uint32_t{0};
            }
            v |= std::uint32_t{(stream[bit / 8] >> (bit % 8)) & 1u} << i;
        }
        return v;
    };
    std::vector<std::uint32_t> values(static_cast<std::size_t>(count));
    values[0] = read(32);
    const std::uint32_t k = read(5);
    if (truncated) return {CodingError::Truncated, {}};
    if (k > 23) return {CodingError::BadScheme, {}};
    // A lone sample needs no selector; 10 samples make one group and 11 make two, (11 + 9) / 10.
    const int groups = count == 1 ? 0 : (count + 9) / 10;
    std::vector<int> w(static_cast<std::size_t>(groups));
    for (auto& x : w) x = widths[k][read(2)];
    for (int j = 1; j < count; ++j) {
        // Groups go by sample index with the first value counted in, so group 0 has only the nine
        // samples 1 to 9 to read.
        const int n = w[static_cast<std::size_t>(j / 10)];
        std::uint32_t v = read(n);
        // Sign extension: a 5-bit field of 31 has bit 4 set, gets its upper 27 bits filled and
        // becomes -1. A 32-bit field is left out because shifting by 32 is undefined.
        if (n < 32 && (v >> (n - 1)) & 1u) v |= ~std::uint32_t{0} << n;
        // Scheme 23 stores the values themselves, the others store differences. The sum is
        // unsigned, so random differences wrap around instead of overflowing a signed type.
        values[static_cast<std::size_t>(j)] = k == 23 ? v : values[static_cast<std::size_t>(j) - 1] + v;
    }
    if (truncated) return {CodingError::Truncated, {}};
    return {CodingError::None, std::vector<std::int32_t>(values.begin(), values.end())};
}

TEST(SampleFuzz, DecoderMatchesBitByBitReference) {
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    int decoded = 0;
    for (int iteration = 0; iteration < 6000; ++iteration) {
        const int count = std::uniform_int_distribution<int>(1, iteration % 4 == 0 ? 2500 : 40)(rng);
        // Around the size such a block takes, so that both fits and cuts occur.
        const int typical = 5 + count * std::uniform_int_distribution<int>(1, 4)(rng);
        // The size is drawn from 0 up, so empty streams and streams cut inside the first value or
        // the selectors occur as well.
        const auto size = static_cast<std::size_t>(std::uniform_int_distribution<int>(0, typical)(rng));
        std::vector<std::uint8_t> stream(size);
        for (auto& b : stream) b = static_cast<std::uint8_t>(byte(rng));
        // Mostly valid schemes, so that the values are exercised.
        if (size > 4 && iteration % 8 != 0)
            stream[4] = static_cast<std::uint8_t>((stream[4] & 0xE0) |
                                                  std::uniform_int_distribution<int>(0, 23)(rng));

        std::vector<std::int32_t> out(static_cast<std::size_t>(count), 0x5A5A5A5A);
        const auto r = formats::decodeSamples(stream, count, out);
        const auto expected = referenceDecode(stream, count);
        ASSERT_EQ(r.error, expected.error) << "iteration " << iteration;
        if (r) {
            ++decoded;
            ASSERT_EQ(out, expected.samples) << "iteration " << iteration;
        } else {
            // A first value stored before the error was found would have replaced the fill pattern
            // here.
            ASSERT_EQ(out[0], 0x5A5A5A5A);
        }
    }
    // Without this floor the test could pass by comparing nothing but error codes.
    EXPECT_GT(decoded, 1000) << "too few inputs reached the values";
}

// The entries are filled into the caller's table, so they last as long as the caller keeps it,
// whatever the returned rules hold of it.
formats::SampleCountRules randomRules(std::mt19937& rng, std::vector<formats::ChannelSampleCounts>& table) {
    static constexpr int rates[] = {0, 1, 10, 20, 50, 100, 125, 200, 500, 501, 2600};
    // Twelve entries at most and possibly none, so a packet's channel may lie beyond the table.
    table.resize(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 12)(rng)));
    for (auto& e : table) {
        e.samp = rates[std::uniform_int_distribution<int>(0, 10)(rng)];
        // At least a quarter of the entries are unused (0); the rest range from the invalid -1 to
        // 600, more than a packet may hold.
        e.dataCnt = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                        ? 0
                        : std::uniform_int_distribution<int>(-1, 600)(rng);
    }
    const auto side = rng() % 2 ? formats::LinkSide::Server : formats::LinkSide::Client;
    return {side, table};
}

// The result is valid only for the builders: the random rules may still refuse its channel, rate
// or count.
std::vector<std::uint8_t> validPacket(std::mt19937& rng, std::uint16_t code) {
    std::vector<std::uint8_t> p;
    if (code == formats::kLowRatePacket) {
        formats::appendLowRatePayload(static_cast<std::uint32_t>(rng()), {1, -2, 3}, p);
    } else if (code == formats::kMultiChannelPacket) {
        // One to six entries on channels 6 to 13, the range that the builder accepts.
        std::vector<formats::ChannelValue> v(static_cast<std::size_t>(1 + rng() % 6));
        for (auto& x : v)
            x = {static_cast<int>(6 + rng() % 8), static_cast<int>(rng() % 16),
                 static_cast<std::int32_t>(rng())};
        formats::appendMultiChannelPayload(static_cast<std::uint32_t>(rng()), v, p);
    } else {
        const int rateCode = static_cast<int>(1 + rng() % 8);
        const int rate = formats::sampleRateForCode(rateCode);
        // A second holds one sample for each unit of the rate, a frame a fifth of it. At 1 sps the
        // division gives 0, which is raised to 1 because the builder refuses an empty block.
        std::vector<std::int32_t> s(
            static_cast<std::size_t>(code == formats::kSecondPacket ? rate : std::max(1, rate / 5)));
        // The shift is at most 30, so the value fits an int. Steps from 1 up to 2^30 make the
        // builder use narrow and wide fields.
        const int magnitude = 1 << (rng() % 31);
        // The sum is formed in 64 bits and clamped, since a step of 2^30 could carry a sample past
        // the 32-bit range.
        for (std::size_t j = 1; j < s.size(); ++j)
            s[j] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{s[j - 1]} + std::uniform_int_distribution<int>(-magnitude, magnitude)(rng),
                INT32_MIN, INT32_MAX));
        formats::ChannelBlockHeader h{
            static_cast<std::uint32_t>(rng()), static_cast<int>(rng() % rate),  rateCode,
            static_cast<int>(1 + rng() % 2),   static_cast<int>(1 + rng() % 7), static_cast<int>(rng() % 16)};
        // EXPECT, not ASSERT: a fatal assertion needs a function returning void.
        EXPECT_EQ(formats::appendChannelBlockPayload(h, s, p), CodingError::None);
    }
    return p;
}

TEST(SampleFuzz, PacketDecoderNeverReadsPastThePayload) {
    std::mt19937 rng(77);
    const std::uint16_t codes[] = {formats::kLowRatePacket, formats::kSecondPacket,
                                   formats::kMultiChannelPacket, formats::kFramePacket, 0xC000};
    int accepted = 0;
    for (int iteration = 0; iteration < 40000; ++iteration) {
        const std::uint16_t code = codes[iteration % 5];
        std::vector<std::uint8_t> payload;
        // The code changes on each round and the kind of damage on every fifth, so 15 rounds pair
        // each code with each kind.
        switch (iteration / 5 % 3) {
            case 0: {  // random bytes
                payload.resize(rng() % 2100);
                for (auto& b : payload) b = static_cast<std::uint8_t>(rng());
                break;
            }
            case 1: {  // a valid packet with flipped bits
                payload = validPacket(rng, code == 0xC000 ? formats::kFramePacket : code);
                // Runs one to four times. The test for an empty payload guards the modulo below
                // against zero.
                for (int flips = static_cast<int>(rng() % 4); flips >= 0 && !payload.empty(); --flips)
                    payload[rng() % payload.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            }
            default: {  // a valid packet cut short (or padded)
                payload = validPacket(rng, code == 0xC000 ? formats::kFramePacket : code);
                // The new length is 0 to 7 bytes above the old one; added bytes are zero.
                payload.resize(rng() % (payload.size() + 8));
                break;
            }
        }
        std::vector<formats::ChannelSampleCounts> table;
        const auto rules = randomRules(rng, table);
        // After shrinking, payload keeps its larger allocation, where a short overrun could go
        // unnoticed. The copy is allocated for the current size.
        const std::vector<std::uint8_t> exact(payload);
        std::vector<std::int32_t> out(formats::kMaxPacketSamples, 0x5A5A5A5A);
        const auto r = formats::decodeWaveformPacket(code, exact, rules, out);
        if (r) {
            ++accepted;
            ASSERT_GE(r.info.channelCount, 1);
            ASSERT_LE(r.info.channelCount, formats::kMaxBlockChannels);
            ASSERT_EQ(r.sampleCount, static_cast<std::size_t>(r.info.channelCount) *
                                         static_cast<std::size_t>(r.info.blockLength));
            ASSERT_LE(r.sampleCount, out.size());
            // Checked before the offset, which has to lie within one second of samples, 0 to rate
            // - 1.
            ASSERT_GE(r.info.rate, 1);
            ASSERT_LT(r.info.offset, r.info.rate);
            ASSERT_TRUE(r.detail.empty());
        } else {
            ASSERT_FALSE(r.detail.empty());
            ASSERT_EQ(out[0], 0x5A5A5A5A) << "wrote on failure";
        }
    }
    EXPECT_GT(accepted, 1000) << "too few inputs reached the decoders";
}

}  // namespace

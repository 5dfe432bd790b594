/*
 * Appends three kinds of packet payload to the end of a caller's byte vector, low byte first. The
 * two builders that return CodingError check their ranges before the first byte goes out, so a
 * refusal leaves the vector as it was. Packed fields are gathered in one integer and cut into
 * bytes; sample coding is left to encodeSamples.
 */
#include "formats/waveform_packet_builder.h"

namespace formats {
namespace {

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Rejecting negatives here keeps the later unsigned casts from spilling sign bits into
// neighbouring fields. For 12 bits, 4095 passes and 4096 does not.
bool fits(int value, int bits) {
    return value >= 0 && value < (1 << bits);
}

}  // namespace

CodingError appendChannelBlockPayload(const ChannelBlockHeader& header, std::span<const std::int32_t> samples,
                                      std::vector<std::uint8_t>& payload, const EncodeChoice& choice) {
    if (!fits(header.offset, 12) || !fits(header.rateCode, 4) || (header.phase != 1 && header.phase != 2) ||
        !fits(header.channel, 3) || !fits(header.status, 4))
        return CodingError::FieldOutOfRange;
    const std::size_t start = payload.size();
    appendU32(payload, header.time);
    // The fields fill 24 bits. Offset 100, rate code 3, phase 2, channel 5 and status 0 give
    // 0x0B3064, sent as 64 30 0B.
    const std::uint32_t f =
        static_cast<std::uint32_t>(header.offset) | static_cast<std::uint32_t>(header.rateCode) << 12 |
        static_cast<std::uint32_t>(header.phase == 2 ? 1 : 0) << 16 |
        static_cast<std::uint32_t>(header.channel) << 17 | static_cast<std::uint32_t>(header.status) << 20;
    for (int shift = 0; shift < 24; shift += 8) payload.push_back(static_cast<std::uint8_t>(f >> shift));
    const CodingError e = encodeSamples(samples, payload, choice);
    // Drops the header too, along with whatever the encoder had appended.
    if (e != CodingError::None) payload.resize(start);
    return e;
}

CodingError appendMultiChannelPayload(std::uint32_t time, std::span<const ChannelValue> values,
                                      std::vector<std::uint8_t>& payload) {
    const std::size_t n = values.size();
    if (n < 1 || n > 6) return CodingError::FieldOutOfRange;
    // Channels 6..13 are stored as 0..7. Every value is checked before anything is appended, as
    // nothing is rolled back below.
    for (const ChannelValue& v : values)
        if (!fits(v.channel - 6, 3) || !fits(v.status, 4)) return CodingError::FieldOutOfRange;
    appendU32(payload, time);
    // n, the channel fields and the status codes, LSB first from bit 0 of byte 4.
    std::uint64_t bits = n;
    unsigned used = 4;
    for (const ChannelValue& v : values) {
        bits |= static_cast<std::uint64_t>(v.channel - 6) << used;
        used += 3;
    }
    for (const ChannelValue& v : values) {
        bits |= static_cast<std::uint64_t>(v.status) << used;
        used += 4;
    }
    // Rounds up to whole bytes, with zeros in the unused high bits: one channel uses 4 + 7 = 11
    // bits, so 2 bytes; six use 46, so 6 bytes.
    for (unsigned b = 0; b < used; b += 8) payload.push_back(static_cast<std::uint8_t>(bits >> b));
    for (const ChannelValue& v : values) appendU32(payload, static_cast<std::uint32_t>(v.value));
    return CodingError::None;
}

void appendLowRatePayload(std::uint32_t time, const std::array<std::int32_t, 3>& samples,
                          std::vector<std::uint8_t>& payload, std::int32_t spare) {
    appendU32(payload, time);
    for (std::int32_t s : samples) appendU32(payload, static_cast<std::uint32_t>(s));
    appendU32(payload, static_cast<std::uint32_t>(spare));
}

}  // namespace formats

/*
 * Turns the payload of one waveform packet into a block description and samples.
 * decodeWaveformPacket picks a decoder by frame code; the single-channel path runs
 * readChannelHeader, then settles the sample count, then calls decodeChannelSamples, and each step
 * relies on the checks before it. decodeChannelBlock reuses the first and last steps with a count
 * given by its caller. One PacketDecodeResult is passed along and filled in place, and every
 * failure is recorded through failure(), which leaves the header fields already read in it.
 */
#include "formats/waveform_packet.h"

#include <algorithm>

#include "formats/status_code.h"
#include "platform/bytes/le_reader.h"
#include "platform/text/hex_code.h"

namespace formats {
namespace {

// Indexed by rate code. Slot 0 is a filler, so that codes 1 to 8 index directly.
constexpr std::array<int, 9> kRates{0, 1, 10, 20, 50, 100, 125, 200, 500};

// The little-endian word at `at`; 0 when it is not all there (callers check the length first).
std::uint32_t readU32(std::span<const std::uint8_t> p, std::size_t at) {
    // subspan with an offset past the end is undefined behaviour, so such an offset reads from an
    // empty span instead.
    bytes::LeReader r(at <= p.size() ? p.subspan(at) : std::span<const std::uint8_t>{});
    return r.u32();
}

// n bits (n <= 8) starting at bit `bit` of `p`, LSB first. The caller checks the bytes exist.
unsigned bitsAt(std::span<const std::uint8_t> p, std::size_t bit, unsigned n) {
    unsigned v = 0;
    // Goes bit by bit because a field may straddle two bytes: for bit 39 and n = 3, bit 7 of byte
    // 4 gives value bit 0, and bits 0 and 1 of byte 5 give value bits 1 and 2.
    for (unsigned i = 0; i < n; ++i, ++bit) v |= ((p[bit / 8] >> (bit % 8)) & 1u) << i;
    return v;
}

using text::hexCode;

// Marks r as failed with a detail line; returns r so that a caller can return a copy of it.
PacketDecodeResult& failure(PacketDecodeResult& r, PacketError error, std::uint16_t code,
                            const std::string& what) {
    r.error = error;
    r.detail = hexCode(code) + " packet: " + std::string(describe(error));
    if (!what.empty()) r.detail += " (" + what + ")";
    // Only the count is reset; r.info stays, so the caller can still read the header of a dropped
    // block.
    r.sampleCount = 0;
    return r;
}

// Meant for failures only: None would also land in the default branch and come out as
// StreamTruncated. The codes that belong to the encoder and packet builder share that branch.
PacketError fromCodingError(CodingError e) {
    switch (e) {
        case CodingError::BadCount:
            return PacketError::BadCount;
        case CodingError::BadScheme:
            return PacketError::BadScheme;
        case CodingError::Truncated:
            return PacketError::StreamTruncated;
        case CodingError::DestinationTooSmall:
            return PacketError::DestinationTooSmall;
        default:
            return PacketError::StreamTruncated;
    }
}

// Reads and checks the 7-byte header of a 0x55DF/0x55FF payload into r.info (status not mapped).
// Returns false with r set to the failure.
bool readChannelHeader(std::uint16_t code, std::span<const std::uint8_t> payload, PacketDecodeResult& r) {
    if (payload.size() < kChannelBlockHeaderBytes) {
        failure(r, PacketError::PayloadTooShort, code, std::to_string(payload.size()) + " bytes");
        return false;
    }
    bytes::LeReader fieldReader(payload.subspan(4, 3));
    // The two reads advance the same reader, so they are separate statements: the operands of |
    // have no fixed evaluation order. Bytes 0A 50 32 give f = 0x32500A: offset 10, rate code 5
    // (100 per second), phase 1, channel 1, status 3.
    const std::uint32_t low = fieldReader.u16();
    const std::uint32_t f = low | std::uint32_t{fieldReader.u8()} << 16;
    const int offset = static_cast<int>(f & 0xFFF);
    const int rateCode = static_cast<int>((f >> 12) & 0xF);
    const int channel = static_cast<int>((f >> 17) & 0x7);
    DecodedBlockInfo& info = r.info;
    info.time = static_cast<std::int32_t>(readU32(payload, 0));
    info.offset = offset;
    info.rate = sampleRateForCode(rateCode);
    info.phase = (f >> 16) & 1 ? 2 : 1;
    info.channelCount = 1;
    info.channelNumbers[0] = channel;
    info.statusCodes[0] = static_cast<std::int32_t>((f >> 20) & 0xF);
    // Tested before the offset, since with a rate of 0 every offset would be reported as
    // OffsetBeyondRate and hide the real cause.
    if (info.rate == 0) {
        failure(r, PacketError::BadRateCode, code, "rate code " + std::to_string(rateCode));
        return false;
    }
    if (offset >= info.rate) {
        failure(r, PacketError::OffsetBeyondRate, code,
                "offset " + std::to_string(offset) + ", rate " + std::to_string(info.rate));
        return false;
    }
    if (channel == 0) {
        failure(r, PacketError::ChannelZero, code, {});
        return false;
    }
    return true;
}

// Decodes the compressed block behind a checked header.
bool decodeChannelSamples(std::uint16_t code, std::span<const std::uint8_t> payload, int count,
                          std::span<std::int32_t> samples, PacketDecodeResult& r) {
    // The packet limit of 500 is tighter than the 2500 samples the coding itself allows, so it has
    // to be enforced here.
    if (count < 1 || count > kMaxPacketSamples) {
        failure(r, PacketError::BadCount, code, "count " + std::to_string(count));
        return false;
    }
    // The subspan needs at least 7 payload bytes, which readChannelHeader has established.
    // One-sample blocks use the default, without a selector.
    const SampleDecodeResult d = decodeSamples(payload.subspan(kChannelBlockHeaderBytes), count, samples);
    if (!d) {
        // The byte count in the detail is that of the whole payload, including the 7 header bytes.
        failure(r, fromCodingError(d.error), code,
                std::to_string(count) + " samples in " + std::to_string(payload.size()) + " bytes");
        return false;
    }
    r.info.blockLength = count;
    r.sampleCount = static_cast<std::size_t>(count);
    return true;
}

// Finds N for the block, which the packet does not carry, and decodes with it. The channel's table
// entry must be in use even where the count is then taken from the rate.
PacketDecodeResult decodeSingleChannel(std::uint16_t code, std::span<const std::uint8_t> payload,
                                       const SampleCountRules& rules, std::span<std::int32_t> samples) {
    PacketDecodeResult r;
    if (!readChannelHeader(code, payload, r)) return r;
    const int channel = r.info.channelNumbers[0];
    // Cannot wrap below zero, because readChannelHeader has already rejected channel 0.
    const auto index = static_cast<std::size_t>(channel - 1);
    if (index >= rules.channels.size() || rules.channels[index].dataCnt <= 0)
        return failure(r, PacketError::ChannelUnused, code, "channel " + std::to_string(channel));
    const ChannelSampleCounts& entry = rules.channels[index];

    int count = 0;
    if (code == kSecondPacket) {
        // One whole second: any other count would misalign every value behind the selectors.
        count = entry.samp;
        if (count != r.info.rate)
            return failure(r, PacketError::CountMismatch, code,
                           "channel " + std::to_string(channel) + " expects " + std::to_string(count) +
                               " samples, block rate " + std::to_string(r.info.rate));
    } else if (rules.side == LinkSide::Server && r.info.rate > 1) {
        // At 50 samples per second this gives 10, whatever dataCnt says; at 1 per second the
        // function would give 0, hence the rate test above.
        count = frameSampleCount(r.info.rate);
    } else {
        count = entry.dataCnt;
    }
    if (!decodeChannelSamples(code, payload, count, samples, r)) return r;
    // Passing the code as its own fallback keeps unlisted codes: 2 becomes 6, while 5 stays 5.
    r.info.statusCodes[0] = statusWord(r.info.statusCodes[0], r.info.statusCodes[0]);
    return r;
}

// Checks run from the fixed part outwards: five bytes before n is read, n before it sizes
// anything, then the full length and the destination. The loop below therefore needs no checks of
// its own.
PacketDecodeResult decodeMultiChannel(std::span<const std::uint8_t> payload, LinkSide side,
                                      std::span<std::int32_t> samples) {
    constexpr std::uint16_t code = kMultiChannelPacket;
    PacketDecodeResult r;
    if (payload.size() < 5)
        return failure(r, PacketError::PayloadTooShort, code, std::to_string(payload.size()) + " bytes");
    r.info.time = static_cast<std::int32_t>(readU32(payload, 0));
    const unsigned n = payload[4] & 0xF;
    if (n < 1 || n > kMaxBlockChannels)
        return failure(r, PacketError::BadChannelCount, code, "n = " + std::to_string(n));
    // Adding 7 before dividing rounds the bit fields up to whole bytes. For n = 2 the 18 bits take
    // 3 bytes, so values start at byte 7 and the payload needs 15 bytes; for n = 6 they start at
    // byte 10 and it needs 34.
    const std::size_t valuesAt = 4 + (7 * n + 4 + 7) / 8;
    if (payload.size() < valuesAt + 4 * n)
        return failure(r, PacketError::PayloadTooShort, code,
                       std::to_string(payload.size()) + " bytes for " + std::to_string(n) + " channels");
    if (samples.size() < n) return failure(r, PacketError::DestinationTooSmall, code, {});

    DecodedBlockInfo& info = r.info;
    info.offset = 0;
    info.rate = 1;
    info.phase = 1;
    info.blockLength = 1;
    info.channelCount = static_cast<std::int32_t>(n);
    constexpr std::size_t fieldsAt = 4 * 8 + 4;  // bit position after n
    for (unsigned i = 0; i < n; ++i) {
        info.channelNumbers[i] = static_cast<std::int32_t>(bitsAt(payload, fieldsAt + 3 * i, 3) + 6);
        // The status codes follow all the channel fields, hence 3 * n: with n = 2 they start at
        // bits 42 and 46.
        const auto status = static_cast<std::int32_t>(bitsAt(payload, fieldsAt + 3 * n + 4 * i, 4));
        info.statusCodes[i] = side == LinkSide::Client ? 0 : statusWord(status, status);
        samples[i] = static_cast<std::int32_t>(readU32(payload, valuesAt + 4 * i));
    }
    r.sampleCount = n;
    return r;
}

// Reads a fixed layout with no count or status in it, so statusCodes keep their initial zeros. The
// samples sit at bytes 4, 8 and 12.
PacketDecodeResult decodeLowRate(std::span<const std::uint8_t> payload, std::span<std::int32_t> samples) {
    constexpr std::uint16_t code = kLowRatePacket;
    PacketDecodeResult r;
    if (payload.size() < kLowRatePayloadBytes)
        return failure(r, PacketError::PayloadTooShort, code, std::to_string(payload.size()) + " bytes");
    if (samples.size() < 3) return failure(r, PacketError::DestinationTooSmall, code, {});
    DecodedBlockInfo& info = r.info;
    info.time = static_cast<std::int32_t>(readU32(payload, 0));
    info.offset = 0;
    info.rate = 1;
    info.phase = 1;
    info.blockLength = 1;
    info.channelCount = 3;
    for (std::size_t i = 0; i < 3; ++i) {
        info.channelNumbers[i] = static_cast<std::int32_t>(13 + i);
        // The fourth value of the payload is a spare the monitor does not use.
        samples[i] = static_cast<std::int32_t>(readU32(payload, 4 + 4 * i));
    }
    r.sampleCount = 3;
    return r;
}

}  // namespace

// Lists the same codes as the switch in decodeWaveformPacket; a new packet type must be added to
// both.
bool isWaveformPacket(std::uint16_t code) {
    return code == kLowRatePacket || code == kSecondPacket || code == kMultiChannelPacket ||
           code == kFramePacket;
}

int sampleRateForCode(int rateCode) {
    // Guards the table index. The 0 returned here is what readChannelHeader takes as a bad rate
    // code.
    if (rateCode < 1 || rateCode > 8) return 0;
    return kRates[static_cast<std::size_t>(rateCode)];
}

int rateCodeForSampleRate(int samplesPerSecond) {
    for (int code = 1; code <= 8; ++code)
        if (kRates[static_cast<std::size_t>(code)] == samplesPerSecond) return code;
    return 0;
}

int frameSampleCount(int samplesPerSecond) {
    if (samplesPerSecond <= 1) return 0;
    // Integer division, then the floor: 125 gives 25, while 20 gives 4 and is raised to 10.
    return std::max(samplesPerSecond / 5, 10);
}

std::string_view describe(PacketError error) {
    switch (error) {
        case PacketError::None:
            return "no error";
        case PacketError::NotWaveform:
            return "not a waveform packet";
        case PacketError::PayloadTooShort:
            return "payload too short";
        case PacketError::BadRateCode:
            return "rate code outside 1..8";
        case PacketError::OffsetBeyondRate:
            return "offset at or beyond the rate";
        case PacketError::ChannelZero:
            return "channel number 0";
        case PacketError::ChannelUnused:
            return "channel not in use";
        case PacketError::CountMismatch:
            return "sample count does not match the block";
        case PacketError::BadCount:
            return "sample count out of range";
        case PacketError::BadChannelCount:
            return "channel count outside 1..6";
        case PacketError::BadScheme:
            return "compression scheme above 23";
        case PacketError::StreamTruncated:
            return "compressed block runs past the payload";
        case PacketError::DestinationTooSmall:
            return "sample buffer too small";
    }
    // Reached only by a value that matches no enumerator; the switch has no default, so compilers
    // can warn when a new one is left out.
    return "unknown error";
}

PacketDecodeResult decodeWaveformPacket(std::uint16_t code, std::span<const std::uint8_t> payload,
                                        const SampleCountRules& rules, std::span<std::int32_t> samples) {
    switch (code) {
        case kSecondPacket:
        case kFramePacket:
            return decodeSingleChannel(code, payload, rules, samples);
        case kMultiChannelPacket:
            return decodeMultiChannel(payload, rules.side, samples);
        case kLowRatePacket:
            return decodeLowRate(payload, samples);
        default: {
            PacketDecodeResult r;
            return failure(r, PacketError::NotWaveform, code, {});
        }
    }
}

PacketDecodeResult decodeChannelBlock(std::span<const std::uint8_t> payload, int count,
                                      std::span<std::int32_t> samples) {
    PacketDecodeResult r;
    // The frame code only labels the failure detail, so a one-second payload decoded here is also
    // reported under it.
    if (!readChannelHeader(kFramePacket, payload, r)) return r;
    // The returned flag is not needed, because r already holds either the samples' count or the
    // failure.
    decodeChannelSamples(kFramePacket, payload, count, samples, r);
    return r;
}

}  // namespace formats

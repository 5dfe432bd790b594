// Waveform data packets of the instrument link: decoding a packet's payload (the bytes between
// the frame's length field and its CRC) into a block description and samples.
//
//   0x55AF  low-rate channels: u32 time, then int32 samples of channels 13, 14, 15 and one
//           spare int32 (20 bytes); one sample per channel at 1 sample per second.
//   0x55DF  one channel, one whole second: 7-byte block header, then a compressed block
//           (sample_coding.h) of N samples; N is not in the packet and must equal the rate.
//   0x55FF  one channel, one frame: the same layout; N comes from the link's channel formats or,
//           on the server side, from the rate (frameSampleCount).
//   0x55EF  up to six channels, one value each: u32 time; from byte 4, LSB first, n (4 bits,
//           1..6), n 3-bit channel fields (channel = field + 6), n 4-bit status codes; then at
//           byte 4 + ceil((7n + 4) / 8) n little-endian int32 values.
//
// Block header at payload bytes 0..6 of 0x55DF/0x55FF: u32 time (seconds since 1970 UTC), then
// bytes 4..6 as a 24-bit little-endian field: bits 0-11 offset of the first sample within the
// second, 12-15 rate code, 16 phase flag (0 linear = 1, 1 minimum = 2), 17-19 channel number,
// 20-23 status code.
//
// Every length is checked against the payload given; nothing is read past it. Pure functions,
// safe on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/sample_coding.h"

namespace formats {

inline constexpr std::uint16_t kLowRatePacket = 0x55AF;
inline constexpr std::uint16_t kSecondPacket = 0x55DF;
inline constexpr std::uint16_t kMultiChannelPacket = 0x55EF;
inline constexpr std::uint16_t kFramePacket = 0x55FF;

inline constexpr std::size_t kChannelBlockHeaderBytes = 7;
inline constexpr std::size_t kLowRatePayloadBytes = 20;
inline constexpr int kMaxBlockChannels = 6;
// Most samples of one decoded packet: the link's receive area holds 500 values.
inline constexpr int kMaxPacketSamples = 500;

// True for the four waveform packet codes.
bool isWaveformPacket(std::uint16_t code);

// Samples per second of a rate code: 1..8 stand for 1, 10, 20, 50, 100, 125, 200, 500; any
// other code gives 0.
int sampleRateForCode(int rateCode);
// The rate code of a sample rate, or 0 when the rate has none.
int rateCodeForSampleRate(int samplesPerSecond);

// Samples in a 0x55FF block as the server side counts them: the rate divided by 5, at least 10,
// for rates above 1 (10, 10, 10, 10, 20, 25, 40, 100 for the eight rates); 0 for a rate of 1 or
// less, where the channel format's frame length stays in force.
int frameSampleCount(int samplesPerSecond);

// The last data packet as the link describes it.
struct DecodedBlockInfo {
    std::int32_t time = 0;          // the second of the block's first sample, seconds since 1970 UTC
    std::int32_t offset = 0;        // index of the first sample within that second
    std::int32_t rate = 0;          // samples per second
    std::int32_t phase = 0;         // 1 linear phase, 2 minimum phase
    std::int32_t blockLength = 0;   // samples per channel in this packet
    std::int32_t channelCount = 0;  // 1 to 6
    std::array<std::int32_t, kMaxBlockChannels> channelNumbers{};
    std::array<std::int32_t, kMaxBlockChannels> statusCodes{};
};

// Which side of the link reads the packet: the server transport (the instrument connected to
// us) or the client transport (we logged in to the instrument).
enum class LinkSide { Server, Client };

// The sample-count fields of one channel format entry.
struct ChannelSampleCounts {
    std::int32_t samp = 0;     // samples per second
    std::int32_t dataCnt = 0;  // samples per data block (frame length); 0 marks the entry unused
};

// How the link chooses N for a single-channel block.
//   0x55DF: the entry's samp, which must equal the block's rate (one whole second);
//   0x55FF: client: the entry's dataCnt; server: frameSampleCount(rate) when the rate is above 1,
//           else the entry's dataCnt.
// The entry is channels[channel - 1]; a channel beyond the table, or an entry with dataCnt 0,
// drops the block on both sides. On the client side the status codes of 0x55EF are reported
// as 0; the server keeps them.
struct SampleCountRules {
    LinkSide side = LinkSide::Client;
    std::span<const ChannelSampleCounts> channels;  // entry i describes channel number i + 1
};

enum class PacketError {
    None = 0,
    NotWaveform,       // not one of the four waveform codes
    PayloadTooShort,   // shorter than the packet's fixed part
    BadRateCode,       // rate code outside 1..8
    OffsetBeyondRate,  // first-sample offset at or beyond the rate
    ChannelZero,       // channel number 0
    ChannelUnused,     // no channel format entry in use for the channel
    CountMismatch,     // 0x55DF whose sample count differs from its rate
    BadCount,          // sample count below 1 or above kMaxPacketSamples
    BadChannelCount,   // 0x55EF with n outside 1..6
    BadScheme,         // compressed block with scheme above 23
    StreamTruncated,   // compressed block runs past the payload
    DestinationTooSmall,
};

struct PacketDecodeResult {
    PacketError error = PacketError::None;
    // Human-readable detail for the day log; empty on success.
    std::string detail;
    // On success the whole block description. On failure the header fields read before the
    // failure (a server may still want the rate of a dropped block); the rest stays zero.
    DecodedBlockInfo info;
    // Samples written: channelCount x blockLength, channel after channel.
    std::size_t sampleCount = 0;
    explicit operator bool() const noexcept { return error == PacketError::None; }
};

// Decodes a waveform packet for the link: `code` is the frame code, `payload` its payload,
// `rules` the side and the channel formats that fix N, `samples` the destination (at least
// kMaxPacketSamples values covers every packet that can succeed). Status codes come out mapped
// (statusWord, other codes unchanged). Nothing is written to `samples` unless the packet decodes.
PacketDecodeResult decodeWaveformPacket(std::uint16_t code, std::span<const std::uint8_t> payload,
                                        const SampleCountRules& rules, std::span<std::int32_t> samples);

// Decodes a 0x55DF/0x55FF payload with an explicit sample count (1..kMaxPacketSamples), without
// the link's count rules; status code as sent (not mapped). Rejects a rate code outside 1..8,
// an offset at or beyond the rate, channel 0, and a block that is invalid or runs past `payload`.
PacketDecodeResult decodeChannelBlock(std::span<const std::uint8_t> payload, int count,
                                      std::span<std::int32_t> samples);

std::string_view describe(PacketError error);

}  // namespace formats

// One packet of a continuous-record file: compressed samples of every channel for S whole
// seconds. Offsets count from the packet's length field:
//
//   @0   i32 L, the bytes that follow (1..kMaxCtnPacketLength)
//   @4   i32 time of the first second (UTC seconds)
//   @8   bit stream, least significant bit of each byte first: 4 bits S (seconds), 4 bits sample
//        code, then 20 bits for each channel 1..n-1: the byte position of its data minus 14
//   @14  channel 0's compressed block; channel i's at 14 + its 20-bit value. Each block codes
//        rate x S samples (formats/sample_coding.h), with a selector even for a single sample.
//
// Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ftptool {

inline constexpr std::int32_t kMaxCtnPacketLength = 30200;
inline constexpr std::size_t kCtnPacketHeadBytes = 14;

struct CtnPacket {
    std::int32_t time = 0;
    int seconds = 0;     // S
    int sampleCode = 0;  // 0..15
};

struct CtnPacketResult {
    bool ok = false;
    CtnPacket packet;
    std::string problem;  // why the packet was refused
    explicit operator bool() const { return ok; }
};

// The sample buffer a converter gives the decoder, in bytes: (rate + 1) x channels x 20 + 10.
// A packet with more samples than that is refused, as the recorder's own tools refuse it.
std::size_t ctnSampleBufferBytes(int samplesPerSecond, int channelCount);

// Decodes `packet` (from its length field; exactly L + 4 bytes) of a file with
// `samplesPerSecond` (1..500) and `channelCount` (1..3) into `samples`: channel c's rate x S
// samples from c x rate x S on. Refused, reading nothing outside `packet` and leaving `samples`
// in an unspecified state: rate or channel count out of range, a packet shorter than its head,
// S = 0, more than 2500 samples per channel, more samples than `samplesBytes` (the buffer's
// size in bytes, as the converter sizes it) holds or `samples` has room for, a channel whose
// data starts or ends outside the packet, or a block that does not decode.
CtnPacketResult DecodeCtnPacket(std::span<const std::uint8_t> packet, int samplesPerSecond, int channelCount,
                                std::span<std::int32_t> samples, std::size_t samplesBytes);

}  // namespace ftptool

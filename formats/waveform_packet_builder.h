// Builders of waveform packet payloads (the layouts are in waveform_packet.h): used by the
// instrument simulator and the tests. The frame around a payload (sync, code, length, CRC) is
// the frame layer's job. Pure functions, safe on any thread.
//
// The builders check only that each field fits its bits, not that it is valid for a receiver:
// a rate code of 0 or channel 0 can be built on purpose to exercise the receiving side.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/sample_coding.h"

namespace formats {

// Header of a 0x55DF/0x55FF block.
struct ChannelBlockHeader {
    std::uint32_t time = 0;  // seconds since 1970 UTC
    int offset = 0;          // first sample within the second, 0..4095
    int rateCode = 0;        // 0..15; 1..8 are the valid rates (rateCodeForSampleRate)
    int phase = 1;           // 1 linear, 2 minimum
    int channel = 0;         // 0..7
    int status = 0;          // 0..15, as sent (not mapped)
};

// One channel of a 0x55EF packet.
struct ChannelValue {
    int channel = 6;  // 6..13
    int status = 0;   // 0..15
    std::int32_t value = 0;
};

// Appends the payload of a 0x55DF/0x55FF block: the 7-byte header, then `samples` coded as
// `choice` says. The receiver must know N (the sample count): it is not in the payload.
// On failure (FieldOutOfRange or an encoder error) `payload` is left as it was.
CodingError appendChannelBlockPayload(const ChannelBlockHeader& header, std::span<const std::int32_t> samples,
                                      std::vector<std::uint8_t>& payload, const EncodeChoice& choice = {});

// Appends the payload of a 0x55EF packet with 1..6 channel values (else FieldOutOfRange).
CodingError appendMultiChannelPayload(std::uint32_t time, std::span<const ChannelValue> values,
                                      std::vector<std::uint8_t>& payload);

// Appends the 20-byte payload of a 0x55AF packet: time, the samples of channels 13, 14, 15 and
// the spare value.
void appendLowRatePayload(std::uint32_t time, const std::array<std::int32_t, 3>& samples,
                          std::vector<std::uint8_t>& payload, std::int32_t spare = 0);

}  // namespace formats

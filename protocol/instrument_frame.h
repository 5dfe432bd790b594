// The instrument's binary frame, both directions:
//
//   offset 0      4 bytes  sync BF 13 97 74
//   offset 4      u16      code
//   offset 6      u16      length L = payload bytes + 2 (the CRC counts; code and L do not)
//   offset 8      L - 2    payload, little-endian fields
//   offset L + 6  u16      FrameCrc16 over the L + 2 bytes from offset 4
//
// A frame is L + 8 bytes long. Received frames are held without their sync bytes (4 + L bytes)
// in a 2000-byte packet buffer, so a received L must be 2 to 1996: L = 1 cannot even hold the
// CRC and is rejected like any other value outside that range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bytes/le_writer.h"

namespace monitor {

inline constexpr std::array<std::uint8_t, 4> kFrameSync = {0xBF, 0x13, 0x97, 0x74};
inline constexpr std::size_t kFrameSyncSize = 4;
inline constexpr std::size_t kFrameHeaderSize = 8;  // sync, code, L
inline constexpr std::size_t kFrameCrcSize = 2;
inline constexpr std::size_t kPacketBufferSize = 2000;  // a received frame from code to CRC
inline constexpr std::uint16_t kMinFrameLength = 2;
inline constexpr std::uint16_t kMaxFrameLength = kPacketBufferSize - 4;  // 1996
// The largest payload a built frame can carry (L is a u16).
inline constexpr std::size_t kMaxBuiltPayload = 0xFFFF - kFrameCrcSize;

// A received frame as the scanner hands it on. The spans point into the scanner's buffer and
// stay valid only until the next call of a non-const member of the scanner.
struct FrameView {
    std::uint16_t code = 0;
    std::uint16_t length = 0;               // L
    std::span<const std::uint8_t> payload;  // L - 2 bytes
    std::span<const std::uint8_t> bytes;    // code to CRC, 4 + L bytes (what the packet buffer holds)
};

// Builds one outgoing frame: the code, then payload fields appended little-endian through
// payload(), then bytes() gives the finished L + 8 bytes with their CRC. A plain value; not
// thread-safe.
//
//   InstrumentFrame f(0xB003);
//   f.payload().u16(4);
//   auto wire = f.bytes();  // BF 13 97 74 03 B0 04 00 04 00 83 74
class InstrumentFrame {
  public:
    explicit InstrumentFrame(std::uint16_t code) : code_(code) {}

    std::uint16_t code() const { return code_; }
    bytes::LeWriter& payload() { return payload_; }
    const bytes::LeWriter& payload() const { return payload_; }

    // False when the payload is too long for the u16 length field.
    bool fits() const { return payload_.size() <= kMaxBuiltPayload; }
    // The whole frame (L + 8 bytes); empty when the payload does not fit.
    std::vector<std::uint8_t> bytes() const;

    // One-call form for a payload laid out elsewhere.
    static std::vector<std::uint8_t> build(std::uint16_t code, std::span<const std::uint8_t> payload);

  private:
    std::uint16_t code_;
    bytes::LeWriter payload_;
};

}  // namespace monitor

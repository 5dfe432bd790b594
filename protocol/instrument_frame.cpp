/*
 * Assembles an outgoing frame in a single writer, so that the CRC is computed over the bytes
 * already laid out and then appended last.
 */
#include "protocol/instrument_frame.h"

#include "protocol/frame_crc16.h"

namespace monitor {

std::vector<std::uint8_t> InstrumentFrame::bytes() const {
    return build(code_, payload_.data());
}

std::vector<std::uint8_t> InstrumentFrame::build(std::uint16_t code, std::span<const std::uint8_t> payload) {
    if (payload.size() > kMaxBuiltPayload) {
        return {};
    }
    // The size check above keeps this cast exact: the largest payload, 65533 bytes, gives 65535.
    const auto length = static_cast<std::uint16_t>(payload.size() + kFrameCrcSize);
    bytes::LeWriter out;
    out.bytes(kFrameSync).u16(code).u16(length).bytes(payload);
    // The checksum covers code, length and payload.
    const std::span<const std::uint8_t> covered = out.data().subspan(kFrameSyncSize);
    const std::uint16_t crc = FrameCrc16(covered.data(), covered.size());
    out.u16(crc);
    return out.take();
}

}  // namespace monitor

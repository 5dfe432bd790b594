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
    const auto length = static_cast<std::uint16_t>(payload.size() + kFrameCrcSize);
    std::vector<std::uint8_t> out;
    out.reserve(kFrameHeaderSize + payload.size() + kFrameCrcSize);
    out.insert(out.end(), kFrameSync.begin(), kFrameSync.end());
    out.push_back(static_cast<std::uint8_t>(code));
    out.push_back(static_cast<std::uint8_t>(code >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
    const std::uint16_t crc = FrameCrc16(out.data() + kFrameSyncSize, out.size() - kFrameSyncSize);
    out.push_back(static_cast<std::uint8_t>(crc));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return out;
}

}  // namespace monitor

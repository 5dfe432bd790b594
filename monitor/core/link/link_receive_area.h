// What one read of the packet reader hands to the link: either a decoded waveform block or a
// raw frame (every other code), never both. A tagged value, so the link never guesses the kind
// from a code word that overlaps the frame bytes.
//
// Owned by the link object (one per link, about 4 KB), filled by CLinkTransport::ReadPacket on
// the link thread and read there; not thread-safe.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "formats/waveform_packet.h"
#include "platform/bytes/le_reader.h"
#include "protocol/instrument_frame.h"

namespace monitor {

// Room for the samples of one data packet: every channel's block, channel after channel.
inline constexpr std::size_t kReceiveAreaValues = formats::kMaxPacketSamples;

// A waveform packet (0x55AF, 0x55DF, 0x55EF, 0x55FF) decoded: `info` describes the block (status
// codes already mapped), `samples` holds info.channelCount x info.blockLength values.
struct LinkDataBlock {
    std::uint16_t code = 0;
    formats::DecodedBlockInfo info;
    std::array<std::int32_t, kReceiveAreaValues> samples{};

    // The samples of channel `i` (0..channelCount-1); empty for an index outside the block.
    std::span<const std::int32_t> channel(int i) const {
        if (i < 0 || i >= info.channelCount || info.blockLength <= 0) return {};
        const auto length = static_cast<std::size_t>(info.blockLength);
        const auto start = static_cast<std::size_t>(i) * length;
        if (start + length > samples.size()) return {};
        return std::span<const std::int32_t>(samples).subspan(start, length);
    }
};

// Any other frame as received: its bytes from the code to the CRC (4 + L, at most 2000), so
// bytes[0..1] are the code and bytes[2..3] are L.
struct LinkRawFrame {
    std::uint16_t code = 0;
    std::uint16_t length = 0;  // L
    std::array<std::uint8_t, kPacketBufferSize> bytes{};
    std::size_t size = 0;  // 4 + L

    std::span<const std::uint8_t> frame() const { return std::span<const std::uint8_t>(bytes).first(size); }
    // The L - 2 payload bytes between L and the CRC.
    std::span<const std::uint8_t> payload() const {
        return size >= 6 ? frame().subspan(4, size - 6) : std::span<const std::uint8_t>{};
    }
};

class LinkReceiveArea {
  public:
    void clear() { content_.emplace<std::monostate>(); }
    bool empty() const { return std::holds_alternative<std::monostate>(content_); }

    // The code of what the area holds; 0 when it is empty.
    std::uint16_t code() const {
        if (const auto* b = block()) return b->code;
        if (const auto* r = rawFrame()) return r->code;
        return 0;
    }

    const LinkDataBlock* block() const { return std::get_if<LinkDataBlock>(&content_); }
    const LinkRawFrame* rawFrame() const { return std::get_if<LinkRawFrame>(&content_); }

    // Writers (the packet reader).
    LinkDataBlock& setBlock() { return content_.emplace<LinkDataBlock>(); }
    // Copies a received frame (code to CRC); false, and the area left empty, when it does not fit.
    bool setRawFrame(std::span<const std::uint8_t> frameBytes) {
        if (frameBytes.size() < 6 || frameBytes.size() > kPacketBufferSize) {
            clear();
            return false;
        }
        LinkRawFrame& raw = content_.emplace<LinkRawFrame>();
        bytes::LeReader header(frameBytes);
        raw.code = header.u16();
        raw.length = header.u16();
        raw.size = frameBytes.size();
        std::copy(frameBytes.begin(), frameBytes.end(), raw.bytes.begin());
        return true;
    }

  private:
    std::variant<std::monostate, LinkDataBlock, LinkRawFrame> content_;
};

}  // namespace monitor

// The document's reply dispatcher: one received reply or event frame in, its message-window text
// out, the parameter cache and the document fields updated, boxes and panel updates done through
// `ReplyEffects`.
//
// Call order (the session adapter's reply pump, GUI thread): copy the frame out of its
// reply-ring node, call `RenderReply`, append a non-empty text to the message window and show
// it, then act on `fields.restartFlag` (`afterRenderedReply`, restart_flag.h). The pump must not
// re-enter itself while a box of a renderer is open.
//
// Which renderer a code gets comes from the frame code table (`FrameCodeInfo::renderer`); a code
// without one (0xC022 among them, and every unknown code) gives no text and changes nothing.
//
// Rule for short replies: every renderer reads its payload through one layout of
// reply_payloads.h. A payload shorter than that layout renders nothing at all (no text, no box,
// no cache or document field written) and is reported through `ReplyEffects::replyProblem`. A
// longer payload is rendered from its first bytes. Text fields are read up to their width only.
//
// Texts are UTF-8 (the instrument's GBK texts converted on the way in); line ends are "\r\n"
// where the string table puts them. Numbers are formatted in the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/replies/reply_effects.h"

namespace monitor {

// A received frame from its code field on: u16 code, u16 length L, L - 2 payload bytes, CRC.
struct ReplyFrame {
    std::uint16_t code = 0;
    std::uint16_t length = 0;               // L as received
    std::span<const std::uint8_t> payload;  // the payload bytes both declared by L and present
    std::span<const std::uint8_t> bytes;    // code field to the end of the frame (4 + L at most)
};

// Splits `frame` (code field first); nullopt when it holds less than the code and the length.
std::optional<ReplyFrame> splitReplyFrame(std::span<const std::uint8_t> frame);

// Renders one reply or event. `frame` starts at the code field (what the reply ring stores).
std::string RenderReply(DeviceParamCache& cache, DocumentParamFields& fields,
                        std::span<const std::uint8_t> frame, ReplyEffects& effects);

// The sensor's letter 'A'..'L' for sensor numbers 0..11; 0 for any other number.
constexpr char sensorLetter(std::int64_t sensor) {
    return sensor >= 0 && sensor < kSensorRecordCount ? static_cast<char>('A' + sensor) : '\0';
}

}  // namespace monitor

// Reply rendering on any frame: the input picks a code of the frame code table (or takes its own)
// and a length, and the payload is whatever follows, in a buffer of exactly its size. The frame
// goes into a fresh cache and into the cache the previous inputs left (as a long session does).
// A rendering never reads past the frame, and what the MERIX servers reply shows does not depend
// on the verification codes (passwords) it carries beyond their length: the same frame with every
// code replaced by as many other characters renders the same text and the same boxes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/replies/reply_renderer.h"
#include "protocol/frame_codes.h"
#include "protocol/reply_payloads.h"

namespace {

class QuietEffects : public monitor::ReplyEffects {
  public:
    void showMessage(int, std::string_view text) override { shown.append(text); }
    bool askYesNo(int, std::string_view text) override {
        shown.append(text);
        return false;
    }
    std::vector<std::string> channelNames(std::size_t count) override {
        return std::vector<std::string>(count, "C");
    }
    std::string shown;
};

struct Rendered {
    std::string text;
    std::string boxes;
    bool operator==(const Rendered&) const = default;
};

Rendered render(monitor::DeviceParamCache& cache, monitor::DocumentParamFields& fields,
                std::span<const std::uint8_t> frame) {
    QuietEffects effects;
    std::string text = monitor::RenderReply(cache, fields, frame, effects);
    return {std::move(text), std::move(effects.shown)};
}

Rendered renderFresh(std::span<const std::uint8_t> frame) {
    monitor::DeviceParamCache cache;
    cache.resetForNewDocument();
    monitor::DocumentParamFields fields;
    return render(cache, fields, frame);
}

std::size_t codePoints(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The MERIX servers reply `frame` (code field first) with every verification code replaced by as
// many 'q' as it has characters; nullopt when the payload does not hold the layout.
std::optional<std::vector<std::uint8_t>> withOtherCodes(std::span<const std::uint8_t> frame) {
    const auto split = monitor::splitReplyFrame(frame);
    if (!split) return std::nullopt;
    auto reply = monitor::parseReply<monitor::MerixServersReply>(split->payload);
    if (!reply) return std::nullopt;
    for (monitor::MerixServerEntry& server : reply->servers) {
        server.verificationCode.set(std::string(codePoints(server.verificationCode.text()), 'q'), false);
    }
    bytes::LeWriter payload;
    monitor::writeReply(*reply, payload);
    std::vector<std::uint8_t> other(frame.begin(), frame.end());
    std::copy(payload.data().begin(), payload.data().end(), other.begin() + 4);
    return other;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Byte 0: an index into the code table (255: take the code from bytes 1-2 as they stand);
    // the rest: L (2 bytes) and the payload, as received after the sync.
    std::uint16_t code = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
    if (data[0] != 255) code = monitor::kFrameCodes[data[0] % monitor::kFrameCodes.size()].code;
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
    body.insert(body.end(), data + 3, data + size);
    auto frame = std::make_unique<std::uint8_t[]>(body.size());
    std::copy(body.begin(), body.end(), frame.get());
    const std::span<const std::uint8_t> bytes(frame.get(), body.size());

    const Rendered fresh = renderFresh(bytes);
    if (code == monitor::MerixServersReply::kCode) {
        if (const auto other = withOtherCodes(bytes)) FUZZ_CHECK(renderFresh(*other) == fresh);
    }

    static monitor::DeviceParamCache kept = [] {
        monitor::DeviceParamCache c;
        c.resetForNewDocument();
        return c;
    }();
    static monitor::DocumentParamFields keptFields;
    (void)render(kept, keptFields, bytes);
    return 0;
}

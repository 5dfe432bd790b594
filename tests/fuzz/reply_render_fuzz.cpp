// Reply rendering on any frame: the input picks a code of the frame code table (or takes its own)
// and a length, and the payload is whatever follows, in a buffer of exactly its size. The frame
// goes into a fresh cache and into the cache the previous inputs left (as a long session does).
// A rendering never reads past the frame, and the MERIX servers reply never shows the verification
// codes (passwords) it carries, in its text or in a box. (Other replies may hold the same bytes as
// a code by chance, a station name for instance, so only the frame that carries the codes is
// checked, on a fresh cache that holds only its codes.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/replies/reply_renderer.h"
#include "protocol/frame_codes.h"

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

bool containsSecret(const std::string& text, const monitor::DeviceParamCache& cache) {
    for (const monitor::MerixServerEntry& server : cache.merixServers) {
        const std::string code = server.verificationCode.text();
        // A code of stars alone looks like its own mask.
        const bool onlyStars = code.find_first_not_of('*') == std::string::npos;
        if (code.size() >= 4 && !onlyStars && text.find(code) != std::string::npos) return true;
    }
    return false;
}

constexpr std::uint16_t kMerixServersReply = 0xC037;

void renderInto(monitor::DeviceParamCache& cache, monitor::DocumentParamFields& fields,
                std::span<const std::uint8_t> frame, bool checkSecrets) {
    QuietEffects effects;
    const std::string text = monitor::RenderReply(cache, fields, frame, effects);
    if (!checkSecrets) return;
    FUZZ_CHECK(!containsSecret(text, cache));
    FUZZ_CHECK(!containsSecret(effects.shown, cache));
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

    monitor::DeviceParamCache fresh;
    fresh.resetForNewDocument();
    monitor::DocumentParamFields freshFields;
    renderInto(fresh, freshFields, bytes, code == kMerixServersReply);

    static monitor::DeviceParamCache kept = [] {
        monitor::DeviceParamCache c;
        c.resetForNewDocument();
        return c;
    }();
    static monitor::DocumentParamFields keptFields;
    renderInto(kept, keptFields, bytes, false);
    return 0;
}

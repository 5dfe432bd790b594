// What every reply renderer works with: the document state, the effects, the frame, and the text
// being built. Internal to the reply renderers (reply_renderer.cpp and the family files); the
// rest of the monitor calls `RenderReply`.
//
// The helpers hold the rules that are the same for every renderer: the payload is read through
// its layout or not at all (a short one, or a list cut before the entries it announces, is
// reported and nothing else happens), string-table
// formats are filled only through `text::formatPrintf`, texts that are not formats are appended as
// they stand, and local times are checked before use. GUI thread, one context per call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/replies/reply_effects.h"
#include "monitor/core/replies/reply_renderer.h"
#include "platform/text/printf_format.h"
#include "protocol/reply_payloads.h"

namespace monitor {

class ReplyRenderContext {
  public:
    ReplyRenderContext(DeviceParamCache& paramCache, DocumentParamFields& fields, ReplyEffects& replyEffects,
                       const ReplyFrame& replyFrame)
        : cache(paramCache), doc(fields), effects(replyEffects), frame(replyFrame) {}

    DeviceParamCache& cache;
    DocumentParamFields& doc;
    ReplyEffects& effects;
    const ReplyFrame& frame;

    // The payload read through layout T; nullopt (and reported) when it is shorter.
    template <reply_wire::Layout T>
    std::optional<T> read() {
        auto value = parseReply<T>(frame.payload);
        if (!value) reportShortPayload(T::kPayloadBytes);
        return value;
    }

    // A layout with entries read through it as `read` does, and nullopt (and reported) as well
    // when the payload holds fewer whole entries than its fixed part announces (up to the
    // layout's maximum): a cut list is short, not a shorter list.
    template <reply_wire::VariableLayout T>
    std::optional<T> readWhole() {
        auto value = read<T>();
        if (!value) return value;
        const std::size_t announced = std::min(T::announcedEntries(*value), T::kMaxEntries);
        if (value->entryCount < announced) {
            reportShortPayload(T::kPayloadBytes + announced * T::kEntryBytes);
            return std::nullopt;
        }
        return value;
    }

    // Appends string `id` filled with `args` (nothing, and a report, if they do not agree).
    void append(int id, std::initializer_list<text::FormatArg> args);
    // Appends string `id` as it stands: for texts that are not formats (some hold a bare '%').
    void appendString(int id);
    void appendText(std::string_view text) { text_.append(text); }

    // Fills a format that is not from the string table (pole lines and similar).
    std::optional<std::string> format(std::string_view format, std::initializer_list<text::FormatArg> args);

    // A plain OK box with string `id`, as it stands or filled with `args`.
    void message(int id);
    void message(int id, std::initializer_list<text::FormatArg> args);
    // A Yes/No box with string `id`; true for Yes.
    bool ask(int id);

    // The names of channels 1..`count` (`ReadChannelNames`), "CHn" for any the effects lack.
    std::vector<std::string> channelNames(std::size_t count);

    // Local calendar time of a wire time; nullopt (and reported) when it cannot be converted.
    std::optional<LocalDateTime> localTime(std::int64_t secondsSince1970);

    std::string takeText() { return std::move(text_); }

  private:
    void reportShortPayload(std::size_t needed);
    void report(ReplyProblemKind kind, std::string detail);

    std::string text_;
};

// The families of renderers. Each handles the codes the frame code table gives its family.
void renderStationSensorReply(ReplyRenderContext& ctx);      // station, sensor and acquisition
void renderStatusStorageTimeReply(ReplyRenderContext& ctx);  // status, storage and time service
void renderDeviceEvent(ReplyRenderContext& ctx);             // unsolicited device events
void renderCalibrationReply(ReplyRenderContext& ctx);        // calibration, zero adjustment, mass lock
void renderTriggerMethodReply(ReplyRenderContext& ctx);      // triggers, event decision, intensity method
void renderCommunicationReply(ReplyRenderContext& ctx);      // serial link, services, servers, NTP, alarms

// Seconds of a broken-down time plus a millisecond part, as the event texts print them.
inline double secondsWithMs(const LocalDateTime& t, std::int64_t ms) {
    return static_cast<double>(t.second) + static_cast<double>(ms) / 1000.0;
}

}  // namespace monitor

/*
 * Turns a raw frame into message-window text. The frame is split into code, length and payload,
 * the code table picks a family of renderers, and that family works on one context that lives for
 * a single call and gives up its text at the end. The context's helpers share that text buffer; a
 * format that does not fit, a short payload or a failed time conversion goes to the effects'
 * problem report and adds nothing to the text. The default local time and channel names of the
 * effects are defined here too.
 */
#include "monitor/core/replies/reply_renderer.h"

#include <algorithm>
#include <ctime>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/replies/reply_render_context.h"
#include "platform/bytes/le_reader.h"
#include "platform/text/hex_code.h"
#include "protocol/frame_codes.h"

namespace monitor {
namespace {

using text::hexCode;

}  // namespace

std::optional<LocalDateTime> localDateTimeOf(std::int64_t secondsSince1970) {
    const auto t = static_cast<std::time_t>(secondsSince1970);
    // The round trip catches a time_t narrower than 64 bits: with 32 bits, 4294967296 would turn
    // into 0 and pass as a moment in 1970.
    if (static_cast<std::int64_t>(t) != secondsSince1970) return std::nullopt;
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr) return std::nullopt;
    // The C library counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::vector<std::string> ReplyEffects::channelNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back("CH" + std::to_string(i + 1));
    return names;
}

// ---- ReplyRenderContext ---------------------------------------------------------------------------

void ReplyRenderContext::append(int id, std::initializer_list<text::FormatArg> args) {
    // Filled completely before text_ is touched, so a mismatch leaves the text built so far as it
    // was.
    const auto filled = text::formatPrintf(monitorString(id), args);
    if (!filled) {
        report(ReplyProblemKind::FormatMismatch,
               "string " + std::to_string(id) + " does not fit its arguments");
        return;
    }
    text_ += *filled;
}

void ReplyRenderContext::appendString(int id) {
    text_ += monitorString(id);
}

std::optional<std::string> ReplyRenderContext::format(std::string_view format,
                                                      std::initializer_list<text::FormatArg> args) {
    auto filled = text::formatPrintf(format, args);
    if (!filled)
        report(ReplyProblemKind::FormatMismatch, "format \"" + std::string(format) + "\" does not fit");
    return filled;
}

void ReplyRenderContext::message(int id) {
    effects.showMessage(id, monitorString(id));
}

void ReplyRenderContext::message(int id, std::initializer_list<text::FormatArg> args) {
    const auto filled = text::formatPrintf(monitorString(id), args);
    if (!filled) {
        report(ReplyProblemKind::FormatMismatch,
               "string " + std::to_string(id) + " does not fit its arguments");
        return;
    }
    effects.showMessage(id, *filled);
}

bool ReplyRenderContext::ask(int id) {
    return effects.askYesNo(id, monitorString(id));
}

std::vector<std::string> ReplyRenderContext::channelNames(std::size_t count) {
    std::vector<std::string> names = effects.channelNames(count);
    // The effects may return too many names or too few. The list is cut to `count`, then filled up
    // by position: one name "Z" for a count of 3 gives "Z", "CH2", "CH3". Callers index the result
    // without checking its size.
    names.resize(std::min(names.size(), count));
    for (std::size_t i = names.size(); i < count; ++i) names.push_back("CH" + std::to_string(i + 1));
    return names;
}

std::optional<LocalDateTime> ReplyRenderContext::localTime(std::int64_t secondsSince1970) {
    auto t = effects.localTime(secondsSince1970);
    if (!t)
        report(ReplyProblemKind::BadTime, "time " + std::to_string(secondsSince1970) + " has no local time");
    return t;
}

void ReplyRenderContext::reportShortPayload(std::size_t needed) {
    report(ReplyProblemKind::ShortPayload, "payload of " + std::to_string(frame.payload.size()) +
                                               " bytes, the layout needs " + std::to_string(needed) +
                                               ": not shown, nothing stored");
}

void ReplyRenderContext::report(ReplyProblemKind kind, std::string detail) {
    effects.replyProblem({kind, frame.code, frame.length, "reply " + hexCode(frame.code) + ": " + detail});
}

// ---- Dispatch -------------------------------------------------------------------------------------

std::optional<ReplyFrame> splitReplyFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4) return std::nullopt;
    // The reader moves on with each call, so the code must be read before the length.
    bytes::LeReader head(frame.first(4));
    ReplyFrame out;
    out.code = head.u16();
    out.length = head.u16();
    // L counts two bytes beyond the payload. An L of 0 or 1 gives an empty payload; a plain
    // subtraction would wrap to about four billion. With L = 10 the frame declares 8 payload
    // bytes, but if only 9 bytes arrived in all, the payload is the 5 after the head.
    const std::size_t declared = out.length >= 2 ? out.length - 2u : 0u;
    out.payload = frame.subspan(4, std::min(declared, frame.size() - 4));
    // Both spans point into the caller's buffer, which must outlive the result.
    out.bytes = frame.first(std::min(frame.size(), 4 + static_cast<std::size_t>(out.length)));
    return out;
}

std::string RenderReply(DeviceParamCache& cache, DocumentParamFields& fields,
                        std::span<const std::uint8_t> frame, ReplyEffects& effects) {
    const auto split = splitReplyFrame(frame);
    // No context exists yet, so the problem is reported directly, with 0 for the code and length
    // that could not be read.
    if (!split) {
        effects.replyProblem({ReplyProblemKind::ShortFrame, 0, 0,
                              "reply of " + std::to_string(frame.size()) + " bytes has no code and length"});
        return {};
    }
    const FrameCodeInfo* info = findFrameCode(split->code);
    // Leaves without a report: an unknown code, or one of another class, is not treated as a
    // problem.
    if (info == nullptr || (info->codeClass != CodeClass::Reply && info->codeClass != CodeClass::Event))
        return {};

    // The context keeps a reference to the split frame, so `split` must stay alive as long as
    // `ctx`.
    ReplyRenderContext ctx(cache, fields, effects, *split);
    switch (info->renderer) {
        case ReplyRenderer::StationSensor:
            renderStationSensorReply(ctx);
            break;
        case ReplyRenderer::StatusStorageTime:
            renderStatusStorageTimeReply(ctx);
            break;
        case ReplyRenderer::DeviceEvent:
            renderDeviceEvent(ctx);
            break;
        case ReplyRenderer::CalibrationAdjustment:
            renderCalibrationReply(ctx);
            break;
        case ReplyRenderer::TriggerMethod:
            renderTriggerMethodReply(ctx);
            break;
        case ReplyRenderer::CommunicationService:
            renderCommunicationReply(ctx);
            break;
        case ReplyRenderer::NotRendered:
            break;
    }
    return ctx.takeText();
}

}  // namespace monitor

// Renderers of the automatic triggers, the event decision, the timed triggers, the intensity
// method, the event recording and the event count.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/replies/reply_render_context.h"

namespace monitor {
namespace {

// Turns the replies 0xC040 to 0xC043, 0xC07E and 0xC07F into report text and stored trigger,
// decision, method and recording settings. The dispatcher at the end selects a renderer by frame
// code, and each one stops at once when its payload cannot be read. Trigger lists and timed
// triggers go to the record of their sensor in ctx.cache, the event decision and intensity method
// to the cache itself, and event recording and count to ctx.doc. Wire integers are scaled only for
// the text, so 35 tenths print as 3.5.
double tenths(std::int16_t value) {
    return value * 0.1;
}

// A threshold of 250 on the wire gives 2.5.
double hundredths(std::int16_t value) {
    return value * 0.01;
}

// The band-pass filter of band 0..7; nothing for any other band.
std::string_view filterText(std::int16_t band) {
    static constexpr int kFilterStrings[] = {271, 272, 273, 274, 511, 512, 513, 514};
    // Guards the table index. The string numbers are not consecutive, band 3 giving 274 and band 4
    // giving 511, so they cannot be computed from the band. Any other band leaves the filter text
    // empty, and the trigger paragraph is still written.
    if (band < 0 || band > 7) return {};
    return monitorString(kFilterStrings[band]);
}

// One paragraph of an automatic trigger, by its kind.
void appendTrigger(ReplyRenderContext& ctx, const TriggerEntry& e, const std::vector<std::string>& names) {
    // The caller must pass at least three names, since entries 0 to 2 are used below without a
    // size check.
    const std::string_view filter = filterText(e.filterBand);
    const auto& v = e.votes;
    switch (e.kind) {
        case 1:
            // Windows are in tenths and thresholds in hundredths, so a long window of 300 prints
            // as 30.0 and a threshold of 300 as 3.0.
            ctx.append(205, {e.triggerNumber, monitorString(203), filter, tenths(e.longWindowTenths),
                             tenths(e.shortWindowTenths), tenths(e.verifyWindowTenths),
                             hundredths(e.triggerThreshold), hundredths(e.verifyThreshold),
                             tenths(e.endWindowTenths), hundredths(e.endThreshold), names[0], v[0], names[1],
                             v[1], names[2], v[2], e.triggerVotes, e.maxTriggerSeconds});
            break;
        case 0:
            // The level trigger passes its two gal levels unscaled and has no long, short or
            // verify window.
            ctx.append(224, {e.triggerNumber, monitorString(204), filter, e.levelTriggerGal, e.levelEndGal,
                             tenths(e.endWindowTenths), names[0], v[0], names[1], v[1], names[2], v[2],
                             e.triggerVotes, e.maxTriggerSeconds});
            break;
        case 2:
            // Joins the values of kinds 1 and 0. The end window appears twice on purpose of the
            // argument order: once before the end threshold and once after the end level.
            ctx.append(335, {e.triggerNumber,
                             monitorString(334),
                             filter,
                             tenths(e.longWindowTenths),
                             tenths(e.shortWindowTenths),
                             tenths(e.verifyWindowTenths),
                             hundredths(e.triggerThreshold),
                             hundredths(e.verifyThreshold),
                             tenths(e.endWindowTenths),
                             hundredths(e.endThreshold),
                             e.levelTriggerGal,
                             e.levelEndGal,
                             tenths(e.endWindowTenths),
                             names[0],
                             v[0],
                             names[1],
                             v[1],
                             names[2],
                             v[2],
                             e.triggerVotes,
                             e.maxTriggerSeconds});
            break;
        // Takes every kind except 0, 1 and 2. The thresholds go out unscaled, so 250 prints as 250
        // here but as 2.5 for kind 1.
        default:
            // Thresholds in whole gal.
            ctx.append(470, {e.triggerNumber, monitorString(468), filter, tenths(e.longWindowTenths),
                             tenths(e.shortWindowTenths), tenths(e.verifyWindowTenths), e.triggerThreshold,
                             e.verifyThreshold, tenths(e.endWindowTenths), e.endThreshold, names[0], v[0],
                             names[1], v[1], names[2], v[2], e.triggerVotes, e.maxTriggerSeconds});
            break;
    }
}

// 0xC040. The entries are those the frame holds whole (an entry cut by the frame's end is not
// one), the first six of them kept and shown.
void renderTriggers(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TriggerListReply>();
    if (!r) return;
    ctx.appendString(179);
    // For a sensor without a record nothing is stored, yet the list is still shown below.
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->sensor)) {
        // The record takes the raw bytes that follow the fixed head, not the parsed entries, so
        // storing and showing read the same frame separately.
        sensor->storeTriggerEntries(ctx.frame.payload.subspan(TriggerListReply::kPayloadBytes));
    }
    // Limits the loop to the entries that are kept: with a limit of six, a count of 9 shows six.
    const std::size_t shown = std::min<std::size_t>(r->entryCount, kMaxTriggerEntries);
    if (shown == 0) return;
    // Fetched once for all the entries; appendTrigger relies on getting three.
    const std::vector<std::string> names = ctx.channelNames(3);
    for (std::size_t k = 0; k < shown; ++k) appendTrigger(ctx, r->entries[k], names);
}

// 0xC041.
void renderEventDecision(ReplyRenderContext& ctx) {
    const auto r = ctx.read<EventDecisionReply>();
    if (!r) return;
    DeviceParamCache& c = ctx.cache;
    // All four values are cached even for mode 0, whose text mentions none of the other three.
    c.eventDecisionMode = r->mode;
    c.eventTriggerSensors = r->triggerSensors;
    c.eventTimeWindow = r->timeWindow;
    c.eventEndSensors = r->endSensors;
    if (r->mode == 0) {
        ctx.appendString(337);
    } else {
        ctx.append(338, {monitorString(336), r->triggerSensors, r->timeWindow, r->endSensors});
    }
}

// 0xC042. All three entries are stored as they came, so that a trigger the instrument has
// cleared is cleared here too (the timed-trigger dialog shows and sends back what is stored);
// only the entries with a trigger time are shown.
void renderTimedTriggers(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TimedTriggersReply>();
    if (!r) return;
    SensorParamRecord* sensor = ctx.cache.sensor(r->sensor);
    // Unlike the automatic triggers, a sensor without a record ends the reply here, with nothing
    // stored or shown.
    if (sensor == nullptr) return;
    // The bound comes from the cached array, so the reply must hold at least as many slots.
    for (std::size_t k = 0; k < sensor->timedTriggers.size(); ++k) {
        const TimedTriggerSlot& slot = r->triggers[k];
        sensor->timedTriggers[k] = {slot.enabled, slot.triggerTime, slot.recordSeconds};
    }
    for (std::size_t k = 0; k < r->triggers.size(); ++k) {
        const TimedTriggerSlot& slot = r->triggers[k];
        // A slot without a positive time is skipped only in the text; the loop above has already
        // stored it.
        if (slot.triggerTime <= 0) continue;
        // Numbered by slot rather than by lines shown: if slot 1 is empty, the second one is still
        // called trigger 2.
        const int number = static_cast<int>(k) + 1;
        // A disabled trigger that has a time is reported by its number alone.
        if (slot.enabled == 0) {
            ctx.append(474, {number});
            continue;
        }
        if (const auto t = ctx.localTime(slot.triggerTime)) {
            ctx.append(
                473, {number, t->year, t->month, t->day, t->hour, t->minute, t->second, slot.recordSeconds});
        }
    }
}

// 0xC043: method 0, or method 1 with a peak kind 0..2; anything else is ignored.
void renderIntensityMethod(ReplyRenderContext& ctx) {
    const auto r = ctx.read<IntensityMethodReply>();
    if (!r) return;
    const bool standard = r->method == 1 && r->peakKind >= 0 && r->peakKind <= 2;
    // Rejecting comes before the first store, so an ignored reply leaves all three cached values
    // as they were. Method 0 passes whatever its peak kind is.
    if (r->method != 0 && !standard) return;
    ctx.cache.intensityMethod = r->method;
    ctx.cache.intensityParams = r->params;
    ctx.cache.intensityPeakKind = r->peakKind;
    if (r->method == 0) {
        ctx.appendString(498);
    } else {
        // The peak kinds map to the consecutive strings 502 to 504, so kind 2 gives 504; the range
        // test above keeps the sum within them.
        ctx.append(506, {monitorString(502 + r->peakKind)});
    }
}

// 0xC07E.
void renderEventRecord(ReplyRenderContext& ctx) {
    const auto r = ctx.read<EventRecordReply>();
    if (!r) return;
    ctx.doc.eventRecordEnabled = r->enabled;
    // When recording is off, the earlier seconds before and after the event stay in ctx.doc.
    if (r->enabled == 0) {
        ctx.appendString(477);
        return;
    }
    ctx.doc.eventPreSeconds = r->secondsBefore;
    ctx.doc.eventPostSeconds = r->secondsAfter;
    ctx.append(475, {r->secondsBefore, r->secondsAfter});
}

// 0xC07F.
void renderEventCount(ReplyRenderContext& ctx) {
    const auto r = ctx.read<EventCountReply>();
    if (!r) return;
    ctx.doc.eventFileCount = r->count;
    ctx.append(476, {r->count});
}

}  // namespace

// A code without a case leaves text and stored values unchanged.
void renderTriggerMethodReply(ReplyRenderContext& ctx) {
    switch (ctx.frame.code) {
        case 0xC040:
            renderTriggers(ctx);
            break;
        case 0xC041:
            renderEventDecision(ctx);
            break;
        case 0xC042:
            renderTimedTriggers(ctx);
            break;
        case 0xC043:
            renderIntensityMethod(ctx);
            break;
        case 0xC07E:
            renderEventRecord(ctx);
            break;
        case 0xC07F:
            renderEventCount(ctx);
            break;
        default:
            break;
    }
}

}  // namespace monitor

// Renderers of the calibration schedules and actions, the wait before a calibration, the
// accelerometer zero adjustment, the seismometer mass lock, the mechanical zero and the function
// test.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/replies/reply_render_context.h"

namespace monitor {
namespace {

constexpr double kMechanicalZeroUnitsPerMillivolt = 8000.0;

// The timed-start phrase of a schedule head.
int enabledString(const CalibrationScheduleHead& head) {
    return head.timedStart == 1 ? 181 : 182;
}

// The schedule's mode: daily, weekly, monthly, yearly, every n hours; nothing for other modes.
std::string_view modeText(std::int16_t mode) {
    static constexpr int kModeStrings[] = {317, 318, 319, 320, 354};
    if (mode < 0 || mode > 4) return {};
    return monitorString(kModeStrings[mode]);
}

// The weekday name of 1 (Monday) to 7 (Sunday); empty for any other number.
std::string_view weekdayName(std::int16_t day) {
    if (day < 1 || day > 7) return {};
    return monitorString(390 + day);
}

// When the schedule starts, from its four numbers as its mode reads them.
std::string scheduleText(ReplyRenderContext& ctx, const CalibrationScheduleHead& head) {
    const auto& w = head.when;
    std::optional<std::string> text;
    switch (head.mode) {
        case 0:
            text = ctx.format("%d:%d", {w[0], w[1]});
            break;
        case 1:
            text = ctx.format("%s %d:%d", {weekdayName(w[0]), w[1], w[2]});
            break;
        case 2:
            text = ctx.format("%d %d:%d", {w[0], w[1], w[2]});
            break;
        case 3:
            text = ctx.format("%d-%d %d:%d", {w[0], w[1], w[2], w[3]});
            break;
        default:
            text = ctx.format("%d", {w[0]});
            break;
    }
    return text.value_or(std::string());
}

void storeHead(CalibrationSchedule& to, const CalibrationScheduleHead& head) {
    to.enabled = head.timedStart;
    to.mode = head.mode;
    to.when = head.when;
    to.firstStart = head.firstStart;
}

// What a schedule text shows of its head: the timed-start phrase, the first start as local
// time, the mode and the schedule. Nullopt when the first start has no local time.
struct ScheduleParts {
    std::string_view enabled;
    LocalDateTime start;
    std::string_view mode;
    std::string schedule;
};

std::optional<ScheduleParts> scheduleParts(ReplyRenderContext& ctx, const CalibrationScheduleHead& head) {
    const auto t = ctx.localTime(head.firstStart);
    if (!t) return std::nullopt;
    return ScheduleParts{monitorString(enabledString(head)), *t, modeText(head.mode),
                         scheduleText(ctx, head)};
}

// 0xC020. A negative first start marks a schedule the instrument does not hold: nothing at all.
void renderPulseSchedule(ReplyRenderContext& ctx) {
    const auto r = ctx.read<PulseCalibrationReply>();
    if (!r || r->head.firstStart < 0) return;
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->head.sensor)) {
        PulseCalibration& p = sensor->pulseCalibration;
        storeHead(p, r->head);
        p.unitFlag = r->unitFlag;
        p.amplitude = r->amplitude;
        p.pulseWidthTenths = r->pulseWidthTenths;
    }
    const auto p = scheduleParts(ctx, r->head);
    if (!p) return;
    const int wholeSeconds = r->pulseWidthTenths / 10;
    const LocalDateTime& t = p->start;
    ctx.append(r->unitFlag == 0 ? 168 : 435, {p->enabled, t.year, t.month, t.day, t.hour, t.minute, t.second,
                                              p->mode, p->schedule, r->amplitude, wholeSeconds});
}

// 0xC021. The points are the count the reply announces, at most fifty; a payload cut before the
// last of them is short like any other and shows and stores nothing.
void renderSineSchedule(ReplyRenderContext& ctx) {
    const auto r = ctx.readWhole<SineCalibrationReply>();
    if (!r || r->head.firstStart < 0) return;
    const auto pointCount = static_cast<int>(std::min<std::size_t>(r->entryCount, kMaxSinePoints));
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->head.sensor)) {
        SineCalibration& s = sensor->sineCalibration;
        storeHead(s, r->head);
        s.unitFlag = r->unitFlag;
        s.pointCount = static_cast<std::int16_t>(pointCount);
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const SinePointEntry& e = r->entries[k];
            s.points[k] = k < static_cast<std::size_t>(pointCount)
                              ? SinePoint{e.cycles, e.frequencyTenths, e.level}
                              : SinePoint{};
        }
    }
    const auto p = scheduleParts(ctx, r->head);
    if (!p) return;
    const LocalDateTime& t = p->start;
    ctx.append(r->unitFlag == 0 ? 171 : 437, {p->enabled, t.year, t.month, t.day, t.hour, t.minute, t.second,
                                              p->mode, p->schedule, pointCount});
    for (int k = 0; k < pointCount; ++k) {
        const SinePointEntry& e = r->entries[static_cast<std::size_t>(k)];
        if (auto line = ctx.format("%6d\t%.2f\t%8d\r\n", {e.cycles, e.frequencyTenths * 0.1, e.level}))
            ctx.appendText(*line);
    }
}

// 0xC023.
void renderStrongSchedule(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StrongCalibrationReply>();
    if (!r || r->head.firstStart < 0) return;
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->head.sensor))
        storeHead(sensor->strongCalibration, r->head);
    const auto p = scheduleParts(ctx, r->head);
    if (!p) return;
    const LocalDateTime& t = p->start;
    ctx.append(169, {p->enabled, t.year, t.month, t.day, t.hour, t.minute, t.second, p->mode, p->schedule});
}

// 0xC029: shown for any sensor number, stored for sensors 0..11.
void renderCalibrationWait(ReplyRenderContext& ctx) {
    const auto r = ctx.read<CalibrationWaitReply>();
    if (!r) return;
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->sensor)) sensor->calibrationWaitSeconds = r->seconds;
    ctx.append(419, {r->seconds});
}

// 0xC052: a box only. A sensor number outside 0..11 has no letter: the box then says it without
// one (a zero byte in its place would cut the text).
void renderMassLock(ReplyRenderContext& ctx) {
    const auto r = ctx.read<MassLockReply>();
    if (!r) return;
    const int id = r->action == 0 ? 289 : 290;
    const char letter = sensorLetter(r->sensor);
    if (letter != '\0') {
        ctx.message(id, {letter});
        return;
    }
    std::string text(monitorString(id));
    if (const auto at = text.find("%c"); at != std::string::npos) text.erase(at, 2);
    ctx.effects.showMessage(id, text);
}

// 0xC069.
void renderMechanicalZero(ReplyRenderContext& ctx) {
    const auto r = ctx.read<MechanicalZeroReply>();
    if (!r || ctx.cache.sensor(r->sensor) == nullptr) return;
    ctx.append(234, {r->channels[0] / kMechanicalZeroUnitsPerMillivolt,
                     r->channels[1] / kMechanicalZeroUnitsPerMillivolt,
                     r->channels[2] / kMechanicalZeroUnitsPerMillivolt});
}

}  // namespace

void renderCalibrationReply(ReplyRenderContext& ctx) {
    switch (ctx.frame.code) {
        case 0xC020:
            renderPulseSchedule(ctx);
            break;
        case 0xC021:
            renderSineSchedule(ctx);
            break;
        case 0xC023:
            renderStrongSchedule(ctx);
            break;
        case 0xC024:
            ctx.message(323);
            break;
        case 0xC025:
            ctx.message(324);
            break;
        case 0xC026:
            ctx.message(325);
            break;
        case 0xC027:
            ctx.message(326);
            break;
        case 0xC028:
            ctx.message(407);
            break;
        case 0xC029:
            renderCalibrationWait(ctx);
            break;
        case 0xC050:
        case 0xD050:
            ctx.message(235);
            break;
        case 0xC051:
            ctx.message(408);
            break;
        case 0xD051:
            ctx.message(409);
            break;
        case 0xD053:
            ctx.appendString(420);
            break;
        case 0xC052:
            renderMassLock(ctx);
            break;
        case 0xC055:
            ctx.appendString(518);
            break;
        case 0xC069:
            renderMechanicalZero(ctx);
            break;
        default:
            break;
    }
}

}  // namespace monitor

// Renderers of the events the instrument sends on its own: device errors, trigger start and
// end, intensity, tau-c, amplitude, first-motion and intensity-detail reports. None of them
// writes the parameter cache.
#include <algorithm>
#include <array>

#include "monitor/core/replies/reply_render_context.h"

namespace monitor {
namespace {

// 0xD000. The error texts are plain texts (two hold a bare '%'): appended as they stand.
void renderDeviceError(ReplyRenderContext& ctx) {
    // An empty result means the payload could not be read as this event, and returning here leaves
    // the text untouched, without even the line break below.
    const auto r = ctx.read<DeviceErrorEvent>();
    if (!r) return;
    static constexpr std::array<int, 9> kErrorStrings = {327, 328, 329, 330, 331, 332, 361, 362, 363};
    // Codes count from 1 and the table from 0, so code 7 takes element 6, string 361. The range
    // test must come first, as it is the only guard on the index.
    if (r->errorCode >= 1 && r->errorCode <= 9) ctx.appendString(kErrorStrings[r->errorCode - 1]);
    // Appended for an unknown code too, which then leaves just an empty line in the text.
    ctx.appendText("\r\n");
}

// 0xD0F0.
void renderTriggerStart(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TriggerStartEvent>();
    // The letter is not shown; it serves as the range check. A sensor number outside 0..11 has
    // none, and its event is dropped.
    if (!r || sensorLetter(r->sensor) == '\0') return;
    const auto t = ctx.localTime(r->time);
    if (!t) return;
    ctx.append(369, {t->year, t->month, t->day, t->hour, t->minute, secondsWithMs(*t, r->ms)});
}

// 0xD0F1.
void renderTriggerEnd(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TriggerEndEvent>();
    // Either time being negative drops the whole event, before any conversion is tried.
    if (!r || sensorLetter(r->sensor) == '\0' || r->triggerTime < 0 || r->endTime < 0) return;
    const auto start = ctx.localTime(r->triggerTime);
    const auto end = ctx.localTime(r->endTime);
    // Both ends must convert before anything is appended, so a line with only one of its two times
    // never appears.
    if (!start || !end) return;
    ctx.append(370, {start->year, start->month, start->day, start->hour, start->minute,
                     secondsWithMs(*start, r->triggerMs), end->year, end->month, end->day, end->hour,
                     end->minute, secondsWithMs(*end, r->endMs)});
}

// 0xD0F2.
void renderIntensityReport(ReplyRenderContext& ctx) {
    const auto r = ctx.read<IntensityReportEvent>();
    if (!r) return;
    const auto t = ctx.localTime(r->time);
    if (!t) return;
    // The larger of the first two components stands for the peak, here and for velocity below: 1.5
    // and 2.0 show as 2.0.
    const float pga = std::max(r->peakAcceleration[0], r->peakAcceleration[1]);
    const float pgv = std::max(r->peakVelocity[0], r->peakVelocity[1]);
    ctx.append(455, {t->year, t->month, t->day, t->hour, t->minute, secondsWithMs(*t, r->ms), r->intensity,
                     pga, pgv, r->predominantFrequency, r->durationSeconds, r->spectrum[0], r->spectrum[1],
                     r->spectrum[2], r->spectrum[3]});
}

// 0xD0F3.
void renderTauC(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TauCEvent>();
    if (!r) return;
    const auto t = ctx.localTime(r->time);
    if (!t) return;
    const std::string station = r->stationCode.shownText();
    // Binds by position: the outer elements are taken in the order z, x, y, and each holds the two
    // values printed side by side below.
    const auto& [z, x, y] = r->tauCAndDisplacement;
    const double seconds = secondsWithMs(*t, r->ms);
    // The sign of x[0] alone picks the form: zero or more prints all three components, while -1
    // prints z only. y is not tested, and a NaN fails the comparison and also gets the short form.
    if (x[0] >= 0.0F) {
        ctx.append(505, {station, t->year, t->month, t->day, t->hour, t->minute, seconds, z[0], z[1], x[0],
                         x[1], y[0], y[1]});
    } else {
        ctx.append(456, {station, t->year, t->month, t->day, t->hour, t->minute, seconds, z[0], z[1]});
    }
}

// 0xD0F4.
void renderAmplitude(ReplyRenderContext& ctx) {
    const auto r = ctx.read<AmplitudeEvent>();
    if (!r) return;
    const std::string station = r->stationCode.shownText();
    const auto& a = r->peakAcceleration;
    const auto& v = r->peakVelocity;
    // Handled before the time conversion because this kind shows no time; an unusable windowStart
    // must not suppress it.
    if (r->kind == 1) {
        ctx.append(485, {station, a[0], a[1], a[2], v[0], v[1], v[2]});
        return;
    }
    // This filter leaves 9 as the only kind that can reach the default branch below. A new kind
    // needs both an entry here and its own case, or it would print as kind 9.
    if (r->kind != 2 && r->kind != 3 && r->kind != 4 && r->kind != 9) return;
    const auto t = ctx.localTime(r->windowStart);
    if (!t) return;
    switch (r->kind) {
        case 2:
        case 3:
            // Both kinds show the same values in the same order; only the string differs.
            ctx.append(r->kind == 2 ? 486 : 487, {station, t->year, t->month, t->day, t->hour, t->minute,
                                                  t->second, a[0], a[1], a[2], v[0], v[1], v[2]});
            break;
        case 4:
            // Only the first acceleration value is shown for this kind.
            ctx.append(497, {station, t->year, t->month, t->day, t->hour, t->minute, t->second, a[0]});
            break;
        default: {
            // Displacements arrive in cm and are shown in um.
            const auto& d = r->peakDisplacement;
            // The factor is 10000 um per cm: a displacement of 0.0025 arrives at the text as 25.
            ctx.append(515,
                       {station, t->year, t->month, t->day, t->hour, t->minute, t->second, a[0], a[1], a[2],
                        v[0], v[1], v[2], d[0] * 10000.0, d[1] * 10000.0, d[2] * 10000.0, r->intensity});
            break;
        }
    }
}

// 0xD0F5.
void renderFirstMotion(ReplyRenderContext& ctx) {
    const auto r = ctx.read<FirstMotionEvent>();
    if (!r) return;
    // A negative time is a result of its own here, not a reason to stay silent: string 483
    // replaces the report. The test must precede the conversion, whose failure shows nothing.
    if (r->time < 0) {
        ctx.appendString(483);
        return;
    }
    const auto t = ctx.localTime(r->time);
    if (!t) return;
    // 1 gives 523 and -1 gives 524; zero and every other value share 525.
    const int direction = r->direction == 1 ? 523 : r->direction == -1 ? 524 : 525;
    ctx.append(516, {r->stationCode.shownText(), t->year, t->month, t->day, t->hour, t->minute,
                     secondsWithMs(*t, r->ms), monitorString(direction)});
}

// 0xD0F6.
void renderIntensityDetail(ReplyRenderContext& ctx) {
    const auto r = ctx.read<IntensityDetailEvent>();
    if (!r) return;
    const auto t = ctx.localTime(r->time);
    if (!t) return;
    // Indexed directly by peakKind. The string numbers jump after the first entry (0 is 484, 1 is
    // 488, 3 is 490), so the table cannot become an offset.
    static constexpr std::array<int, 9> kPeakKinds = {484, 488, 489, 490, 491, 492, 493, 494, 495};
    // A kind outside 0..8 gets an empty phrase, and the rest of the report is still shown.
    const std::string_view peakKind = r->peakKind >= 0 && r->peakKind <= 8
                                          ? monitorString(kPeakKinds[static_cast<std::size_t>(r->peakKind)])
                                          : std::string_view{};
    const auto& a = r->peakAcceleration;
    const auto& v = r->peakVelocity;
    const auto& d = r->peakDisplacement;
    const auto& psa = r->spectralAcceleration;  // [component][period]
    const auto& psv = r->spectralVelocity;
    // The spectral values go period by period, with the three components inside each: psa[0][0],
    // psa[1][0], psa[2][0], then psa[0][1]. That is the transpose of the arrays' own layout, so
    // passing them in storage order would put values under the wrong labels.
    ctx.append(496, {t->year,      t->month,  t->day,       t->hour,   t->minute, secondsWithMs(*t, r->ms),
                     r->intensity, peakKind,  r->peakValue, a[0],      a[1],      a[2],
                     v[0],         v[1],      v[2],         d[0],      d[1],      d[2],
                     psa[0][0],    psa[1][0], psa[2][0],    psa[0][1], psa[1][1], psa[2][1],
                     psa[0][2],    psa[1][2], psa[2][2],    psv[0][0], psv[1][0], psv[2][0],
                     psv[0][1],    psv[1][1], psv[2][1],    psv[0][2], psv[1][2], psv[2][2]});
}

}  // namespace

// Picks the renderer by frame code; each one reads the payload again from the same context. An
// unlisted code adds nothing to the text, so a new event needs a case here as well as its
// renderer.
void renderDeviceEvent(ReplyRenderContext& ctx) {
    switch (ctx.frame.code) {
        case 0xD000:
            renderDeviceError(ctx);
            break;
        case 0xD0F0:
            renderTriggerStart(ctx);
            break;
        case 0xD0F1:
            renderTriggerEnd(ctx);
            break;
        case 0xD0F2:
            renderIntensityReport(ctx);
            break;
        case 0xD0F3:
            renderTauC(ctx);
            break;
        case 0xD0F4:
            renderAmplitude(ctx);
            break;
        case 0xD0F5:
            renderFirstMotion(ctx);
            break;
        case 0xD0F6:
            renderIntensityDetail(ctx);
            break;
        default:
            break;
    }
}

}  // namespace monitor

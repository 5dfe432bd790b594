// Renderers of the station, accelerometer, response, sampling-rate, zero-correction,
// accelerometer-angle and control-signal replies.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/replies/reply_render_context.h"

namespace monitor {
namespace {

// 0xC000.
void renderStation(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StationReply>();
    if (!r) return;
    // From here on the payload is known to be long enough, so the record is replaced as a whole
    // and never in part.
    DeviceParamCache& c = ctx.cache;
    // The change is judged against the count held before this reply is stored.
    const bool countChanged = r->sensorCount != c.sensorCount;
    c.stationNumber = r->stationNumber;
    c.stationName = r->name;
    c.stationCode = r->abbreviation;
    c.sensorCount = r->sensorCount;
    c.componentCount = r->componentCount;
    c.latitude = stationDegrees(r->latitude);
    c.longitude = stationDegrees(r->longitude);
    c.elevation = stationMetres(r->elevationCm);
    c.latitudeUnits = r->latitude;
    c.longitudeUnits = r->longitude;
    c.elevationCm = r->elevationCm;
    c.startDate = r->startDate;
    c.networkCode = r->networkCode;
    c.softwareVersion = r->softwareVersion;

    // The text gets the low 16 bits as a signed number, so 70000 is passed as 4464 and 40000 as
    // -25536. The cache keeps the number as received.
    const auto number16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(c.stationNumber & 0xFFFF));
    ctx.append(
        160, {number16, c.stationName.shownText(), c.stationCode.shownText(), c.networkCode.shownText(),
              c.latitude, c.longitude, c.elevation, c.startDate.shownText(), c.softwareVersion.shownText()});
    // A count of zero or less takes precedence over a changed count, so at most one box opens. It
    // opens after the cache has been written.
    if (r->sensorCount <= 0) {
        ctx.message(118);
    } else if (countChanged) {
        ctx.message(452);
    }
}

// The installation orientation of code 0..5. The code is a float on the wire: it is truncated
// toward zero as an integer conversion would, but only where that conversion is defined, so
// NaN, infinities and values far out of range give the empty text like any other bad code.
std::string_view orientationText(float code) {
    static constexpr std::array<std::string_view, 6> kOrientations = {"Z/X/Y", "Z/Y/X", "X/Z/Y",
                                                                      "X/Y/Z", "Y/X/Z", "Y/Z/X"};
    // Written as a negated range because NaN fails both comparisons and so ends up here; testing
    // for "too small or too large" would let it through. By truncation -0.5 counts as code 0 and
    // 5.9 as code 5, while 6.0 gives the empty text.
    if (!(code > -1.0F && code < 6.0F)) return {};
    return kOrientations[static_cast<std::size_t>(static_cast<int>(code))];
}

// 0xC001.
void renderAccelerometer(ReplyRenderContext& ctx) {
    const auto r = ctx.read<AccelerometerReply>();
    if (!r) return;
    ctx.append(161, {orientationText(r->orientation), r->depthMetres, r->siteType.shownText(),
                     r->responseFile.shownText(), r->serialNumber.shownText()});
    // The text above is appended even when the cache has no record for this sensor number; only
    // the storing depends on the record.
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->sensor)) {
        // The block is kept as the wire bytes, so that the dialog sends back exactly what came.
        sensor->setAccelerometer(
            ctx.frame.payload.subspan(AccelerometerReply::kBlockOffset, accelerometer_block::kBytes));
    }
}

// 0xC007.
void renderAccelerometerAngles(ReplyRenderContext& ctx) {
    const auto r = ctx.read<AccelerometerAnglesReply>();
    if (!r) return;
    ctx.append(510, {r->azimuth, r->verticalAngle});
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->sensor)) {
        sensor->azimuth = r->azimuth;
        sensor->verticalAngle = r->verticalAngle;
    }
}

// 0xC002.
void renderResponse(ReplyRenderContext& ctx) {
    const auto r = ctx.read<ResponseReply>();
    if (!r) return;
    SensorParamRecord* sensor = ctx.cache.sensor(r->sensor);
    // Unlike the accelerometer replies, a response for a sensor without a record gives no text
    // either, and no problem is reported.
    if (sensor == nullptr) return;
    // The frame from its code field on, cut to the block (the setter never writes past it).
    sensor->setResponseFrame(ctx.frame.bytes);

    auto lines = [&ctx](const auto& values, std::int16_t count) {
        std::string out;
        // The count comes off the wire, so it is clamped to the array bound before it is used for
        // indexing.
        for (int k = 0; k < clampCount(count, kMaxResponsePolesZeros); ++k) {
            const auto& v = values[static_cast<std::size_t>(k)];
            // A pair that cannot be formatted is reported by `format` and left out; the remaining
            // pairs still get their lines.
            if (auto line = ctx.format("%e %e\r\n", {v[0], v[1]})) out += *line;
        }
        return out;
    };
    // String 400 takes each list as one argument, so both are joined into named strings first,
    // which also keeps them alive during the append.
    const std::string poleLines = lines(r->poles, r->poleCount);
    const std::string zeroLines = lines(r->zeros, r->zeroCount);
    ctx.append(400, {r->damping[0], r->damping[1], r->damping[2], r->naturalPeriod[0], r->naturalPeriod[1],
                     r->naturalPeriod[2], r->sensitivity[0], r->sensitivity[1], r->sensitivity[2],
                     r->normalisation, r->poleCount, poleLines, r->zeroCount, zeroLines});
}

// 0xC003 and 0xD003.
void renderRate(ReplyRenderContext& ctx) {
    const auto r = ctx.read<RateReply>();
    if (!r) return;
    // Rate and phase are both checked before the cache is touched, so a reply with a bad one opens
    // a box and stores nothing. The pointer from `rateEntry` below is dereferenced without a test
    // and relies on these checks.
    const std::int32_t rate = rateOfCode(r->rateCode);
    if (rate == 0) {
        ctx.message(185);
        return;
    }
    int phaseString = 0;
    if (r->phase == 1) {
        phaseString = 183;
    } else if (r->phase == 2) {
        phaseString = 184;
    } else {
        ctx.message(186);
        return;
    }
    if (SensorParamRecord* sensor = ctx.cache.sensor(r->sensor)) {
        *sensor->rateEntry(r->rateCode, r->phase) = {static_cast<std::int16_t>(rate), r->phase, r->enabled};
        // The table entry is stored in either case, but the sensor's current rate and phase change
        // only when the reply is flagged as the current one.
        if (r->currentFlag != 0) {
            sensor->currentRate = static_cast<std::int16_t>(rate);
            sensor->currentPhase = r->phase;
        }
    }
    // A reply without the flag updates the cache silently and returns an empty text. This stands
    // outside the record test, so a flagged rate is shown even for a sensor the cache does not
    // hold.
    if (r->currentFlag != 0) ctx.append(466, {rate, monitorString(phaseString)});
}

// 0xC006.
void renderZeroCorrection(ReplyRenderContext& ctx) {
    const auto r = ctx.read<ZeroCorrectionReply>();
    if (!r) return;
    // The flag works once: the first complete 0xC006 after it was set is taken as the echo, and
    // the next one is shown as corrections. A short reply has already returned above and leaves it
    // set. It is cleared before the box opens, because the box may block until the user closes it.
    if (ctx.doc.zeroAdjustPending) {
        // The echo of the zero-adjust command: a notice only.
        ctx.doc.zeroAdjustPending = false;
        ctx.message(235);
        return;
    }
    // The helper returns exactly three names, so the fixed indexes below are valid.
    const std::vector<std::string> names = ctx.channelNames(3);
    ctx.append(404, {names[0], r->corrections[0], names[1], r->corrections[1], names[2], r->corrections[2]});
}

// The waveform of a control word: bits 23 down to 14 as ten characters '1' or '0'.
std::string controlWaveform(std::uint32_t word) {
    std::string out;
    // The highest bit comes first: the word 0x00A00000 has bits 23 and 21 set and gives
    // "1010000000".
    for (int bit = 23; bit >= 14; --bit) out += (word >> bit) & 1U ? '1' : '0';
    return out;
}

// 0xC054.
void renderControlSignals(ReplyRenderContext& ctx) {
    const auto r = ctx.read<ControlSignalReply>();
    if (!r) return;
    SensorParamRecord* sensor = ctx.cache.sensor(r->sensor);
    if (sensor == nullptr) return;
    // The mode and all five words are stored before the mode is looked at, so they are kept even
    // when the text below leaves the words out.
    sensor->controlMode = r->mode;
    sensor->unlockSignal = r->unlockWord;
    sensor->lockSignal = r->lockWord;
    sensor->zeroSignal = r->zeroWord;
    sensor->calibrationSignal = r->calibrationWord;
    sensor->stopCalibrationSignal = r->stopCalibrationWord;

    const int letter = sensorLetter(r->sensor);
    // Modes 0 and 2 each have a text of their own that names only the sensor; any other value
    // falls through to the five paragraphs.
    if (r->mode == 0) {
        ctx.append(450, {letter});
        return;
    }
    if (r->mode == 2) {
        ctx.append(451, {letter});
        return;
    }
    // Pairs each word with its string, in the order in which the paragraphs appear in the text.
    const std::array<std::pair<int, std::uint32_t>, 5> paragraphs = {{{445, r->lockWord},
                                                                      {444, r->unlockWord},
                                                                      {446, r->calibrationWord},
                                                                      {459, r->stopCalibrationWord},
                                                                      {447, r->zeroWord}}};
    for (const auto& [id, word] : paragraphs) {
        // One word packs three values: bits 1 to 7 the start delay (0..127), bits 24 to 28 the
        // first pulse (0..31), and the waveform between them. The word 0x03A0000A gives a delay of
        // 5, a first pulse of 3 and "1010000000".
        const auto startDelay = static_cast<int>((word >> 1) & 0x7FU);
        const auto firstPulse = static_cast<int>((word >> 24) & 0x1FU);
        ctx.append(id, {letter, startDelay, firstPulse, controlWaveform(word)});
    }
}

}  // namespace

void renderStationSensorReply(ReplyRenderContext& ctx) {
    // The code table has already chosen this family. A code it sends here also needs a case below,
    // or the reply ends with an empty text and no report.
    switch (ctx.frame.code) {
        case 0xC000:
            renderStation(ctx);
            break;
        case 0xC001:
            renderAccelerometer(ctx);
            break;
        case 0xC002:
            renderResponse(ctx);
            break;
        case 0xC003:
        case 0xD003:
            renderRate(ctx);
            break;
        case 0xC006:
            renderZeroCorrection(ctx);
            break;
        case 0xC007:
            renderAccelerometerAngles(ctx);
            break;
        case 0xC054:
            renderControlSignals(ctx);
            break;
        default:
            break;
    }
}

}  // namespace monitor

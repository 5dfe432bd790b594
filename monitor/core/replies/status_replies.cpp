// Renderers of the status reports (voltages, temperature, clock, battery, GPS, memory and
// storage cards) and of the storage-management and time-service replies.
#include <string>

#include "monitor/core/replies/reply_render_context.h"

namespace monitor {
namespace {

// Turns the replies with codes 0xC060 to 0xC079 into report text, cached device values and panel
// updates. The dispatcher at the end picks one renderer by frame code, and each renderer that
// reads a payload stops without storing or showing anything when the read gives nothing. Measured
// values go to ctx.cache, while ctx.doc holds the state that links replies: the sync state kept
// from 0xC065 decides how a later 0xC066 shows the clock, and gpsReady decides who receives a
// position. Storing mostly comes before the checks that may suppress the text.
constexpr double kMilliArcSecondsPerDegree = 3600000.0;

// Scales in double and narrows to float last, so a large 32-bit input is not rounded before the
// scaling; 123 gives 12.3.
float tenths(std::int64_t value) {
    return static_cast<float>(static_cast<double>(value) * 0.1);
}

// Works like tenths with a step of 0.01: -250 gives -2.5.
float hundredths(std::int64_t value) {
    return static_cast<float>(static_cast<double>(value) * 0.01);
}

// Used share of a storage size in percent. Sizes are KB in 32 bits: the product is taken in
// double so that it cannot overflow, and a total of 0 gives 0 instead of a division by zero.
double usedPercent(std::int32_t totalKb, std::int32_t freeKb) {
    if (totalKb == 0) return 0.0;
    // With 1000 KB in total and 250 KB free the result is 75. A 32-bit product would already
    // overflow for 31,457,280 KB, since a hundred times that is 3,145,728,000.
    return (static_cast<double>(totalKb) - static_cast<double>(freeKb)) * 100.0 /
           static_cast<double>(totalKb);
}

// Divides by 1024 in double, so fractions survive: 1536 KB gives 1.5.
double megabytes(std::int32_t kb) {
    return static_cast<double>(kb) / 1024.0;
}

// Shared by 0xC061 and 0xC066, so both replies fill the same four cache fields at the same scale.
void storeVoltages(DeviceParamCache& c, const SupplyVoltagesReply& v) {
    c.externalSupplyVoltage = tenths(v.external);
    c.networkSupplyVoltage = tenths(v.network);
    c.batteryVoltage = tenths(v.battery);
    c.externalSupplyMonitorVoltage = tenths(v.monitor);
}

// 0xC060: also drops a pending restart question.
void renderStatusInterval(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StatusIntervalReply>();
    if (!r) return;
    ctx.cache.statusInterval = r->seconds;
    ctx.doc.restartFlag = RestartFlag::Nothing;
    ctx.append(276, {r->seconds});
}

// 0xC061.
void renderVoltages(ReplyRenderContext& ctx) {
    const auto r = ctx.read<SupplyVoltagesReply>();
    if (!r) return;
    storeVoltages(ctx.cache, *r);
    // The text carries two of the four voltages; the battery and monitor values are only cached
    // here.
    ctx.append(467, {ctx.cache.externalSupplyVoltage, ctx.cache.networkSupplyVoltage});
}

// 0xC062.
void renderTemperature(ReplyRenderContext& ctx) {
    const auto r = ctx.read<CaseTemperatureReply>();
    if (!r) return;
    // A wire value of 253 becomes 25.3. Text and panel below both take the cached float, so they
    // agree with it.
    ctx.cache.caseTemperature = tenths(r->tenthsCelsius);
    ctx.append(174, {ctx.cache.caseTemperature});
    ctx.effects.showTemperature(ctx.cache.caseTemperature);
}

// 0xC063. The text shows the clock error as the whole microseconds of the wire.
void renderClockError(ReplyRenderContext& ctx) {
    const auto r = ctx.read<ClockErrorReply>();
    if (!r) return;
    ctx.cache.clockError = static_cast<float>(r->clockErrorUs);
    ctx.cache.frequencyError = hundredths(r->frequencyErrorHundredthsPpb);
    ctx.append(175, {r->clockErrorUs, ctx.cache.frequencyError});
    // The final true marks the clock error as valid for display; the combined report passes a
    // condition there instead.
    ctx.effects.showTimeErrors(ctx.cache.clockError, ctx.cache.frequencyError, true);
}

// 0xC064: stored whatever the time; shown when the time is positive.
void renderBatteryCharge(ReplyRenderContext& ctx) {
    const auto r = ctx.read<BatteryChargeReply>();
    if (!r) return;
    // Only kind 1 counts as the end of a charge; any other value is treated as the start.
    const bool end = r->kind == BatteryChargeReply::kEndOfCharge;
    const float volts = tenths(r->voltsTenths);
    if (end) {
        ctx.cache.chargeEndTime = r->time;
        ctx.cache.voltageAfterCharge = volts;
    } else {
        ctx.cache.chargeStartTime = r->time;
        ctx.cache.voltageBeforeCharge = volts;
    }
    // The cache has been updated by now, so a reply with time 0 replaces an earlier charge time
    // without adding text.
    if (r->time <= 0) return;
    const auto t = ctx.localTime(r->time);
    if (!t) return;
    // Both strings receive the same list, so 385 and 373 have to take six date parts followed by
    // the voltage.
    ctx.append(end ? 385 : 373, {t->year, t->month, t->day, t->hour, t->minute, t->second, volts});
}

// 0xC065.
void renderTimeSyncState(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TimeSyncStateReply>();
    if (!r) return;
    // Kept as received, even for a state without a text of its own, because renderStatusReport
    // compares it with 3.
    ctx.doc.timeSyncState = r->state;
    switch (r->state) {
        case 1:
            ctx.appendString(478);
            break;
        case 3:
            ctx.appendString(480);
            break;
        case 12:
            ctx.appendString(520);
            break;
        case 13:
            ctx.appendString(519);
            break;
        // Every state not listed above, 0 or 2 for example, is reported as still adjusting GPS.
        default:
            ctx.appendString(479);
            break;
    }
}

// 0xC066: the cache follows every report; text and panel only while the display is on.
void renderStatusReport(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StatusReportReply>();
    if (!r) return;
    DeviceParamCache& c = ctx.cache;
    storeVoltages(c, r->voltages);
    c.caseTemperature = tenths(r->temperatureTenths);
    c.clockError = static_cast<float>(r->clockErrorUs);
    c.frequencyError = hundredths(r->frequencyErrorHundredthsPpb);
    if (!ctx.doc.statusDisplayOn) return;

    ctx.append(467, {c.externalSupplyVoltage, c.networkSupplyVoltage});
    ctx.effects.showVoltages(c.externalSupplyVoltage, c.networkSupplyVoltage, c.batteryVoltage,
                             c.externalSupplyMonitorVoltage);
    ctx.append(174, {c.caseTemperature});
    ctx.effects.showTemperature(c.caseTemperature);
    // Only state 3, GPS sync done, lets the clock error into the text. State 13, NTP sync done,
    // takes the other branch and shows the frequency error alone.
    const bool clockShown = ctx.doc.timeSyncState == 3;
    if (clockShown) {
        ctx.append(175, {r->clockErrorUs, c.frequencyError});
    } else {
        ctx.append(481, {c.frequencyError});
    }
    ctx.effects.showTimeErrors(c.clockError, c.frequencyError, clockShown);

    const std::int32_t total = r->memoryTotalKb;
    const std::int32_t free = r->memoryFreeKb;
    // A total of 2048 KB with 512 KB free prints 2.0, 0.5 and 75 percent. A total of 0 has no
    // meaningful share, so string 371 gets the two raw integers instead.
    if (total != 0) {
        ctx.append(386, {megabytes(total), megabytes(free), usedPercent(total, free)});
    } else {
        ctx.append(371, {total, free});
    }
    ctx.effects.showStorage(static_cast<float>(megabytes(total)), static_cast<float>(megabytes(free)));
}

// 0xC067: one card; cards 1 and 2 are also stored.
void renderStorageCard(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StorageCardReply>();
    if (!r) return;
    // A null pointer means that the cache keeps no record for this card number; the text below is
    // still written. The brace list fills the record by position, so its order must follow the
    // fields of StorageCardStatus.
    if (StorageCardStatus* card = ctx.cache.storageCard(r->card)) {
        *card = {r->totalKb, r->freeKb, r->writing, r->failureTime, r->card};
    }
    ctx.append(421,
               {r->card, megabytes(r->totalKb), megabytes(r->freeKb), usedPercent(r->totalKb, r->freeKb)});
    if (r->writing != 0) ctx.appendString(422);
    // 0 stands for no failure, so the date line appears only for a positive time that localTime
    // can convert.
    if (r->failureTime > 0) {
        if (const auto t = ctx.localTime(r->failureTime)) {
            ctx.append(382, {t->year, t->month, t->day, t->hour, t->minute, t->second});
        }
    }
}

// 0xC068: answers the station dialog's position request, or shows the GPS fix.
void renderGpsPosition(ReplyRenderContext& ctx) {
    const auto r = ctx.read<GpsPositionReply>();
    if (!r) return;
    // The constant is a double, so the division keeps its fraction until the final narrowing:
    // 142,200,000 gives 39.5 degrees.
    const auto latitude = static_cast<float>(r->latitude / kMilliArcSecondsPerDegree);
    const auto longitude = static_cast<float>(r->longitude / kMilliArcSecondsPerDegree);
    const float elevation = tenths(r->elevationTenths);
    // While gpsReady is false the reply belongs to the waiting dialog: it fills the request
    // fields, raises the flag and leaves cache and text alone. The next position then takes the
    // display path, unless the flag has been cleared again.
    if (!ctx.doc.gpsReady) {
        ctx.doc.gpsRequestLatitude = latitude;
        ctx.doc.gpsRequestLongitude = longitude;
        ctx.doc.gpsRequestElevation = elevation;
        ctx.doc.gpsReady = true;
        return;
    }
    ctx.cache.gpsFixTime = r->fixTime;
    ctx.cache.gpsLatitude = latitude;
    ctx.cache.gpsLongitude = longitude;
    ctx.cache.gpsElevation = elevation;
    // The fix is cached before this conversion, so a time that cannot be converted costs only the
    // text.
    if (const auto t = ctx.localTime(r->fixTime)) {
        ctx.append(
            423, {t->year, t->month, t->day, t->hour, t->minute, t->second, latitude, longitude, elevation});
    }
}

// 0xC070.
void renderStorageWrite(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StorageWriteReply>();
    if (!r) return;
    ctx.cache.storageWriteEnabled = r->state;
    // The raw state is cached, but only the value 1 reads as writing allowed.
    ctx.appendString(r->state == 1 ? 424 : 425);
}

// 0xC071.
void renderCardCleared(ReplyRenderContext& ctx) {
    const auto r = ctx.read<CardClearedReply>();
    if (!r) return;
    // Only a message is shown; the cached record of the card keeps its sizes.
    ctx.message(426, {r->card});
}

// 0xC072. String 358 holds bare '%' characters: it is appended as it stands.
void renderStorageMaintenance(ReplyRenderContext& ctx) {
    const auto r = ctx.read<StorageMaintenanceReply>();
    if (!r) return;
    ctx.cache.storageMaintenance = r->policy;
    // The sign selects the policy: 0 goes by occupied space, a negative value means none, and a
    // positive one is the number of days kept, so 30 prints string 359 with 30.
    if (r->policy == 0) {
        ctx.appendText("\r\n");
        ctx.appendString(358);
    } else if (r->policy < 0) {
        ctx.appendString(357);
    } else {
        ctx.appendText("\r\n");
        ctx.append(359, {r->policy});
    }
    ctx.appendText("\r\n");
}

// 0xC075.
void renderTimeZone(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TimeZoneReply>();
    if (!r) return;
    ctx.cache.timeZoneName = r->zoneName;
    ctx.cache.timeZoneOffset = r->negatedHours;
    // The wire counts hours with the opposite sign: GMT+8 arrives as -8 and gives 8 here. The
    // cache keeps the wire sign.
    const int hoursEast = -static_cast<int>(r->negatedHours);
    if (r->negatedHours == 0) {
        ctx.appendString(402);
    } else {
        // -8 selects string 350 with 8, while 3 selects string 353 with -3, so the argument keeps
        // its sign.
        ctx.append(r->negatedHours < 0 ? 350 : 353, {hoursEast});
    }
}

// 0xC076.
void renderTimeService(ReplyRenderContext& ctx) {
    const auto r = ctx.read<TimeServiceReply>();
    if (!r) return;
    ctx.cache.gpsSyncInterval = r->syncIntervalMinutes;
    ctx.cache.timeServiceMode = r->mode;
    // Negative means continuous synchronisation; 0 still counts as an interval and is printed as
    // such.
    if (r->syncIntervalMinutes < 0) {
        ctx.appendString(453);
    } else {
        ctx.append(374, {r->syncIntervalMinutes});
    }
    static constexpr std::string_view kModes[] = {"GPS", "IRIG", "NTP"};
    // The range test keeps the index inside the table: mode 2 reads entry 1, "IRIG". Other modes
    // are cached but add no text.
    if (r->mode >= 1 && r->mode <= 3) ctx.append(461, {kModes[r->mode - 1]});
}

// 0xC077: the factory reset is done; a restart makes it take effect.
void renderFactoryReset(ReplyRenderContext& ctx) {
    // No payload is read; the restart is sent only when the question returns true.
    if (ctx.ask(109)) ctx.effects.sendRestart();
}

}  // namespace

// Codes 0xC074, 0xC078 and 0xC079 show a fixed message without touching the payload, and a code
// without a case is ignored.
void renderStatusStorageTimeReply(ReplyRenderContext& ctx) {
    switch (ctx.frame.code) {
        case 0xC060:
            renderStatusInterval(ctx);
            break;
        case 0xC061:
            renderVoltages(ctx);
            break;
        case 0xC062:
            renderTemperature(ctx);
            break;
        case 0xC063:
            renderClockError(ctx);
            break;
        case 0xC064:
            renderBatteryCharge(ctx);
            break;
        case 0xC065:
            renderTimeSyncState(ctx);
            break;
        case 0xC066:
            renderStatusReport(ctx);
            break;
        case 0xC067:
            renderStorageCard(ctx);
            break;
        case 0xC068:
            renderGpsPosition(ctx);
            break;
        case 0xC070:
            renderStorageWrite(ctx);
            break;
        case 0xC071:
            renderCardCleared(ctx);
            break;
        case 0xC072:
            renderStorageMaintenance(ctx);
            break;
        case 0xC074:
            ctx.message(349);
            break;
        case 0xC075:
            renderTimeZone(ctx);
            break;
        case 0xC076:
            renderTimeService(ctx);
            break;
        case 0xC077:
            renderFactoryReset(ctx);
            break;
        case 0xC078:
            ctx.message(244);
            break;
        case 0xC079:
            ctx.message(243);
            break;
        default:
            break;
    }
}

}  // namespace monitor

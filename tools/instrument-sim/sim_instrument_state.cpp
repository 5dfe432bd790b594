/*
 * Builds the fixed starting parameters of the simulated instrument and gives range-checked access
 * to its sensor records. defaultInstrumentState limits the requested sensor count, fills the
 * station, has defaultSensor fill the sensor records, and then sets the services, servers and
 * alarm lists. The helpers for schedules and triggers return plain values, so nothing is kept
 * between calls. Two later steps lean on earlier ones: the GPS position copies the station's
 * converted coordinates, and the server channel lists come from the limited count.
 */
#include "tools/instrument-sim/sim_instrument_state.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace sim {
namespace {

// The station: a bedrock site near Beijing.
constexpr double kLatitude = 39.9042;
constexpr double kLongitude = 116.4074;
// Centimetres, as the station record takes them. The GPS record takes tenths of a metre, so the
// same height, 43.5 m, is 435 there.
constexpr std::int32_t kElevationCm = 4350;

// 2024-01-01 00:00:00 UTC, a Monday: the calibration schedules' and timed triggers' base.
constexpr std::int32_t kNewYear2024 = 1704067200;
constexpr std::int32_t kHour = 3600;

// Fills the part that the four calibration schedules share. How `when` is read depends on `mode`:
// mode 0 starts with the hour, as in {2, 30} for 02:30, while modes 1 to 3 put the weekday, the
// day, or the month and day ahead of the hour. A `timedStart` of 1 lets the calibration start on
// its own.
monitor::CalibrationScheduleHead scheduleHead(int s, std::int16_t timedStart, std::int32_t firstStart,
                                              std::int16_t mode, std::array<std::int16_t, 4> when) {
    monitor::CalibrationScheduleHead head;
    head.sensor = static_cast<std::int16_t>(s);
    head.timedStart = timedStart;
    head.firstStart = firstStart;
    head.mode = mode;
    head.when = when;
    return head;
}

// Trigger 1: STA/LTA, 0.1~20 Hz, windows 60 / 0.5 / 2 / 10 s, thresholds 3.00 / 2.50 / 1.50, all
// three channels vote, two votes trigger, at most 300 s.
monitor::TriggerEntry staLtaTrigger() {
    monitor::TriggerEntry t;
    t.triggerNumber = 1;
    t.kind = 1;
    t.filterBand = 1;
    // Windows are stored in tenths of a second and thresholds in hundredths, so 0.5 s becomes 5
    // and a ratio of 2.50 becomes 250.
    t.longWindowTenths = 600;
    t.shortWindowTenths = 5;
    t.verifyWindowTenths = 20;
    t.endWindowTenths = 100;
    t.triggerThreshold = 300;
    t.verifyThreshold = 250;
    t.endThreshold = 150;
    t.votes = {1, 1, 1};
    t.triggerVotes = 2;
    t.maxTriggerSeconds = 300;
    return t;
}

// Trigger 2: level trigger at 10 gal, ending under 6 gal after 5 s, the vertical and east-west
// channels vote, one vote triggers, at most 120 s.
monitor::TriggerEntry levelTrigger() {
    monitor::TriggerEntry t;
    t.triggerNumber = 2;
    t.kind = 0;
    t.filterBand = 0;
    t.endWindowTenths = 50;
    t.levelTriggerGal = 10;
    t.levelEndGal = 6;
    // The votes follow the component order UD, EW, NS that defaultSensor sets, so the last 0
    // leaves north-south without a vote.
    t.votes = {1, 1, 0};
    t.triggerVotes = 1;
    t.maxTriggerSeconds = 120;
    return t;
}

// Makes the full record of sensor `s`, which must be 0..11. The number is written into each part
// again because each part is a reply of its own and has to name its sensor. Several values shift
// with `s`, so the answers of two sensors can be told apart.
SimSensor defaultSensor(int s) {
    SimSensor sensor;
    monitor::AccelerometerReply& a = sensor.accelerometer;
    a.sensor = s;
    a.model.set("SLJ-100");
    a.text1.set("力平衡加速度计");
    char serial[16];
    // The printed number is one-based: sensor 0 becomes SIM-0001. The text needs 9 bytes with its
    // terminator, and snprintf would cut a longer one instead of running past the buffer.
    std::snprintf(serial, sizeof serial, "SIM-%04d", s + 1);
    a.serialNumber.set(serial);
    a.letter.set(std::string(1, static_cast<char>('A' + s)));
    a.depthMetres = 2 + s;
    a.siteType.set("基岩");
    // Keeps the value within 0..5, so sensor 6 starts again at 0.
    a.orientation = static_cast<float>(s % 6);
    a.responseFile.set("sens_" + std::to_string(s) + ".cfg");
    a.componentCount = 3;
    // Channels are numbered through the whole instrument from 1, three to a sensor: sensor 0 has 1
    // to 3, sensor 11 has 34 to 36.
    a.channels = {3 * s + 1, 3 * s + 2, 3 * s + 3};
    a.componentTexts[0].set("UD");
    a.componentTexts[1].set("EW");
    a.componentTexts[2].set("NS");

    sensor.angles.sensor = s;
    sensor.angles.azimuth = 1.5F + static_cast<float>(s);
    sensor.angles.verticalAngle = 0.25F;

    monitor::ResponseReply& r = sensor.response;
    r.sensor = s;
    r.normalisation = 1.0F;
    r.sensitivity = {1250.0F, 1250.5F, 1249.5F};
    r.poleCount = 2;
    // A conjugate pair at -4.443 ± 4.443i. Its magnitude is about 6.283 rad/s, a natural period of
    // 1 s, and its damping is about 0.707, so it agrees with the period and damping set below.
    // Change these values together.
    r.poles[0] = {-4.443F, 4.443F};
    r.poles[1] = {-4.443F, -4.443F};
    r.zeroCount = 2;
    r.damping = {0.7F, 0.7F, 0.7F};
    r.naturalPeriod = {1.0F, 1.0F, 1.0F};

    sensor.zeroCorrection.head = s;
    sensor.zeroCorrection.corrections = {12 + s, -8 - s, 3};

    sensor.controlSignals.sensor = static_cast<std::int16_t>(s);
    sensor.controlSignals.mode = 0;

    // Pulse calibration daily at 02:30, 1000 counts for 1 s; sine weekly on Monday at 03:00 with
    // five points; pseudo-random monthly on the 1st at 02:00; strong motion yearly on 1 January at
    // 01:00. Only the pulse calibration starts on its own.
    monitor::PulseCalibrationReply& pulse = sensor.pulseCalibration;
    // The first start and `when` state the same time twice: 2 * 3600 + 1800 is 9000 s past
    // midnight, or 02:30. A change to one needs the same change in the other.
    pulse.head = scheduleHead(s, 1, kNewYear2024 + 2 * kHour + 1800, 0, {2, 30, 0, 0});
    pulse.unitFlag = 0;
    pulse.amplitude = 1000;
    pulse.pulseWidthTenths = 10;

    monitor::SineCalibrationReply& sine = sensor.sineCalibration;
    // The base day is a Monday, so the first start falls on the weekday that `when` names.
    sine.head = scheduleHead(s, 0, kNewYear2024 + 3 * kHour, 1, {1, 3, 0, 0});
    sine.unitFlag = 0;
    const std::array<monitor::SinePointEntry, 5> points = {
        {{10, 5, 1}, {10, 10, 1}, {20, 20, 2}, {20, 50, 5}, {50, 100, 10}}};
    for (std::size_t k = 0; k < points.size(); ++k) sine.entries[k] = points[k];
    // Both counts must equal the number of points copied above.
    sine.entryCount = points.size();
    sine.pointCount = static_cast<std::int32_t>(points.size());

    monitor::PseudoRandomCalibrationReply& random = sensor.pseudoRandomCalibration;
    random.head = scheduleHead(s, 0, kNewYear2024 + 2 * kHour, 2, {1, 2, 0, 0});
    random.unitFlag = 0;
    random.amplitude = 500;
    random.codeWidthMs = 100;
    random.signalCode = 2;  // "bin10"
    random.repeatCount = 3;

    sensor.strongCalibration.head = scheduleHead(s, 0, kNewYear2024 + kHour, 3, {1, 1, 1, 0});

    sensor.calibrationWait.sensor = static_cast<std::int16_t>(s);
    sensor.calibrationWait.seconds = 60;

    sensor.triggers.sensor = s;
    // Trigger n is stored at index n - 1, and `entryCount` must cover just the entries filled
    // here.
    sensor.triggers.entries[0] = staLtaTrigger();
    sensor.triggers.entries[1] = levelTrigger();
    sensor.triggers.entryCount = 2;

    // Timed trigger 1 on 1 January 2024 at 10:00 for 60 s; 2 not set; 3 set for the next day
    // but switched off.
    monitor::TimedTriggersReply& timed = sensor.timedTriggers;
    timed.sensor = s;
    timed.triggers[0] = {1, kNewYear2024 + 10 * kHour, 60};
    timed.triggers[1] = {0, 0, 0};
    // 34 hours past the base is 10:00 on 2 January. The leading 0 switches the trigger off while
    // its time and length stay stored.
    timed.triggers[2] = {0, kNewYear2024 + 34 * kHour, 30};

    sensor.mechanicalZero.sensor = static_cast<std::uint32_t>(s);
    sensor.mechanicalZero.channels = {12000, -4000, 800 + s};

    sensor.mass.sensor = static_cast<std::int16_t>(s);
    sensor.mass.action = 0;  // unlocked

    // Minimum phase: 50, 100 and 200 samples per second; linear phase: 100 only.
    for (const int code : {4, 5, 7}) sensor.rateEnabled[static_cast<std::size_t>(code - 1)][1] = true;
    // Indexes are one below the codes: [4][0] is rate code 5 with phase 1. The current rate below,
    // code 5 with phase 2, is [4][1], which the loop has switched on.
    sensor.rateEnabled[4][0] = true;
    sensor.currentRateCode = 5;
    sensor.currentPhase = 2;
    return sensor;
}

}  // namespace

// The number is checked while still 64 bits wide, so a huge value cannot wrap into the valid
// range. The limit is the number of records, not the station's sensor count. The pointer leads
// into `state` and is good only as long as that object is.
SimSensor* simSensor(InstrumentState& state, std::int64_t number) {
    if (number < 0 || number >= monitor::kSensorRecordCount) return nullptr;
    return &state.sensors[static_cast<std::size_t>(number)];
}

// The read-only twin of the function above; both must keep the same range.
const SimSensor* simSensor(const InstrumentState& state, std::int64_t number) {
    if (number < 0 || number >= monitor::kSensorRecordCount) return nullptr;
    return &state.sensors[static_cast<std::size_t>(number)];
}

std::string channelListText(int sensorCount) {
    std::string list;
    for (int s = 0; s < sensorCount; ++s) {
        if (s > 0) list += ',';
        list += std::to_string(s);
    }
    return list;
}

// Rounds instead of cutting off, because a value such as 39.9042 has no exact binary form; it
// becomes 143655120. Values up to about 596 degrees either way fit in 32 bits, so a latitude or
// longitude cannot overflow.
std::int32_t degreesToWire(double degrees) {
    return static_cast<std::int32_t>(std::lround(degrees * 3600000.0));
}

InstrumentState defaultInstrumentState(int sensorCount) {
    // A count of 0 or less becomes 1, and 20 becomes 12.
    const int sensors = sensorCount < 1                             ? 1
                        : sensorCount > monitor::kSensorRecordCount ? monitor::kSensorRecordCount
                                                                    : sensorCount;
    InstrumentState state;
    monitor::StationReply& st = state.station;
    st.stationNumber = 12031;
    st.name.set("北京白家疃台");
    st.abbreviation.set("BJT");
    st.sensorCount = static_cast<std::int16_t>(sensors);
    st.componentCount = 3;
    st.latitude = degreesToWire(kLatitude);
    st.longitude = degreesToWire(kLongitude);
    st.elevationCm = kElevationCm;
    st.startDate.set("2008-05-12");
    st.networkCode.set("BJ");
    st.softwareVersion.set("RZ 仿真仪器 2.1");

    // Fills all the records, not just the reported ones, so each number that simSensor accepts
    // leads to a set record.
    for (int s = 0; s < monitor::kSensorRecordCount; ++s) {
        state.sensors[static_cast<std::size_t>(s)] = defaultSensor(s);
    }

    state.statusInterval.seconds = 60;

    monitor::StatusReportReply& status = state.status;
    status.voltages = {123, 118, 126, 121};  // 0.1 V: external, network, battery, monitor
    status.temperatureTenths = 235;
    status.clockErrorUs = 12;
    status.frequencyErrorHundredthsPpb = 35;
    status.memoryTotalKb = 4 * 1024 * 1024;
    status.memoryFreeKb = 3 * 1024 * 1024;

    state.timeSync.state = 3;  // GPS sync done

    state.storageCards[0] = {1, 1, 31116288, 20971520, 0};
    state.storageCards[1] = {2, 0, 31116288, 31000000, 1650000000};

    state.gps.fixTime = 1700000000;
    // Copied after the station is filled, so both replies give the same position.
    state.gps.latitude = st.latitude;
    state.gps.longitude = st.longitude;
    state.gps.elevationTenths = kElevationCm / 10;

    state.storageWrite.state = 1;
    state.storageMaintenance.policy = 0;  // by occupied space
    state.timeZone.zoneName.set("北京时间");
    // The sign is reversed: eight hours ahead of UTC is stored as -8.
    state.timeZone.negatedHours = -8;
    state.timeService.syncIntervalMinutes = 60;
    state.timeService.mode = 1;  // GPS

    state.realtimeService = {5000, 8000, 30, 4};
    state.fastService = {5001, 8100, 30, 2};
    state.thirdService = {5002, 8200, 60, 1};

    // Receive servers: 1 streams continuously to an administrator, 2 sends events with 20 s
    // before and 40 s after; 3 and 4 are not set. Addresses from the documentation range.
    const std::string channels = channelListText(sensors);
    // Each slot gets its zero-based index and a timeout, so a server that is not set still says
    // which one it is. The blocks below then overwrite what differs, such as the 60 s timeout of
    // the second server.
    for (std::size_t k = 0; k < state.activeSend.servers.size(); ++k) {
        monitor::ActiveSendEntry& e = state.activeSend.servers[k];
        e.serverIndex = static_cast<std::uint16_t>(k);
        e.timeoutSeconds = 30;
    }
    {
        monitor::ActiveSendEntry& e = state.activeSend.servers[0];
        e.enabled = 1;
        e.adminRight = 1;
        e.dataType = 0;
        e.address.set("192.0.2.10");
        e.port = 6000;
        e.channelList.set(channels);
        e.broadcast = 1;
        e.runState = 1;
    }
    {
        monitor::ActiveSendEntry& e = state.activeSend.servers[1];
        e.enabled = 1;
        e.dataType = 1;
        e.address.set("192.0.2.11");
        e.port = 6001;
        e.channelList.set(channels);
        e.secondsBefore = 20;
        e.secondsAfter = 40;
        e.timeoutSeconds = 60;
    }

    // MERIX servers: 1 streams continuously in 1 s frames, resuming up to 10 minutes; 2 to 4 are
    // not set.
    for (std::size_t k = 0; k < state.merixServers.servers.size(); ++k) {
        monitor::MerixServerEntry& e = state.merixServers.servers[k];
        e.serverIndex = static_cast<std::uint16_t>(k);
        e.timeoutSeconds = 30;
        // The limit for slots that are not set; the first server gets 600 s below, the 10 minutes
        // named above.
        e.resumeLimitSeconds = 300;
    }
    {
        monitor::MerixServerEntry& e = state.merixServers.servers[0];
        e.enabled = 1;
        e.dataType = 0;
        e.verificationCode.set("merix-sim");
        e.address.set("192.0.2.20");
        e.port = 7000;
        e.channelList.set(channels);
        e.secondsBefore = 30;
        e.secondsAfter = 30;
        e.locationCode = 0;
        e.channelCodeZ.set("HNZ");
        e.channelCodeX.set("HNE");
        e.channelCodeY.set("HNN");
        e.frameLengthCode = 1;
        e.resumeLimitSeconds = 600;
    }

    state.baudRate.baud = 115200;
    state.serialSendMode = {1, 0, 1, 1};  // answer mode, wait for a request, broadcast, run state

    state.network.ipAddress.set("192.0.2.50");
    state.network.subnetMask.set("255.255.255.0");
    state.network.gateway.set("192.0.2.1");
    state.ntpServers.names[0].set("ntp1.example.net");
    state.ntpServers.names[1].set("ntp2.example.net");

    // Both alarm lists share one type, so `kind` is what tells them apart. `count` must match the
    // numbers set.
    state.statusAlarms.kind = monitor::AlarmNumbersReply::kStatusKind;
    state.statusAlarms.count = 2;
    state.statusAlarms.numbers[0].set("13800000001");
    state.statusAlarms.numbers[1].set("13800000002");
    state.quakeAlarms.kind = monitor::AlarmNumbersReply::kQuakeKind;
    state.quakeAlarms.count = 1;
    state.quakeAlarms.numbers[0].set("13900000003");

    state.eventDecision = {1, 2, 10, 1};  // joint decision: 2 sensors within 10 s, 1 ends it
    state.intensityMethod.method = 1;     // the intensity standard
    state.intensityMethod.peakKind = 1;   // combined horizontal peak
    state.eventRecord = {1, 20, 30};
    state.eventCount.count = 12;
    return state;
}

}  // namespace sim

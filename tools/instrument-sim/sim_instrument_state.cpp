#include "tools/instrument-sim/sim_instrument_state.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace sim {
namespace {

// The station: a bedrock site near Beijing.
constexpr double kLatitude = 39.9042;
constexpr double kLongitude = 116.4074;
constexpr std::int32_t kElevationCm = 4350;

SimSensor defaultSensor(int s) {
    SimSensor sensor;
    monitor::AccelerometerReply& a = sensor.accelerometer;
    a.sensor = s;
    a.model.set("SLJ-100");
    a.text1.set("力平衡加速度计");
    char serial[16];
    std::snprintf(serial, sizeof serial, "SIM-%04d", s + 1);
    a.serialNumber.set(serial);
    a.letter.set(std::string(1, static_cast<char>('A' + s)));
    a.depthMetres = 2 + s;
    a.siteType.set("基岩");
    a.orientation = static_cast<float>(s % 6);
    a.responseFile.set("sens_" + std::to_string(s) + ".cfg");
    a.componentCount = 3;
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
    r.poles[0] = {-4.443F, 4.443F};
    r.poles[1] = {-4.443F, -4.443F};
    r.zeroCount = 2;
    r.damping = {0.7F, 0.7F, 0.7F};
    r.naturalPeriod = {1.0F, 1.0F, 1.0F};

    sensor.zeroCorrection.head = s;
    sensor.zeroCorrection.corrections = {12 + s, -8 - s, 3};

    sensor.controlSignals.sensor = static_cast<std::int16_t>(s);
    sensor.controlSignals.mode = 0;

    // Minimum phase: 50, 100 and 200 samples per second; linear phase: 100 only.
    for (const int code : {4, 5, 7}) sensor.rateEnabled[static_cast<std::size_t>(code - 1)][1] = true;
    sensor.rateEnabled[4][0] = true;
    sensor.currentRateCode = 5;
    sensor.currentPhase = 2;
    return sensor;
}

}  // namespace

SimSensor* simSensor(InstrumentState& state, std::int64_t number) {
    if (number < 0 || number >= monitor::kSensorRecordCount) return nullptr;
    return &state.sensors[static_cast<std::size_t>(number)];
}

const SimSensor* simSensor(const InstrumentState& state, std::int64_t number) {
    if (number < 0 || number >= monitor::kSensorRecordCount) return nullptr;
    return &state.sensors[static_cast<std::size_t>(number)];
}

std::int32_t degreesToWire(double degrees) {
    return static_cast<std::int32_t>(std::lround(degrees * 3600000.0));
}

InstrumentState defaultInstrumentState() {
    InstrumentState state;
    monitor::StationReply& st = state.station;
    st.stationNumber = 12031;
    st.name.set("北京白家疃台");
    st.abbreviation.set("BJT");
    st.sensorCount = 3;
    st.componentCount = 3;
    st.latitude = degreesToWire(kLatitude);
    st.longitude = degreesToWire(kLongitude);
    st.elevationCm = kElevationCm;
    st.startDate.set("2008-05-12");
    st.networkCode.set("BJ");
    st.softwareVersion.set("RZ 仿真仪器 2.1");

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
    state.gps.latitude = st.latitude;
    state.gps.longitude = st.longitude;
    state.gps.elevationTenths = kElevationCm / 10;

    state.storageWrite.state = 1;
    state.storageMaintenance.policy = 0;  // by occupied space
    state.timeZone.zoneName.set("北京时间");
    state.timeZone.negatedHours = -8;
    state.timeService.syncIntervalMinutes = 60;
    state.timeService.mode = 1;  // GPS
    return state;
}

}  // namespace sim

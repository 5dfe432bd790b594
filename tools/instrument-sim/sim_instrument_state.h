// The simulated instrument's parameters: what its queries report and its settings change.
//
// Every part is kept in the layout of the reply that reports it (protocol/reply_payloads.h),
// so a query's answer is the stored value written out as it stands, and a setting whose layout
// is the reply's (most of them) is read straight into it. Text fields hold GBK bytes, as the
// instrument sends them.
//
// `defaultInstrumentState()` is the instrument as it leaves the factory: a station with a Chinese
// name reporting three sensors (or the count asked for, 1..12), twelve fully set sensor records
// (bedrock sites, the system rate 100 samples per second with minimum phase, calibration
// schedules, two automatic triggers, timed triggers), GPS time service in sync, two storage
// cards, the network data services, receive and MERIX servers whose channel lists name the
// reported sensors, serial link, network address, NTP servers, alarm numbers, intensity method,
// event decision and event recording. The values are fixed (no clock, no randomness), so tests
// can state what the monitor must show.
//
// Plain values; the simulator's responder owns one copy (its own thread rules apply).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/param_records.h"
#include "protocol/reply_payloads.h"

namespace sim {

// One sensor of the instrument (sensors 0..11, letters A to L).
struct SimSensor {
    monitor::AccelerometerReply accelerometer;    // its `sensor` field is the sensor's number
    monitor::AccelerometerAnglesReply angles;     // likewise
    monitor::ResponseReply response;              // likewise
    monitor::ZeroCorrectionReply zeroCorrection;  // `head` carries the sensor's number
    monitor::ControlSignalReply controlSignals;   // likewise `sensor`
    // Calibration schedules; each head's `sensor` is the sensor's number.
    monitor::PulseCalibrationReply pulseCalibration;
    monitor::SineCalibrationReply sineCalibration;  // `pointCount` = `entryCount`
    monitor::PseudoRandomCalibrationReply pseudoRandomCalibration;
    monitor::StrongCalibrationReply strongCalibration;
    monitor::CalibrationWaitReply calibrationWait;  // `sensor` likewise
    // Automatic triggers: at most `kSimTriggerCapacity`, numbered 1 and up; the entry word of a
    // stored entry is 0.
    monitor::TriggerListReply triggers;
    monitor::TimedTriggersReply timedTriggers;    // `sensor` likewise
    monitor::MechanicalZeroReply mechanicalZero;  // likewise
    monitor::MassLockReply mass;                  // `action`: 0 unlocked, other locked
    // Output rates switched on, by [rate code - 1][filter phase - 1].
    std::array<std::array<bool, monitor::kFilterPhaseCount>, monitor::kRateCodeCount> rateEnabled{};
    // The system rate: rate code 1..8 and filter phase 1 (linear) or 2 (minimum).
    int currentRateCode = 5;
    int currentPhase = 2;
    std::int16_t inputRange = 0;  // 0 10 V, 1 20 V, 2 5 V, 3 2.5 V (set only: no query reports it)
};

struct InstrumentState {
    monitor::StationReply station;  // `sensorCount` is the number of sensors the instrument has
    std::array<SimSensor, monitor::kSensorRecordCount> sensors{};

    monitor::StatusIntervalReply statusInterval;  // what 0xB060 reports and 0xA060 sets
    monitor::StatusReportReply status;            // the combined status report 0xC066
    monitor::TimeSyncStateReply timeSync;
    std::array<monitor::StorageCardReply, monitor::kStorageCardCount> storageCards{};  // cards 1, 2
    monitor::GpsPositionReply gps;
    monitor::StorageWriteReply storageWrite;
    monitor::StorageMaintenanceReply storageMaintenance;
    monitor::TimeZoneReply timeZone;
    monitor::TimeServiceReply timeService;

    // Communication and services.
    monitor::DataServiceReply realtimeService;
    monitor::DataServiceReply fastService;
    monitor::DataServiceReply thirdService;  // 0xB035 / 0xA035 (the monitor never sets it)
    monitor::ActiveSendReply activeSend;
    monitor::MerixServersReply merixServers;
    monitor::BaudRateReply baudRate;
    monitor::SerialSendModeReply serialSendMode;
    monitor::NetworkAddressReply network;
    monitor::NtpServersReply ntpServers;
    monitor::AlarmNumbersReply statusAlarms;  // kind 1
    monitor::AlarmNumbersReply quakeAlarms;   // kind 2

    // Event decision, intensity method, event recording.
    monitor::EventDecisionReply eventDecision;
    monitor::IntensityMethodReply intensityMethod;
    monitor::EventRecordReply eventRecord;
    monitor::EventCountReply eventCount;
};

// The automatic triggers one sensor holds at most (what the monitor's trigger dialog lists).
inline constexpr std::size_t kSimTriggerCapacity = monitor::kMaxTriggerEntries;

// The record of sensor 0..11, or nullptr for any other number.
SimSensor* simSensor(InstrumentState& state, std::int64_t number);
const SimSensor* simSensor(const InstrumentState& state, std::int64_t number);

// Wire units of a degree value: 1/3,600,000 degree, rounded to the nearest.
std::int32_t degreesToWire(double degrees);

// The channel list of a receive or MERIX server for `sensorCount` sensors: "0,1,2" for three,
// empty for none. From eight sensors on it is longer than the 15 characters the field keeps.
std::string channelListText(int sensorCount);

// The factory state described above, reporting `sensorCount` sensors (limited to 1..12).
InstrumentState defaultInstrumentState(int sensorCount = 3);

}  // namespace sim

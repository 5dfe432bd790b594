// The instrument's parameters as it last reported them, and the document fields beside them.
//
// `DeviceParamCache` is one plain block inside the session document. The reply renderers write
// it when a reply arrives; a parameter dialog receives its address from the handler that opens
// it and pre-fills its controls from it (dialogs never write it). Nothing saves it. There is no
// validity mark: a field that no reply wrote since the last reset holds its reset value.
//
// Text fields that come from the wire are `FixedText<N>`: the reply's GBK bytes kept as they
// are, read only up to their width. Notation of the arrays of names: `ntpServers` holds 3 names
// of 20 bytes, each alarm list 20 numbers of 12 bytes (240 bytes).
//
// Counts that come from the wire (sensor count, pole and zero counts, point counts, trigger and
// alarm counts, component counts) are kept as received where a dialog sends them back, and are
// read through the clamped helpers below before anything indexes an array with them.
//
// Thread: GUI thread only (renderers run from the view's reply timer, dialogs and handlers from
// GUI commands); no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/params/restart_flag.h"
#include "platform/text/fixed_text.h"
#include "protocol/param_records.h"

namespace monitor {

// One network data service (real-time or fast).
struct DataServiceSetting {
    std::int32_t controlPort = 0;
    std::int32_t firstDataPort = 0;
    std::int16_t timeoutSeconds = 0;
    std::int16_t maxConnections = 0;

    friend bool operator==(const DataServiceSetting&, const DataServiceSetting&) = default;
};

// Storage cards 1 and 2.
struct StorageCardStatus {
    std::int32_t totalKb = 0;
    std::int32_t freeKb = 0;
    std::int32_t writingNow = 0;       // non-zero: the card being written
    std::int32_t lastFailureTime = 0;  // last read/write failure, seconds since 1970 UTC; 0 none
    std::int16_t cardNumber = 0;

    friend bool operator==(const StorageCardStatus&, const StorageCardStatus&) = default;
};

// One output rate of a sensor as the rate replies report it.
struct RateSetting {
    std::int16_t rate = 0;     // samples per second
    std::int16_t phase = 0;    // 1 linear, 2 minimum
    std::int32_t enabled = 0;  // non-zero: the rate is switched on

    friend bool operator==(const RateSetting&, const RateSetting&) = default;
};

// The head shared by the four calibration schedules.
struct CalibrationSchedule {
    std::int16_t enabled = 0;            // 1: timed start allowed
    std::int16_t mode = 0;               // 0 daily, 1 weekly, 2 monthly, 3 yearly, 4 every n hours
    std::array<std::int16_t, 4> when{};  // schedule numbers by mode; unused words 0
    std::int32_t firstStart = 0;         // seconds since 1970 UTC

    friend bool operator==(const CalibrationSchedule&, const CalibrationSchedule&) = default;
};

struct SinePoint {
    std::int16_t cycles = 0;
    std::int16_t frequencyTenths = 0;  // frequency or period in 0.1 units
    std::int16_t level = 0;            // attenuation factor, or amplitude in uA when unitFlag != 0

    friend bool operator==(const SinePoint&, const SinePoint&) = default;
};

struct SineCalibration : CalibrationSchedule {
    std::int16_t unitFlag = 0;
    std::int16_t pointCount = 0;
    std::array<SinePoint, kMaxSinePoints> points{};

    // The number of valid `points`, limited to 0..50.
    int storedPointCount() const { return clampCount(pointCount, kMaxSinePoints); }

    friend bool operator==(const SineCalibration&, const SineCalibration&) = default;
};

struct PulseCalibration : CalibrationSchedule {
    std::int16_t unitFlag = 0;  // 0 amplitude in counts, else in uA
    std::int16_t amplitude = 0;
    std::uint16_t pulseWidthTenths = 0;  // 0.1 s

    friend bool operator==(const PulseCalibration&, const PulseCalibration&) = default;
};

struct PseudoRandomCalibration : CalibrationSchedule {
    std::int16_t unitFlag = 0;
    std::int16_t amplitude = 0;
    std::uint16_t codeWidthMs = 0;
    std::int16_t signalCode = 0;  // 2 and up
    std::int16_t repeatCount = 0;

    friend bool operator==(const PseudoRandomCalibration&, const PseudoRandomCalibration&) = default;
};

struct TimedTriggerEntry {
    std::int32_t enabled = 0;
    std::int32_t triggerTime = 0;  // seconds since 1970 UTC
    std::int32_t recordSeconds = 0;

    friend bool operator==(const TimedTriggerEntry&, const TimedTriggerEntry&) = default;
};

// Offsets inside `SensorParamRecord::accelerometer`: the accelerometer reply's payload from its
// offset 4 on (block offset n = payload offset n + 4).
namespace accelerometer_block {
inline constexpr std::size_t kBytes = 208;
inline constexpr std::size_t kModel = 0, kModelWidth = 16;
inline constexpr std::size_t kText1 = 16, kText1Width = 32;  // returned unchanged by the setting
inline constexpr std::size_t kSerialNumber = 48, kSerialNumberWidth = 16;
inline constexpr std::size_t kLetter = 64, kLetterWidth = 4;
inline constexpr std::size_t kText2 = 68, kText2Width = 12;  // returned unchanged
inline constexpr std::size_t kText3 = 80, kText3Width = 16;  // returned unchanged
inline constexpr std::size_t kDepth = 96;                    // i32 metres
inline constexpr std::size_t kSiteType = 100, kSiteTypeWidth = 32;
inline constexpr std::size_t kOrientation = 132;  // f32 code 0..5
inline constexpr std::size_t kResponseFile = 136, kResponseFileWidth = 32;
inline constexpr std::size_t kComponentCount = 168;                           // i32
inline constexpr std::size_t kChannels = 172;                                 // 3 x i32
inline constexpr std::size_t kComponentTexts = 184, kComponentTextWidth = 8;  // 3 x char[8]
}  // namespace accelerometer_block

// The response block: the whole response reply from its code field on (u16 code, u16 L,
// payload, CRC). The payload starts at offset 4.
namespace response_block {
inline constexpr std::size_t kBytes = 456;
inline constexpr std::size_t kPayloadOffset = 4;
inline constexpr std::size_t kPayloadBytes = 448;
// Offsets inside the payload.
inline constexpr std::size_t kPoleCount = 20;  // i16
inline constexpr std::size_t kZeroCount = 22;  // i16
}  // namespace response_block

struct SensorParamRecord {
    std::array<std::uint8_t, accelerometer_block::kBytes> accelerometer{};
    std::int16_t currentRate = 0;   // system rate, samples per second
    std::int16_t currentPhase = 0;  // 1 linear, 2 minimum
    // Indexed [rate code − 1][phase − 1]: each (code, phase) pair the instrument reports keeps
    // its own entry, so a phase-2 reply does not overwrite the phase-1 setting of the same code.
    std::array<std::array<RateSetting, kFilterPhaseCount>, kRateCodeCount> rates{};
    SineCalibration sineCalibration;
    PulseCalibration pulseCalibration;
    CalibrationSchedule strongCalibration;
    PseudoRandomCalibration pseudoRandomCalibration;  // no reply writes it
    std::int32_t calibrationWaitSeconds = 0;
    std::int32_t triggerCount = 0;
    std::array<TriggerEntry, kMaxTriggerEntries> triggers{};
    std::int32_t inputRange = 0;  // 0 10 V, 1 20 V, 2 5 V, 3 2.5 V; no reply writes it
    std::array<std::uint8_t, response_block::kBytes> response{};
    std::int32_t controlMode = 0;  // 0 none, 2 WETR-45/95 method, other: five signal words
    std::uint32_t unlockSignal = 0;
    std::uint32_t lockSignal = 0;
    std::uint32_t zeroSignal = 0;
    std::uint32_t calibrationSignal = 0;
    std::uint32_t stopCalibrationSignal = 0;
    std::array<TimedTriggerEntry, kTimedTriggerCount> timedTriggers{};
    float azimuth = 0.0F;        // degrees
    float verticalAngle = 0.0F;  // degrees

    // Rate entries. `rateEntry` gives nullptr for a code outside 1..8 or a phase outside 1..2.
    RateSetting* rateEntry(int code, int phase);
    const RateSetting* rateEntry(int code, int phase) const;
    // The first entry (codes 1..8, phase 1 then 2) whose rate and phase equal these; nullptr
    // when none does.
    const RateSetting* findRate(int rate, int phase) const;

    // Accelerometer block. `setAccelerometer` copies at most 208 bytes and zeroes the rest.
    void setAccelerometer(std::span<const std::uint8_t> fromPayloadOffset4);
    // A text field of the block (offset and width from `accelerometer_block`), bounded by its
    // width and by the block; empty when the field does not lie inside the block.
    std::span<const std::uint8_t> accelerometerField(std::size_t offset, std::size_t width) const;
    std::string accelerometerModel() const;
    std::string accelerometerSerialNumber() const;
    std::string accelerometerSiteType() const;
    std::string accelerometerResponseFile() const;
    std::int32_t accelerometerDepth() const;
    float accelerometerOrientation() const;
    std::int32_t accelerometerComponentCount() const;  // as received
    int clampedComponentCount() const;                 // limited to 0..3
    // Channel number of component 0..2; 0 for any other component.
    std::int32_t accelerometerChannel(int component) const;

    // Response block. `setResponseFrame` clears the block and copies at most 456 bytes of the
    // frame from its code field on.
    void setResponseFrame(std::span<const std::uint8_t> fromCodeField);
    std::span<const std::uint8_t, response_block::kPayloadBytes> responsePayload() const;
    int responsePoleCount() const;  // limited to 0..25
    int responseZeroCount() const;  // limited to 0..25

    // Triggers. `storeTriggerEntries` keeps the first six whole 36-byte entries of `entries`
    // and sets `triggerCount` to the number kept.
    int storeTriggerEntries(std::span<const std::uint8_t> entries);
    int storedTriggerCount() const { return clampCount(triggerCount, kMaxTriggerEntries); }

    friend bool operator==(const SensorParamRecord&, const SensorParamRecord&) = default;
};

enum class AlarmList { Status, Quake };

// The station reply's coordinates as the cache shows them: degrees from 1/3,600,000 degree,
// metres from centimetres.
inline float stationDegrees(std::int32_t units) {
    return static_cast<float>(units / 3600000.0);
}
inline float stationMetres(std::int32_t centimetres) {
    return static_cast<float>(centimetres / 100.0);
}

struct DeviceParamCache {
    // Station part (station reply).
    std::int32_t stationNumber = 0;  // the reply's 32-bit number as sent; 31073 after a site is chosen
    FixedText<32> stationName;
    FixedText<8> stationCode;
    std::int16_t sensorCount = 0;     // as the instrument reports it; the site's count after a site is chosen
    std::int16_t componentCount = 0;  // the word after the sensor count; 3 after the new-document reset
    float latitude = 0.0F;            // degrees north; -99999.0 after a site is chosen
    float longitude = 0.0F;           // degrees east; -99999.0 after a site is chosen
    float elevation = 0.0F;           // metres; -99999.0 after a site is chosen
    // The coordinates as the station reply carried them (1/3,600,000 degree, cm), kept so that
    // the station dialog can send back an unchanged coordinate exactly; none after a reset.
    std::optional<std::int32_t> latitudeUnits;
    std::optional<std::int32_t> longitudeUnits;
    std::optional<std::int32_t> elevationCm;
    FixedText<32> startDate;
    FixedText<4> networkCode;
    FixedText<32> softwareVersion;

    // Serial link.
    std::uint16_t serialAnswerMode = 0;
    std::uint16_t serialSendAtStart = 0;
    std::uint16_t serialBroadcast = 0;
    std::uint16_t serialRunState = 0;
    std::int32_t baudRate = 0;

    DataServiceSetting realtimeService;
    DataServiceSetting fastService;
    std::array<ActiveSendEntry, kServerEntryCount> activeSend{};
    std::array<MerixServerEntry, kServerEntryCount> merixServers{};

    // GPS and time service.
    std::int32_t gpsFixTime = 0;
    float gpsLatitude = 0.0F;
    float gpsLongitude = 0.0F;
    float gpsElevation = 0.0F;
    std::int32_t gpsSyncInterval = 0;  // minutes; negative = continuous
    std::int32_t timeServiceMode = 0;  // 1 GPS, 2 IRIG, 3 NTP

    // Status.
    float externalSupplyVoltage = 0.0F;
    float networkSupplyVoltage = 0.0F;
    float batteryVoltage = 0.0F;
    float externalSupplyMonitorVoltage = 0.0F;
    float caseTemperature = 0.0F;  // degrees Celsius
    float clockError = 0.0F;       // microseconds
    float frequencyError = 0.0F;   // PPB
    std::int32_t chargeStartTime = 0;
    float voltageBeforeCharge = 0.0F;
    std::int32_t chargeEndTime = 0;
    float voltageAfterCharge = 0.0F;

    FixedText<10> timeZoneName;
    std::int16_t timeZoneOffset = 0;  // negated hours east of GMT (GMT+8 is -8)

    std::array<StorageCardStatus, kStorageCardCount> storageCards{};
    std::int16_t storageMaintenance = 0;  // 0 by occupied space, negative none, positive days kept

    FixedText<64> ipAddress;
    FixedText<64> subnetMask;
    FixedText<64> gateway;

    std::int16_t eventDecisionMode = 0;
    std::int16_t eventTriggerSensors = 0;
    std::int16_t eventTimeWindow = 0;
    std::int16_t eventEndSensors = 0;

    std::array<SensorParamRecord, kSensorRecordCount> sensors{};

    std::int32_t statusInterval = 0;       // seconds
    std::int32_t storageWriteEnabled = 0;  // 1 allowed, other stopped
    std::array<FixedText<20>, 3> ntpServers{};
    std::int32_t statusAlarmCount = 0;
    std::array<FixedText<12>, kAlarmNumberCount> statusAlarmNumbers{};
    std::int32_t quakeAlarmCount = 0;
    std::array<FixedText<12>, kAlarmNumberCount> quakeAlarmNumbers{};
    std::int32_t intensityMethod = 0;  // 0 empirical formula, 1 intensity standard
    std::array<std::int32_t, 7> intensityParams{};
    std::int32_t intensityPeakKind = 0;  // 0 largest horizontal, 1 combined horizontal, 2 combined three

    // The new-document step: everything zero, then component count 3, addresses "0.0.0.0",
    // mask "255.255.255.0".
    void resetForNewDocument();
    // Choosing a site: everything zero, then station number 31073, the low 16 bits of the
    // site's sensor count, -99999.0 coordinates, the site's address (cut to the field), gateway
    // "0.0.0.0", mask "255.255.255.0".
    void resetForSite(const SiteLinkRecord& site);

    // The record of sensor 0..11; nullptr for any other number, so that nothing is stored.
    SensorParamRecord* sensor(std::int64_t number);
    const SensorParamRecord* sensor(std::int64_t number) const;
    // Card 1 or 2; nullptr for any other number.
    StorageCardStatus* storageCard(std::int64_t cardNumber);

    // `sensorCount` limited to the twelve records: the bound of every per-sensor loop.
    int clampedSensorCount() const { return clampCount(sensorCount, kSensorRecordCount); }

    // Alarm lists: the count limited to 0..20, and storing a reply's list (count limited,
    // numbers read from `numbers` as 12-byte fields as far as it reaches).
    int storedAlarmCount(AlarmList list) const;
    const std::array<FixedText<12>, kAlarmNumberCount>& alarmNumbers(AlarmList list) const;
    void storeAlarmNumbers(AlarmList list, std::int64_t count, std::span<const std::uint8_t> numbers);

    friend bool operator==(const DeviceParamCache&, const DeviceParamCache&) = default;
};

// The document fields that the renderers write, beside the cache (not cleared with it). The
// member initialisers are the values at construction.
struct DocumentParamFields {
    RestartFlag restartFlag = RestartFlag::Nothing;
    bool gpsReady = true;  // false while a GPS position request of the station dialog is outstanding
    float gpsRequestLatitude = 0.0F;
    float gpsRequestLongitude = 0.0F;
    float gpsRequestElevation = 0.0F;
    bool statusDisplayOn = true;  // the combined status report renders text only while on
    std::int32_t eventRecordEnabled = 0;
    std::int32_t eventPreSeconds = 20;
    std::int32_t eventPostSeconds = 20;
    std::int32_t eventFileCount = 0;
    bool zeroAdjustPending = false;  // the next zero-correction reply is a notice
    std::int32_t timeSyncState = 2;  // last time-sync state (3 = GPS sync done)
};

}  // namespace monitor

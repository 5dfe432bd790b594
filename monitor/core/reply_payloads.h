// Payload layouts of the replies and events that the monitor renders, one struct per layout.
//
// Each struct lists its fields once, in wire order (`fields`); reading, writing and the size
// check all come from that one list:
//   - `parseReply<T>(payload)` reads a received payload. A payload shorter than the layout gives
//     nullopt (the renderers then show and store nothing); extra bytes after the layout are
//     ignored. Text fields are read up to their width only.
//   - `writeReply(value, writer)` appends exactly the layout's bytes; `replyFrame(value)` builds
//     the whole frame. The instrument simulator answers queries with these, so the monitor and
//     its test peer cannot disagree on a layout.
// Offsets in the comments count from the first payload byte. Integers are little-endian, f32
// an IEEE single, text fields GBK bytes zero padded to their width (`FixedText`). `Reserved`
// fields are bytes the monitor does not show; they are kept so that a frame round-trips.
//
// Every struct's size is checked at compile time against its declared payload size and against
// the least length of its code in the frame code table. Plain values; any thread.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "monitor/core/device_param_cache.h"
#include "monitor/core/fixed_text.h"
#include "monitor/core/frame_codes.h"
#include "monitor/core/instrument_frame.h"
#include "monitor/core/le_reader.h"
#include "monitor/core/le_writer.h"

namespace monitor {

template <std::size_t N>
using Reserved = std::array<std::uint8_t, N>;

// ---- Station, sensor and acquisition replies --------------------------------------------------

// 0xC000 station (the layout of the station setting 0xA000).
struct StationReply {
    static constexpr std::uint16_t kCode = 0xC000;
    static constexpr std::size_t kPayloadBytes = 128;

    std::int32_t stationNumber = 0;   // 0
    FixedText<32> name;               // 4
    FixedText<8> abbreviation;        // 36
    std::int16_t sensorCount = 0;     // 44
    std::int16_t componentCount = 0;  // 46
    std::int32_t latitude = 0;        // 48, 1/3,600,000 degree
    std::int32_t longitude = 0;       // 52, 1/3,600,000 degree
    std::int32_t elevationCm = 0;     // 56
    FixedText<32> startDate;          // 60
    FixedText<4> networkCode;         // 92
    FixedText<32> softwareVersion;    // 96

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.stationNumber), v(s.name), v(s.abbreviation), v(s.sensorCount), v(s.componentCount),
            v(s.latitude), v(s.longitude), v(s.elevationCm), v(s.startDate), v(s.networkCode),
            v(s.softwareVersion);
    }
};

// 0xC001 accelerometer (the layout of 0xA001). Everything after the sensor number is the
// 208-byte `SensorParamRecord::accelerometer` block (see accelerometer_block).
struct AccelerometerReply {
    static constexpr std::uint16_t kCode = 0xC001;
    static constexpr std::size_t kPayloadBytes = 212;
    static constexpr std::size_t kBlockOffset = 4;

    std::int32_t sensor = 0;                       // 0
    FixedText<16> model;                           // 4
    FixedText<32> text1;                           // 20, returned unchanged by the setting
    FixedText<16> serialNumber;                    // 52
    FixedText<4> letter;                           // 68
    FixedText<12> text2;                           // 72, returned unchanged
    FixedText<16> text3;                           // 84, returned unchanged
    std::int32_t depthMetres = 0;                  // 100
    FixedText<32> siteType;                        // 104
    float orientation = 0.0F;                      // 136, code 0..5
    FixedText<32> responseFile;                    // 140
    std::int32_t componentCount = 0;               // 172
    std::array<std::int32_t, 3> channels{};        // 176
    std::array<FixedText<8>, 3> componentTexts{};  // 188, returned unchanged

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.model), v(s.text1), v(s.serialNumber), v(s.letter), v(s.text2), v(s.text3),
            v(s.depthMetres), v(s.siteType), v(s.orientation), v(s.responseFile), v(s.componentCount),
            v(s.channels), v(s.componentTexts);
    }
};

// 0xC002 sensor response (the layout of 0xA002).
struct ResponseReply {
    static constexpr std::uint16_t kCode = 0xC002;
    static constexpr std::size_t kPayloadBytes = 448;

    std::int32_t sensor = 0;                                           // 0
    float normalisation = 0.0F;                                        // 4
    std::array<float, 3> sensitivity{};                                // 8, Z, E, N
    std::int16_t poleCount = 0;                                        // 20, 0..25
    std::int16_t zeroCount = 0;                                        // 22, 0..25
    std::array<std::array<float, 2>, kMaxResponsePolesZeros> poles{};  // 24, (real, imaginary)
    std::array<std::array<float, 2>, kMaxResponsePolesZeros> zeros{};  // 224
    std::array<float, 3> damping{};                                    // 424, Z, E, N
    std::array<float, 3> naturalPeriod{};                              // 436, Z, E, N

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.normalisation), v(s.sensitivity), v(s.poleCount), v(s.zeroCount), v(s.poles),
            v(s.zeros), v(s.damping), v(s.naturalPeriod);
    }
};

// 0xC003 sampling rate, and the event 0xD003 with the same layout (the layout of 0xA003).
struct RateReply {
    static constexpr std::uint16_t kCode = 0xC003;
    static constexpr std::uint16_t kEventCode = 0xD003;
    static constexpr std::size_t kPayloadBytes = 6;

    std::int16_t sensor = 0;      // 0
    std::int8_t phase = 0;        // 2: 1 linear, 2 minimum
    std::int8_t rateCode = 0;     // 3: 1..8
    std::int8_t enabled = 0;      // 4
    std::int8_t currentFlag = 0;  // 5: non-zero = the system rate

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.phase), v(s.rateCode), v(s.enabled), v(s.currentFlag);
    }
};

// 0xC006 zero correction (the layout of 0xA006).
struct ZeroCorrectionReply {
    static constexpr std::uint16_t kCode = 0xC006;
    static constexpr std::size_t kPayloadBytes = 16;

    std::int32_t head = 0;                      // 0: the setting sends 0
    std::array<std::int32_t, 3> corrections{};  // 4, 8, 12: channels 1..3, counts

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head), v(s.corrections);
    }
};

// 0xC007 accelerometer angles (the layout of 0xA007).
struct AccelerometerAnglesReply {
    static constexpr std::uint16_t kCode = 0xC007;
    static constexpr std::size_t kPayloadBytes = 12;

    std::int32_t sensor = 0;     // 0
    float azimuth = 0.0F;        // 4, degrees
    float verticalAngle = 0.0F;  // 8, degrees

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.azimuth), v(s.verticalAngle);
    }
};

// 0xC054 seismometer control signals (the layout of 0xA054). A control word holds the start
// delay in bits 1..7 (s), the first pulse width in bits 24..28 (s) and the waveform in bits
// 23 down to 14.
struct ControlSignalReply {
    static constexpr std::uint16_t kCode = 0xC054;
    static constexpr std::size_t kPayloadBytes = 24;

    std::int16_t sensor = 0;                // 0
    std::int16_t mode = 0;                  // 2: 0 none, 2 WETR-45/95, other five words
    std::uint32_t unlockWord = 0;           // 4
    std::uint32_t lockWord = 0;             // 8
    std::uint32_t zeroWord = 0;             // 12
    std::uint32_t calibrationWord = 0;      // 16
    std::uint32_t stopCalibrationWord = 0;  // 20

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.mode), v(s.unlockWord), v(s.lockWord), v(s.zeroWord), v(s.calibrationWord),
            v(s.stopCalibrationWord);
    }
};

// ---- Status, storage and time-service replies -------------------------------------------------

struct StatusIntervalReply {  // 0xC060
    static constexpr std::uint16_t kCode = 0xC060;
    static constexpr std::size_t kPayloadBytes = 2;
    std::uint16_t seconds = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.seconds);
    }
};

struct SupplyVoltagesReply {  // 0xC061, all in 0.1 V
    static constexpr std::uint16_t kCode = 0xC061;
    static constexpr std::size_t kPayloadBytes = 8;
    std::int16_t external = 0;
    std::int16_t network = 0;
    std::int16_t battery = 0;
    std::int16_t monitor = 0;  // external supply monitor
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.external), v(s.network), v(s.battery), v(s.monitor);
    }
};

struct CaseTemperatureReply {  // 0xC062
    static constexpr std::uint16_t kCode = 0xC062;
    static constexpr std::size_t kPayloadBytes = 2;
    std::int16_t tenthsCelsius = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.tenthsCelsius);
    }
};

struct ClockErrorReply {  // 0xC063
    static constexpr std::uint16_t kCode = 0xC063;
    static constexpr std::size_t kPayloadBytes = 4;
    std::int16_t clockErrorUs = 0;
    std::int16_t frequencyErrorHundredthsPpb = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.clockErrorUs), v(s.frequencyErrorHundredthsPpb);
    }
};

struct BatteryChargeReply {  // 0xC064
    static constexpr std::uint16_t kCode = 0xC064;
    static constexpr std::size_t kPayloadBytes = 10;
    static constexpr std::int16_t kEndOfCharge = 1;
    std::int32_t time = 0;         // seconds since 1970 UTC
    std::int32_t voltsTenths = 0;  // battery voltage, 0.1 V
    std::int16_t kind = 0;         // 1 end of charge, other start of charge
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.time), v(s.voltsTenths), v(s.kind);
    }
};

struct TimeSyncStateReply {  // 0xC065
    static constexpr std::uint16_t kCode = 0xC065;
    static constexpr std::size_t kPayloadBytes = 2;
    std::int16_t state =
        0;  // 1 no GPS, 3 GPS sync done, 12 adjusting NTP, 13 NTP sync done, other adjusting GPS
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.state);
    }
};

struct StatusReportReply {  // 0xC066, the combined status report
    static constexpr std::uint16_t kCode = 0xC066;
    static constexpr std::size_t kPayloadBytes = 24;
    SupplyVoltagesReply voltages;                  // 0..7, 0.1 V
    std::int16_t temperatureTenths = 0;            // 8, 0.1 degree C
    std::int16_t clockErrorUs = 0;                 // 10
    std::int16_t frequencyErrorHundredthsPpb = 0;  // 12
    Reserved<2> unused{};                          // 14
    std::int32_t memoryTotalKb = 0;                // 16
    std::int32_t memoryFreeKb = 0;                 // 20
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.voltages), v(s.temperatureTenths), v(s.clockErrorUs), v(s.frequencyErrorHundredthsPpb),
            v(s.unused), v(s.memoryTotalKb), v(s.memoryFreeKb);
    }
};

struct StorageCardReply {  // 0xC067, one card
    static constexpr std::uint16_t kCode = 0xC067;
    static constexpr std::size_t kPayloadBytes = 16;
    std::int16_t card = 0;
    std::int16_t writing = 0;  // non-zero: the card being written
    std::int32_t totalKb = 0;
    std::int32_t freeKb = 0;
    std::int32_t failureTime = 0;  // last read/write failure, seconds since 1970 UTC; 0 none
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.card), v(s.writing), v(s.totalKb), v(s.freeKb), v(s.failureTime);
    }
};

struct GpsPositionReply {  // 0xC068
    static constexpr std::uint16_t kCode = 0xC068;
    static constexpr std::size_t kPayloadBytes = 20;
    std::int32_t fixTime = 0;          // 0, seconds since 1970 UTC
    std::int32_t latitude = 0;         // 4, 1/3,600,000 degree
    Reserved<4> unused{};              // 8
    std::int32_t longitude = 0;        // 12, 1/3,600,000 degree
    std::int32_t elevationTenths = 0;  // 16, 0.1 m
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.fixTime), v(s.latitude), v(s.unused), v(s.longitude), v(s.elevationTenths);
    }
};

struct StorageWriteReply {  // 0xC070
    static constexpr std::uint16_t kCode = 0xC070;
    static constexpr std::size_t kPayloadBytes = 2;
    std::uint16_t state = 0;  // 1 writing allowed, other stopped
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.state);
    }
};

struct CardClearedReply {  // 0xC071
    static constexpr std::uint16_t kCode = 0xC071;
    static constexpr std::size_t kPayloadBytes = 2;
    std::uint16_t card = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.card);
    }
};

struct StorageMaintenanceReply {  // 0xC072
    static constexpr std::uint16_t kCode = 0xC072;
    static constexpr std::size_t kPayloadBytes = 2;
    std::int16_t policy = 0;  // 0 by occupied space, negative none, positive days kept
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.policy);
    }
};

struct TimeZoneReply {  // 0xC075
    static constexpr std::uint16_t kCode = 0xC075;
    static constexpr std::size_t kPayloadBytes = 12;
    FixedText<10> zoneName;
    std::int16_t negatedHours = 0;  // GMT+8 is -8
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.zoneName), v(s.negatedHours);
    }
};

struct TimeServiceReply {  // 0xC076
    static constexpr std::uint16_t kCode = 0xC076;
    static constexpr std::size_t kPayloadBytes = 4;
    std::int16_t syncIntervalMinutes = 0;  // negative: continuous
    std::int16_t mode = 0;                 // 1 GPS, 2 IRIG, 3 NTP
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.syncIntervalMinutes), v(s.mode);
    }
};

// ---- Unsolicited events ------------------------------------------------------------------------

struct DeviceErrorEvent {  // 0xD000
    static constexpr std::uint16_t kCode = 0xD000;
    static constexpr std::size_t kPayloadBytes = 2;
    std::int16_t errorCode = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.errorCode);
    }
};

struct TriggerStartEvent {  // 0xD0F0
    static constexpr std::uint16_t kCode = 0xD0F0;
    static constexpr std::size_t kPayloadBytes = 10;
    std::int32_t sensor = 0;
    std::int32_t time = 0;  // seconds since 1970 UTC
    std::int16_t ms = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.time), v(s.ms);
    }
};

struct TriggerEndEvent {  // 0xD0F1
    static constexpr std::uint16_t kCode = 0xD0F1;
    static constexpr std::size_t kPayloadBytes = 16;
    std::int32_t sensor = 0;
    std::int32_t triggerTime = 0;
    std::int32_t endTime = 0;
    std::int16_t triggerMs = 0;
    std::int16_t endMs = 0;
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.triggerTime), v(s.endTime), v(s.triggerMs), v(s.endMs);
    }
};

struct IntensityReportEvent {  // 0xD0F2
    static constexpr std::uint16_t kCode = 0xD0F2;
    static constexpr std::size_t kPayloadBytes = 72;
    Reserved<12> head{};                      // 0
    std::int32_t time = 0;                    // 12
    std::int32_t ms = 0;                      // 16
    float intensity = 0.0F;                   // 20
    Reserved<4> unused24{};                   // 24
    std::array<float, 2> peakAcceleration{};  // 28, 32: horizontal, gal
    std::array<float, 4> spectrum{};          // 36..48: at 1, 2, 5, 8 Hz, gal
    float predominantFrequency = 0.0F;        // 52, Hz
    float durationSeconds = 0.0F;             // 56
    std::array<float, 2> peakVelocity{};      // 60, 64: horizontal, cm/s
    Reserved<4> unused68{};                   // 68
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head), v(s.time), v(s.ms), v(s.intensity), v(s.unused24), v(s.peakAcceleration), v(s.spectrum),
            v(s.predominantFrequency), v(s.durationSeconds), v(s.peakVelocity), v(s.unused68);
    }
};

struct TauCEvent {  // 0xD0F3
    static constexpr std::uint16_t kCode = 0xD0F3;
    static constexpr std::size_t kPayloadBytes = 44;
    Reserved<4> unused{};      // 0
    FixedText<8> stationCode;  // 4
    std::int32_t time = 0;     // 12
    std::int32_t ms = 0;       // 16
    // 20..40: (tau-c, peak displacement cm) of Z, X, Y; a negative X tau-c marks a
    // single-component report.
    std::array<std::array<float, 2>, 3> tauCAndDisplacement{};
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.unused), v(s.stationCode), v(s.time), v(s.ms), v(s.tauCAndDisplacement);
    }
};

struct AmplitudeEvent {  // 0xD0F4
    static constexpr std::uint16_t kCode = 0xD0F4;
    static constexpr std::size_t kPayloadBytes = 60;
    Reserved<4> unused{};                     // 0
    FixedText<8> stationCode;                 // 4
    std::int32_t windowStart = 0;             // 12
    std::array<float, 3> peakAcceleration{};  // 16: Z, E, N, gal
    std::array<float, 3> peakVelocity{};      // 28: Z, E, N, cm/s
    std::array<float, 3> peakDisplacement{};  // 40: Z, E, N, cm
    std::int32_t kind = 0;                    // 52: 1, 2, 3, 4, 9
    float intensity = 0.0F;                   // 56
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.unused), v(s.stationCode), v(s.windowStart), v(s.peakAcceleration), v(s.peakVelocity),
            v(s.peakDisplacement), v(s.kind), v(s.intensity);
    }
};

struct FirstMotionEvent {  // 0xD0F5
    static constexpr std::uint16_t kCode = 0xD0F5;
    static constexpr std::size_t kPayloadBytes = 26;
    Reserved<4> unused{};        // 0
    FixedText<8> stationCode;    // 4
    std::int32_t time = 0;       // 12, negative = invalid
    std::int32_t ms = 0;         // 16
    Reserved<4> unused20{};      // 20
    std::int16_t direction = 0;  // 24: 1 up, -1 down
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.unused), v(s.stationCode), v(s.time), v(s.ms), v(s.unused20), v(s.direction);
    }
};

struct IntensityDetailEvent {  // 0xD0F6
    static constexpr std::uint16_t kCode = 0xD0F6;
    static constexpr std::size_t kPayloadBytes = 140;
    Reserved<12> head{};                      // 0
    std::int32_t time = 0;                    // 12
    std::int32_t ms = 0;                      // 16
    float intensity = 0.0F;                   // 20
    std::array<float, 3> peakAcceleration{};  // 24: Z, E, N, gal
    std::array<float, 3> peakVelocity{};      // 36: Z, E, N, cm/s
    std::array<float, 3> peakDisplacement{};  // 48: Z, E, N, um
    std::int32_t peakKind = 0;                // 60: 0..8
    float peakValue = 0.0F;                   // 64, gal
    // 68: [component Z, E, N][period 0.3, 1.0, 3.0 s]
    std::array<std::array<float, 3>, 3> spectralAcceleration{};
    std::array<std::array<float, 3>, 3> spectralVelocity{};  // 104
    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head), v(s.time), v(s.ms), v(s.intensity), v(s.peakAcceleration), v(s.peakVelocity),
            v(s.peakDisplacement), v(s.peakKind), v(s.peakValue), v(s.spectralAcceleration),
            v(s.spectralVelocity);
    }
};

// ---- Reading and writing ------------------------------------------------------------------------

namespace reply_wire {

template <typename T>
concept Layout = requires {
    T::kPayloadBytes;
};

template <typename T>
struct IsFixedText : std::false_type {};
template <std::size_t N>
struct IsFixedText<FixedText<N>> : std::true_type {};

template <typename T>
struct IsArray : std::false_type {};
template <typename T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Wire bytes of one field.
template <typename T>
constexpr std::size_t fieldBytes() {
    if constexpr (IsFixedText<T>::value) {
        return T::kWidth;
    } else if constexpr (IsArray<T>::value) {
        return std::tuple_size_v<T> * fieldBytes<typename T::value_type>();
    } else if constexpr (Layout<T>) {
        std::size_t total = 0;
        T probe{};
        T::fields(probe, [&total]<typename F>(F&) { total += fieldBytes<F>(); });
        return total;
    } else {
        static_assert(std::is_arithmetic_v<T>, "a wire field is a number, a text, an array or a layout");
        return sizeof(T);
    }
}

template <typename T>
void readField(LeReader& r, T& field) {
    if constexpr (IsFixedText<T>::value) {
        field.assignWire(r.bytes(T::kWidth));
    } else if constexpr (IsArray<T>::value) {
        for (auto& element : field) readField(r, element);
    } else if constexpr (Layout<T>) {
        T::fields(field, [&r](auto& f) { readField(r, f); });
    } else if constexpr (std::is_same_v<T, float>) {
        field = std::bit_cast<float>(r.u32());
    } else if constexpr (sizeof(T) == 1) {
        field = static_cast<T>(r.u8());
    } else if constexpr (sizeof(T) == 2) {
        field = static_cast<T>(r.u16());
    } else {
        static_assert(sizeof(T) == 4);
        field = static_cast<T>(r.u32());
    }
}

template <typename T>
void writeField(LeWriter& w, const T& field) {
    if constexpr (IsFixedText<T>::value) {
        std::array<std::uint8_t, T::kWidth> wire{};
        field.writeTo(wire);
        w.bytes(wire);
    } else if constexpr (IsArray<T>::value) {
        for (const auto& element : field) writeField(w, element);
    } else if constexpr (Layout<T>) {
        T::fields(field, [&w](const auto& f) { writeField(w, f); });
    } else if constexpr (std::is_same_v<T, float>) {
        w.u32(std::bit_cast<std::uint32_t>(field));
    } else if constexpr (sizeof(T) == 1) {
        w.u8(static_cast<std::uint8_t>(field));
    } else if constexpr (sizeof(T) == 2) {
        w.u16(static_cast<std::uint16_t>(field));
    } else {
        static_assert(sizeof(T) == 4);
        w.u32(static_cast<std::uint32_t>(field));
    }
}

}  // namespace reply_wire

// The bytes the layout's fields take on the wire.
template <reply_wire::Layout T>
constexpr std::size_t wireSizeOf() {
    return reply_wire::fieldBytes<T>();
}

// The layout read from the start of `payload`; nullopt when the payload is shorter.
template <reply_wire::Layout T>
std::optional<T> parseReply(std::span<const std::uint8_t> payload) {
    if (payload.size() < T::kPayloadBytes) return std::nullopt;
    LeReader r(payload.first(T::kPayloadBytes));
    T value{};
    reply_wire::readField(r, value);
    if (!r.ok()) return std::nullopt;
    return value;
}

// Appends the layout's `kPayloadBytes` bytes.
template <reply_wire::Layout T>
void writeReply(const T& value, LeWriter& w) {
    reply_wire::writeField(w, value);
}

// The whole frame (sync to CRC) carrying `value` under `code`.
template <reply_wire::Layout T>
std::vector<std::uint8_t> replyFrame(const T& value, std::uint16_t code = T::kCode) {
    InstrumentFrame frame(code);
    writeReply(value, frame.payload());
    return frame.bytes();
}

namespace reply_wire {

// The layout's size agrees with its declaration and with the code table's least length.
template <typename T>
constexpr bool layoutAgrees(std::uint16_t code = T::kCode) {
    return wireSizeOf<T>() == T::kPayloadBytes && frameCodeInfo(code).length == T::kPayloadBytes + 2;
}

static_assert(layoutAgrees<StationReply>());
static_assert(layoutAgrees<AccelerometerReply>());
static_assert(layoutAgrees<ResponseReply>());
static_assert(layoutAgrees<RateReply>() && layoutAgrees<RateReply>(RateReply::kEventCode));
static_assert(layoutAgrees<ZeroCorrectionReply>());
static_assert(layoutAgrees<AccelerometerAnglesReply>());
static_assert(layoutAgrees<ControlSignalReply>());
static_assert(layoutAgrees<StatusIntervalReply>());
static_assert(layoutAgrees<SupplyVoltagesReply>());
static_assert(layoutAgrees<CaseTemperatureReply>());
static_assert(layoutAgrees<ClockErrorReply>());
static_assert(layoutAgrees<BatteryChargeReply>());
static_assert(layoutAgrees<TimeSyncStateReply>());
static_assert(layoutAgrees<StatusReportReply>());
static_assert(layoutAgrees<StorageCardReply>());
static_assert(layoutAgrees<GpsPositionReply>());
static_assert(layoutAgrees<StorageWriteReply>());
static_assert(layoutAgrees<CardClearedReply>());
static_assert(layoutAgrees<StorageMaintenanceReply>());
static_assert(layoutAgrees<TimeZoneReply>());
static_assert(layoutAgrees<TimeServiceReply>());
static_assert(layoutAgrees<DeviceErrorEvent>());
static_assert(layoutAgrees<TriggerStartEvent>());
static_assert(layoutAgrees<TriggerEndEvent>());
static_assert(layoutAgrees<IntensityReportEvent>());
static_assert(layoutAgrees<TauCEvent>());
static_assert(layoutAgrees<AmplitudeEvent>());
static_assert(layoutAgrees<FirstMotionEvent>());
static_assert(layoutAgrees<IntensityDetailEvent>());

}  // namespace reply_wire

}  // namespace monitor

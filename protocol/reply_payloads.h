// Payload layouts of the replies and events that the monitor renders (and of the few settings
// whose payload is not their reply's layout), one struct per layout.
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
// A variable layout (sine points, trigger entries) lists its fixed part in `fields` and holds its
// entries apart (see `VariableLayout`); the entry records that the parameter cache keeps
// (ActiveSendEntry, MerixServerEntry, TriggerEntry, param_records.h) are layouts of their own.
// The reading and writing machinery is in wire_layout.h.
//
// Every struct's size is checked at compile time against its declared payload size and against
// the least length of its code in the frame code table. Plain values; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/text/fixed_text.h"
#include "protocol/frame_codes.h"
#include "protocol/param_records.h"
#include "protocol/wire_layout.h"

namespace monitor {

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

// ---- Calibration and adjustment replies --------------------------------------------------------

// The head that opens the calibration schedule replies 0xC020, 0xC021, 0xC022 and 0xC023 and
// their settings 0xA020 to 0xA023 (which send the words as u16; the bytes are the same).
struct CalibrationScheduleHead {
    static constexpr std::size_t kPayloadBytes = 18;

    std::int16_t sensor = 0;             // 0
    std::int16_t timedStart = 0;         // 2: 1 = timed start allowed
    std::int32_t firstStart = 0;         // 4: seconds since 1970 UTC; negative: the reply is ignored
    std::int16_t mode = 0;               // 8: 0 daily, 1 weekly, 2 monthly, 3 yearly, 4 every n hours
    std::array<std::int16_t, 4> when{};  // 10: schedule numbers by mode, unused words 0

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.timedStart), v(s.firstStart), v(s.mode), v(s.when);
    }
};

// 0xC020 pulse calibration schedule (the layout of 0xA020).
struct PulseCalibrationReply {
    static constexpr std::uint16_t kCode = 0xC020;
    static constexpr std::size_t kPayloadBytes = 24;

    CalibrationScheduleHead head;        // 0
    std::int16_t unitFlag = 0;           // 18: 0 amplitude in counts, else in uA
    std::int16_t amplitude = 0;          // 20
    std::uint16_t pulseWidthTenths = 0;  // 22: 0.1 s

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head), v(s.unitFlag), v(s.amplitude), v(s.pulseWidthTenths);
    }
};

// One frequency point of the sine calibration: 6 bytes.
struct SinePointEntry {
    static constexpr std::size_t kPayloadBytes = 6;

    std::int16_t cycles = 0;           // 0
    std::int16_t frequencyTenths = 0;  // 2: frequency or period x 10
    std::int16_t level = 0;            // 4: attenuation factor, or single-peak amplitude in uA

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.cycles), v(s.frequencyTenths), v(s.level);
    }
};

// 0xC021 sine calibration schedule (the layout of 0xA021): a variable layout of 24 + 6n bytes.
// The points follow the fixed part; as many are read as the point count announces (at most 50)
// and the payload holds whole.
struct SineCalibrationReply {
    static constexpr std::uint16_t kCode = 0xC021;
    static constexpr std::size_t kPayloadBytes = 24;  // the fixed part, before the points
    static constexpr std::size_t kEntryBytes = SinePointEntry::kPayloadBytes;
    static constexpr std::size_t kMaxEntries = kMaxSinePoints;

    CalibrationScheduleHead head;  // 0
    std::int16_t unitFlag = 0;     // 18: 0 the third column is an attenuation factor, else uA
    std::int32_t pointCount = 0;   // 20: n as sent
    std::array<SinePointEntry, kMaxEntries> entries{};  // 24 + 6k
    std::size_t entryCount = 0;  // points held: written after the fixed part, set when read

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head), v(s.unitFlag), v(s.pointCount);
    }
    static constexpr std::size_t announcedEntries(const SineCalibrationReply& s) {
        return static_cast<std::size_t>(clampCount(s.pointCount, kMaxSinePoints));
    }
};

// 0xC022 pseudo-random calibration schedule. The monitor does not render it; the instrument
// answers with the layout of its setting 0xA022, as the other schedule replies do.
struct PseudoRandomCalibrationReply {
    static constexpr std::uint16_t kCode = 0xC022;
    static constexpr std::uint16_t kSettingCode = 0xA022;
    static constexpr std::size_t kPayloadBytes = 28;

    CalibrationScheduleHead head;   // 0
    std::uint16_t unitFlag = 0;     // 18: 0 counts, 1 uA
    std::uint16_t amplitude = 0;    // 20: 1 to 32768
    std::uint16_t codeWidthMs = 0;  // 22
    std::uint16_t signalCode = 0;   // 24: 2 "bin10" .. 5 "bin11r"
    std::uint16_t repeatCount = 0;  // 26: 1 to 32768

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head), v(s.unitFlag), v(s.amplitude), v(s.codeWidthMs), v(s.signalCode), v(s.repeatCount);
    }
};

// 0xC023 strong-motion calibration schedule (the layout of 0xA023): the head only.
struct StrongCalibrationReply {
    static constexpr std::uint16_t kCode = 0xC023;
    static constexpr std::size_t kPayloadBytes = 18;

    CalibrationScheduleHead head;  // 0

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.head);
    }
};

// 0xC029 wait before a calibration (its setting 0xA029 carries the seconds only).
struct CalibrationWaitReply {
    static constexpr std::uint16_t kCode = 0xC029;
    static constexpr std::size_t kPayloadBytes = 4;

    std::int16_t sensor = 0;   // 0
    std::int16_t seconds = 0;  // 2

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.seconds);
    }
};

// 0xC052 seismometer mass unlocked or locked (L 8).
struct MassLockReply {
    static constexpr std::uint16_t kCode = 0xC052;
    static constexpr std::size_t kPayloadBytes = 6;

    std::int16_t sensor = 0;  // 0
    std::int16_t action = 0;  // 2: 0 unlocked, other locked
    Reserved<2> unused{};     // 4

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.action), v(s.unused);
    }
};

// 0xC069 accelerometer mechanical zero.
struct MechanicalZeroReply {
    static constexpr std::uint16_t kCode = 0xC069;
    static constexpr std::size_t kPayloadBytes = 16;

    std::uint32_t sensor = 0;                // 0
    std::array<std::int32_t, 3> channels{};  // 4, 8, 12: channels 1..3, 1/8000 mV

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.channels);
    }
};

// ---- Trigger, event decision and intensity method replies ---------------------------------------

// 0xC040 automatic triggers: a variable layout of 4 + 36n bytes, the entries `TriggerEntry`
// records (device_param_cache.h). The frame's length decides how many there are: every whole
// entry the payload holds is read, up to what the largest received frame can carry (the
// renderer keeps six).
struct TriggerListReply {
    static constexpr std::uint16_t kCode = 0xC040;
    static constexpr std::size_t kPayloadBytes = 4;  // the sensor number, before the entries
    static constexpr std::size_t kEntryBytes = TriggerEntry::kWireBytes;
    static constexpr std::size_t kMaxEntries =
        (kMaxFrameLength - kFrameCrcSize - kPayloadBytes) / kEntryBytes;

    std::int32_t sensor = 0;                          // 0
    std::array<TriggerEntry, kMaxEntries> entries{};  // 4 + 36k
    std::size_t entryCount = 0;  // entries held: written after the sensor number, set when read

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor);
    }
    static constexpr std::size_t announcedEntries(const TriggerListReply&) { return kMaxEntries; }
};

// 0xC041 event decision (the layout of 0xA041, which sends the words as u16).
struct EventDecisionReply {
    static constexpr std::uint16_t kCode = 0xC041;
    static constexpr std::size_t kPayloadBytes = 8;

    std::int16_t mode = 0;            // 0: 0 each sensor alone, other: joint decision
    std::int16_t triggerSensors = 0;  // 2: sensors that must trigger
    std::int16_t timeWindow = 0;      // 4: seconds
    std::int16_t endSensors = 0;      // 6: sensors whose end closes the event

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.mode), v(s.triggerSensors), v(s.timeWindow), v(s.endSensors);
    }
};

// One timed trigger: 12 bytes.
struct TimedTriggerSlot {
    static constexpr std::size_t kPayloadBytes = 12;

    std::int32_t enabled = 0;        // 0
    std::int32_t triggerTime = 0;    // 4: seconds since 1970 UTC; 0 or less: not set
    std::int32_t recordSeconds = 0;  // 8

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.enabled), v(s.triggerTime), v(s.recordSeconds);
    }
};

// 0xC042 timed triggers (the layout of 0xA042).
struct TimedTriggersReply {
    static constexpr std::uint16_t kCode = 0xC042;
    static constexpr std::size_t kPayloadBytes = 40;

    std::int32_t sensor = 0;                                      // 0
    std::array<TimedTriggerSlot, kTimedTriggerCount> triggers{};  // 4, 16, 28: triggers 1..3

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.triggers);
    }
};

// 0xC043 intensity method (the layout of 0xA043).
struct IntensityMethodReply {
    static constexpr std::uint16_t kCode = 0xC043;
    static constexpr std::size_t kPayloadBytes = 36;

    std::int32_t method = 0;               // 0: 0 empirical formula, 1 intensity standard
    std::array<std::int32_t, 7> params{};  // 4: kept as received (the setting sends zeros)
    std::int32_t peakKind = 0;             // 32: 0 largest horizontal, 1 combined horizontal,
                                           //     2 combined three components

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.method), v(s.params), v(s.peakKind);
    }
};

// 0xC07E event-file recording (the layout of 0xA07E, which sends the words as u16).
struct EventRecordReply {
    static constexpr std::uint16_t kCode = 0xC07E;
    static constexpr std::size_t kPayloadBytes = 6;

    std::int16_t enabled = 0;        // 0
    std::int16_t secondsBefore = 0;  // 2
    std::int16_t secondsAfter = 0;   // 4

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.enabled), v(s.secondsBefore), v(s.secondsAfter);
    }
};

// 0xC07F number of event records.
struct EventCountReply {
    static constexpr std::uint16_t kCode = 0xC07F;
    static constexpr std::size_t kPayloadBytes = 2;

    std::int16_t count = 0;

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.count);
    }
};

// ---- Communication and service replies ----------------------------------------------------------

// 0xC030 real-time and 0xC031 fast network data service, and 0xC035 (the third variant, not
// rendered); the layout of 0xA030, 0xA031 and 0xA035, which send the last two words as u16.
struct DataServiceReply {
    static constexpr std::uint16_t kCode = 0xC030;
    static constexpr std::uint16_t kFastCode = 0xC031;
    static constexpr std::uint16_t kThirdCode = 0xC035;
    static constexpr std::size_t kPayloadBytes = 12;

    std::int32_t controlPort = 0;     // 0
    std::int32_t firstDataPort = 0;   // 4
    std::int16_t timeoutSeconds = 0;  // 8
    std::int16_t maxConnections = 0;  // 10

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.controlPort), v(s.firstDataPort), v(s.timeoutSeconds), v(s.maxConnections);
    }
};

// 0xC032 receive servers for active sending (the layout of 0xA032): four 84-byte entries.
struct ActiveSendReply {
    static constexpr std::uint16_t kCode = 0xC032;
    static constexpr std::size_t kPayloadBytes = 336;

    std::array<ActiveSendEntry, kServerEntryCount> servers{};  // 0, 84, 168, 252

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.servers);
    }
};

// 0xC033 serial baud rate (the setting 0xA033 sends it as u32).
struct BaudRateReply {
    static constexpr std::uint16_t kCode = 0xC033;
    static constexpr std::size_t kPayloadBytes = 4;

    std::int32_t baud = 0;

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.baud);
    }
};

// 0xC034 serial send mode (the layout of 0xA034); each word non-zero = yes.
struct SerialSendModeReply {
    static constexpr std::uint16_t kCode = 0xC034;
    static constexpr std::size_t kPayloadBytes = 8;

    std::uint16_t answerMode = 0;   // 0
    std::uint16_t sendAtStart = 0;  // 2: send waveforms directly after start-up
    std::uint16_t broadcast = 0;    // 4: send broadcast frames
    std::uint16_t runState = 0;     // 6: send run-state frames

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.answerMode), v(s.sendAtStart), v(s.broadcast), v(s.runState);
    }
};

// 0xC037 MERIX forwarding servers: four 132-byte entries. The setting 0xA037 adds two zero
// bytes after them (L 532, the reply L 530).
struct MerixServersReply {
    static constexpr std::uint16_t kCode = 0xC037;
    static constexpr std::size_t kPayloadBytes = 528;

    std::array<MerixServerEntry, kServerEntryCount> servers{};  // 0, 132, 264, 396

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.servers);
    }
};

// 0xC073 network address (the layout of 0xA073): dotted texts.
struct NetworkAddressReply {
    static constexpr std::uint16_t kCode = 0xC073;
    static constexpr std::size_t kPayloadBytes = 132;

    FixedText<44> ipAddress;   // 0
    FixedText<44> subnetMask;  // 44
    FixedText<44> gateway;     // 88

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.ipAddress), v(s.subnetMask), v(s.gateway);
    }
};

// 0xC07C NTP servers (the layout of 0xA07C): the main server and two backups, 20 bytes each (a
// name of exactly 20 bytes has no terminator).
struct NtpServersReply {
    static constexpr std::uint16_t kCode = 0xC07C;
    static constexpr std::size_t kPayloadBytes = 60;

    std::array<FixedText<20>, 3> names{};  // 0, 20, 40

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.names);
    }
};

// 0xC07D alarm telephone numbers (the layout of 0xA07D).
struct AlarmNumbersReply {
    static constexpr std::uint16_t kCode = 0xC07D;
    static constexpr std::size_t kPayloadBytes = 244;
    static constexpr std::int16_t kStatusKind = 1;  // instrument-status alarms
    static constexpr std::int16_t kQuakeKind = 2;   // earthquake information (the reply: any other kind)

    std::int16_t kind = 0;                                   // 0
    std::int16_t count = 0;                                  // 2: 0..20 numbers valid
    std::array<FixedText<12>, kAlarmNumberCount> numbers{};  // 4 + 12k

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.kind), v(s.count), v(s.numbers);
    }
};

// ---- Settings whose payload is not their reply's layout -----------------------------------------

// 0xA005 input range (no reply renders it).
struct InputRangeSetting {
    static constexpr std::uint16_t kCode = 0xA005;
    static constexpr std::size_t kPayloadBytes = 4;

    std::uint16_t sensor = 0;     // 0
    std::uint16_t rangeCode = 0;  // 2: 0 10 V, 1 20 V, 2 5 V, 3 2.5 V

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.rangeCode);
    }
};

// 0xA029 wait before a calibration: no sensor number (the dialog sets sensor 0's).
struct CalibrationWaitSetting {
    static constexpr std::uint16_t kCode = 0xA029;
    static constexpr std::size_t kPayloadBytes = 2;

    std::uint16_t seconds = 0;  // 40..600

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.seconds);
    }
};

// 0xA040 one automatic-trigger action: the entry's first word is the action.
struct TriggerActionSetting {
    static constexpr std::uint16_t kCode = 0xA040;
    static constexpr std::size_t kPayloadBytes = 40;
    static constexpr std::int16_t kAdd = 99;
    static constexpr std::int16_t kModify = 1;
    static constexpr std::int16_t kDelete = -1;

    std::int32_t sensor = 0;  // 0
    TriggerEntry entry;       // 4: `entryWord` is the action; `triggerNumber` names the entry
                              //    to modify or delete (0 when none is selected)

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.entry);
    }
};

// 0xA052 unlock or lock the seismometer mass.
struct MassLockSetting {
    static constexpr std::uint16_t kCode = 0xA052;
    static constexpr std::size_t kPayloadBytes = 4;

    std::uint16_t sensor = 0;  // 0
    std::uint16_t action = 0;  // 2: 0 unlock, 1 lock

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.action);
    }
};

// 0xA024 to 0xA027: start a pulse, sine, pseudo-random or strong-motion calibration now.
struct CalibrationStartSetting {
    static constexpr std::size_t kPayloadBytes = 8;

    std::int32_t sensor = 0;   // 0: the prompt's argument
    std::int32_t second = -1;  // 4: always -1

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.sensor), v(s.second);
    }
};

// 0xA074 the instrument's new clock.
struct SystemTimeSetting {
    static constexpr std::uint16_t kCode = 0xA074;
    static constexpr std::size_t kPayloadBytes = 4;

    std::int32_t time = 0;  // seconds since 1970 UTC

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.time);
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

namespace reply_wire {

static_assert(layoutAgrees<StationReply>());
static_assert(layoutAgrees<AccelerometerReply>());
static_assert(layoutAgrees<ResponseReply>());
static_assert(layoutAgrees<RateReply>() && layoutAgrees<RateReply>(RateReply::kEventCode));
static_assert(layoutAgrees<ZeroCorrectionReply>());
static_assert(layoutAgrees<AccelerometerAnglesReply>());
static_assert(layoutAgrees<ControlSignalReply>());
static_assert(wireSizeOf<CalibrationScheduleHead>() == CalibrationScheduleHead::kPayloadBytes);
static_assert(layoutAgrees<PulseCalibrationReply>() && layoutAgrees<PulseCalibrationReply>(0xA020));
static_assert(layoutAgrees<SineCalibrationReply>() && layoutAgrees<SineCalibrationReply>(0xA021));
static_assert(layoutAgrees<PseudoRandomCalibrationReply>(PseudoRandomCalibrationReply::kSettingCode) &&
              layoutCovers<PseudoRandomCalibrationReply>(PseudoRandomCalibrationReply::kCode));
static_assert(layoutAgrees<StrongCalibrationReply>() && layoutAgrees<StrongCalibrationReply>(0xA023));
static_assert(layoutAgrees<CalibrationWaitReply>());
static_assert(layoutAgrees<MassLockReply>());
static_assert(layoutAgrees<MechanicalZeroReply>());
static_assert(layoutAgrees<TriggerListReply>());
static_assert(layoutAgrees<EventDecisionReply>() && layoutAgrees<EventDecisionReply>(0xA041));
static_assert(wireSizeOf<TimedTriggerSlot>() == TimedTriggerSlot::kPayloadBytes);
static_assert(layoutAgrees<TimedTriggersReply>() && layoutAgrees<TimedTriggersReply>(0xA042));
static_assert(layoutAgrees<IntensityMethodReply>() && layoutAgrees<IntensityMethodReply>(0xA043));
static_assert(layoutAgrees<EventRecordReply>() && layoutAgrees<EventRecordReply>(0xA07E));
static_assert(layoutAgrees<EventCountReply>());
static_assert(layoutAgrees<DataServiceReply>() &&
              layoutAgrees<DataServiceReply>(DataServiceReply::kFastCode) &&
              layoutAgrees<DataServiceReply>(0xA030) && layoutAgrees<DataServiceReply>(0xA031) &&
              layoutAgrees<DataServiceReply>(0xA035) &&
              layoutCovers<DataServiceReply>(DataServiceReply::kThirdCode));
static_assert(layoutAgrees<ActiveSendReply>() && layoutAgrees<ActiveSendReply>(0xA032));
static_assert(layoutAgrees<BaudRateReply>() && layoutAgrees<BaudRateReply>(0xA033));
static_assert(layoutAgrees<SerialSendModeReply>() && layoutAgrees<SerialSendModeReply>(0xA034));
static_assert(layoutAgrees<MerixServersReply>() &&
              frameCodeInfo(0xA037).length == MerixServersReply::kPayloadBytes + 4);
static_assert(layoutAgrees<NetworkAddressReply>() && layoutAgrees<NetworkAddressReply>(0xA073));
static_assert(layoutAgrees<NtpServersReply>() && layoutAgrees<NtpServersReply>(0xA07C));
static_assert(layoutAgrees<AlarmNumbersReply>() && layoutAgrees<AlarmNumbersReply>(0xA07D));
static_assert(layoutAgrees<InputRangeSetting>());
static_assert(layoutAgrees<CalibrationWaitSetting>());
static_assert(layoutAgrees<TriggerActionSetting>());
static_assert(layoutAgrees<MassLockSetting>());
static_assert(layoutAgrees<SystemTimeSetting>());
static_assert(layoutAgrees<CalibrationStartSetting>(0xA024) &&
              layoutAgrees<CalibrationStartSetting>(0xA025) &&
              layoutAgrees<CalibrationStartSetting>(0xA026) && layoutAgrees<CalibrationStartSetting>(0xA027));
static_assert(layoutAgrees<ZeroCorrectionReply>(0xA006) && layoutAgrees<EventRecordReply>(0xA07E));
// Settings whose payload is their reply's layout.
static_assert(layoutAgrees<StationReply>(0xA000) && layoutAgrees<StatusIntervalReply>(0xA060) &&
              layoutAgrees<StorageMaintenanceReply>(0xA072) && layoutAgrees<TimeZoneReply>(0xA075));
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

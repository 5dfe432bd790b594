// The instrument's parameter records that travel inside several frames: the counts that bound
// the parameter arrays, the rate codes, and the entry records of the server and trigger frames
// (ActiveSendEntry, MerixServerEntry, TriggerEntry). The entries are wire layouts
// (wire_layout.h): their fields are listed once, in wire order, and read and written from that
// list. The parameter cache (monitor/core/params) and the reply layouts keep them as they are.
// Plain values; any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/text/fixed_text.h"
#include "protocol/wire_layout.h"

namespace monitor {

inline constexpr int kSensorRecordCount = 12;  // sensors 0..11 (letters A to L)
inline constexpr int kRateCodeCount = 8;       // rate codes 1..8
inline constexpr int kFilterPhaseCount = 2;    // 1 linear, 2 minimum
inline constexpr int kMaxSinePoints = 50;
inline constexpr int kMaxTriggerEntries = 6;
inline constexpr int kTimedTriggerCount = 3;
inline constexpr int kAlarmNumberCount = 20;
inline constexpr int kMaxResponsePolesZeros = 25;
inline constexpr int kAccelerometerComponents = 3;
inline constexpr int kStorageCardCount = 2;  // cards 1 and 2
inline constexpr int kServerEntryCount = 4;  // receive servers, MERIX servers

// Samples per second of rate codes 1..8; 0 for any other code.
constexpr std::int32_t rateOfCode(int code) {
    constexpr std::int32_t kRates[kRateCodeCount] = {1, 10, 20, 50, 100, 125, 200, 500};
    return code >= 1 && code <= kRateCodeCount ? kRates[code - 1] : 0;
}

// `value` limited to 0..max: what a count from the wire may index.
constexpr int clampCount(std::int64_t value, int max) {
    return value < 0 ? 0 : value > max ? max : static_cast<int>(value);
}

// A receive server the instrument sends to on its own: one 84-byte entry of the frames 0xA032
// and 0xC032 (four entries per frame).
struct ActiveSendEntry {
    static constexpr std::size_t kWireBytes = 84;
    static constexpr std::size_t kPayloadBytes = kWireBytes;  // a layout of its own

    std::uint16_t serverIndex = 0;  // 0..3
    std::uint16_t enabled = 0;      // non-zero: sending on
    std::uint16_t adminRight = 0;   // non-zero: administrator user
    std::uint16_t dataType = 0;     // 0 continuous waveform, 1 events, other intensity data
    FixedText<44> address;          // server address text
    std::int32_t port = 0;
    FixedText<16> channelList;        // sensor numbers separated by commas
    std::uint16_t secondsBefore = 0;  // sent before an event
    std::uint16_t secondsAfter = 0;   // sent after an event
    std::uint16_t timeoutSeconds = 0;
    std::uint16_t broadcast = 0;  // 1: send broadcast frames
    std::uint16_t runState = 0;   // 1: send run-state frames
    std::uint16_t reserved = 0;   // the last two bytes (zero on the wire)

    // The entry at the start of `wire`; nullopt when `wire` is shorter than one entry.
    static std::optional<ActiveSendEntry> fromWire(std::span<const std::uint8_t> wire);
    void toWire(std::span<std::uint8_t, kWireBytes> out) const;

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.serverIndex), v(s.enabled), v(s.adminRight), v(s.dataType), v(s.address), v(s.port),
            v(s.channelList), v(s.secondsBefore), v(s.secondsAfter), v(s.timeoutSeconds), v(s.broadcast),
            v(s.runState), v(s.reserved);
    }

    friend bool operator==(const ActiveSendEntry&, const ActiveSendEntry&) = default;
};

// A MERIX forwarding server: one 132-byte entry of the frames 0xA037 and 0xC037. The
// verification code is a password: it lives in memory only and is shown masked.
struct MerixServerEntry {
    static constexpr std::size_t kWireBytes = 132;
    static constexpr std::size_t kPayloadBytes = kWireBytes;  // a layout of its own

    std::uint16_t serverIndex = 0;
    std::uint16_t enabled = 0;
    std::uint16_t adminRight = 0;
    std::uint16_t dataType = 0;  // 0 continuous, 1 events, other trigger and intensity information
    FixedText<32> verificationCode;
    FixedText<44> address;
    std::int32_t port = 0;
    FixedText<16> channelList;
    std::uint16_t secondsBefore = 0;
    std::uint16_t secondsAfter = 0;
    std::uint16_t timeoutSeconds = 0;
    std::uint16_t locationCode = 0;  // the two-digit location text as a number
    FixedText<4> channelCodeZ;
    FixedText<4> channelCodeX;
    FixedText<4> channelCodeY;
    FixedText<4> reservedCode;          // the fourth channel code, empty
    std::uint16_t frameLengthCode = 0;  // 0: 0.5 s per frame, 1: 1 s per frame
    std::uint16_t resumeLimitSeconds = 0;

    static std::optional<MerixServerEntry> fromWire(std::span<const std::uint8_t> wire);
    void toWire(std::span<std::uint8_t, kWireBytes> out) const;

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.serverIndex), v(s.enabled), v(s.adminRight), v(s.dataType), v(s.verificationCode), v(s.address),
            v(s.port), v(s.channelList), v(s.secondsBefore), v(s.secondsAfter), v(s.timeoutSeconds),
            v(s.locationCode), v(s.channelCodeZ), v(s.channelCodeX), v(s.channelCodeY), v(s.reservedCode),
            v(s.frameLengthCode), v(s.resumeLimitSeconds);
    }

    friend bool operator==(const MerixServerEntry&, const MerixServerEntry&) = default;
};

// One automatic trigger: the 36-byte entry of the frames 0xA040 and 0xC040 (18 x i16).
struct TriggerEntry {
    static constexpr std::size_t kWireBytes = 36;
    static constexpr std::size_t kPayloadBytes = kWireBytes;  // a layout of its own

    std::int16_t entryWord = 0;  // setting frame: the action (99 add, 1 modify, -1 delete); reply: kept as is
    std::int16_t triggerNumber = 0;
    std::int16_t kind = 0;        // 0 level, 1 STA/LTA, 2 STA/LTA plus level, 3 STA-LTA in gal
    std::int16_t filterBand = 0;  // 0..7
    std::int16_t longWindowTenths = 0;
    std::int16_t shortWindowTenths = 0;
    std::int16_t verifyWindowTenths = 0;
    std::int16_t endWindowTenths = 0;
    std::int16_t triggerThreshold = 0;  // 0.01 units for kinds 1 and 2, whole gal for kind 3
    std::int16_t verifyThreshold = 0;
    std::int16_t endThreshold = 0;
    std::int16_t levelTriggerGal = 0;
    std::int16_t levelEndGal = 0;
    std::array<std::int16_t, 3> votes{};  // votes of channels 1..3
    std::int16_t triggerVotes = 0;
    std::int16_t maxTriggerSeconds = 0;

    static std::optional<TriggerEntry> fromWire(std::span<const std::uint8_t> wire);
    void toWire(std::span<std::uint8_t, kWireBytes> out) const;

    template <typename Self, typename Visit>
    static constexpr void fields(Self& s, Visit&& v) {
        v(s.entryWord), v(s.triggerNumber), v(s.kind), v(s.filterBand), v(s.longWindowTenths),
            v(s.shortWindowTenths), v(s.verifyWindowTenths), v(s.endWindowTenths), v(s.triggerThreshold),
            v(s.verifyThreshold), v(s.endThreshold), v(s.levelTriggerGal), v(s.levelEndGal), v(s.votes),
            v(s.triggerVotes), v(s.maxTriggerSeconds);
    }

    friend bool operator==(const TriggerEntry&, const TriggerEntry&) = default;
};

// The codecs of the entry records, from their field lists.
namespace reply_wire {
template <typename T>
std::optional<T> entryFromWire(std::span<const std::uint8_t> wire) {
    return parseReply<T>(wire);
}
template <typename T>
void entryToWire(const T& entry, std::span<std::uint8_t> out) {
    bytes::LeWriter w;
    writeReply(entry, w);
    std::copy(w.data().begin(), w.data().end(), out.begin());
}
}  // namespace reply_wire

inline std::optional<ActiveSendEntry> ActiveSendEntry::fromWire(std::span<const std::uint8_t> wire) {
    return reply_wire::entryFromWire<ActiveSendEntry>(wire);
}
inline void ActiveSendEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    reply_wire::entryToWire(*this, out);
}
inline std::optional<MerixServerEntry> MerixServerEntry::fromWire(std::span<const std::uint8_t> wire) {
    return reply_wire::entryFromWire<MerixServerEntry>(wire);
}
inline void MerixServerEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    reply_wire::entryToWire(*this, out);
}
inline std::optional<TriggerEntry> TriggerEntry::fromWire(std::span<const std::uint8_t> wire) {
    return reply_wire::entryFromWire<TriggerEntry>(wire);
}
inline void TriggerEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    reply_wire::entryToWire(*this, out);
}

static_assert(wireSizeOf<ActiveSendEntry>() == ActiveSendEntry::kWireBytes);
static_assert(wireSizeOf<MerixServerEntry>() == MerixServerEntry::kWireBytes);
static_assert(wireSizeOf<TriggerEntry>() == TriggerEntry::kWireBytes);

}  // namespace monitor

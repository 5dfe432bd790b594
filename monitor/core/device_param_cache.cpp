#include "monitor/core/device_param_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace monitor {
namespace {

// Little-endian fields of a byte image. Callers check the image's size once before reading.
template <typename T>
T readLe(std::span<const std::uint8_t> bytes, std::size_t offset) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, T>>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[offset + i]) << (8 * i)));
    }
    return std::bit_cast<T>(value);
}

template <typename T>
void writeLe(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, T>>;
    const U bits = std::bit_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

template <std::size_t N>
void readText(FixedText<N>& field, std::span<const std::uint8_t> bytes, std::size_t offset) {
    field.assignWire(bytes.subspan(offset, N));
}

template <std::size_t N>
void writeText(const FixedText<N>& field, std::span<std::uint8_t> bytes, std::size_t offset) {
    field.writeTo(bytes.subspan(offset, N));
}

}  // namespace

// ---- ActiveSendEntry --------------------------------------------------------------------------

std::optional<ActiveSendEntry> ActiveSendEntry::fromWire(std::span<const std::uint8_t> wire) {
    if (wire.size() < kWireBytes) return std::nullopt;
    ActiveSendEntry e;
    e.serverIndex = readLe<std::uint16_t>(wire, 0);
    e.enabled = readLe<std::uint16_t>(wire, 2);
    e.adminRight = readLe<std::uint16_t>(wire, 4);
    e.dataType = readLe<std::uint16_t>(wire, 6);
    readText(e.address, wire, 8);
    e.port = readLe<std::int32_t>(wire, 52);
    readText(e.channelList, wire, 56);
    e.secondsBefore = readLe<std::uint16_t>(wire, 72);
    e.secondsAfter = readLe<std::uint16_t>(wire, 74);
    e.timeoutSeconds = readLe<std::uint16_t>(wire, 76);
    e.broadcast = readLe<std::uint16_t>(wire, 78);
    e.runState = readLe<std::uint16_t>(wire, 80);
    e.reserved = readLe<std::uint16_t>(wire, 82);
    return e;
}

void ActiveSendEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    writeLe(out, 0, serverIndex);
    writeLe(out, 2, enabled);
    writeLe(out, 4, adminRight);
    writeLe(out, 6, dataType);
    writeText(address, out, 8);
    writeLe(out, 52, port);
    writeText(channelList, out, 56);
    writeLe(out, 72, secondsBefore);
    writeLe(out, 74, secondsAfter);
    writeLe(out, 76, timeoutSeconds);
    writeLe(out, 78, broadcast);
    writeLe(out, 80, runState);
    writeLe(out, 82, reserved);
}

// ---- MerixServerEntry -------------------------------------------------------------------------

std::optional<MerixServerEntry> MerixServerEntry::fromWire(std::span<const std::uint8_t> wire) {
    if (wire.size() < kWireBytes) return std::nullopt;
    MerixServerEntry e;
    e.serverIndex = readLe<std::uint16_t>(wire, 0);
    e.enabled = readLe<std::uint16_t>(wire, 2);
    e.adminRight = readLe<std::uint16_t>(wire, 4);
    e.dataType = readLe<std::uint16_t>(wire, 6);
    readText(e.verificationCode, wire, 8);
    readText(e.address, wire, 40);
    e.port = readLe<std::int32_t>(wire, 84);
    readText(e.channelList, wire, 88);
    e.secondsBefore = readLe<std::uint16_t>(wire, 104);
    e.secondsAfter = readLe<std::uint16_t>(wire, 106);
    e.timeoutSeconds = readLe<std::uint16_t>(wire, 108);
    e.locationCode = readLe<std::uint16_t>(wire, 110);
    readText(e.channelCodeZ, wire, 112);
    readText(e.channelCodeX, wire, 116);
    readText(e.channelCodeY, wire, 120);
    readText(e.reservedCode, wire, 124);
    e.frameLengthCode = readLe<std::uint16_t>(wire, 128);
    e.resumeLimitSeconds = readLe<std::uint16_t>(wire, 130);
    return e;
}

void MerixServerEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    writeLe(out, 0, serverIndex);
    writeLe(out, 2, enabled);
    writeLe(out, 4, adminRight);
    writeLe(out, 6, dataType);
    writeText(verificationCode, out, 8);
    writeText(address, out, 40);
    writeLe(out, 84, port);
    writeText(channelList, out, 88);
    writeLe(out, 104, secondsBefore);
    writeLe(out, 106, secondsAfter);
    writeLe(out, 108, timeoutSeconds);
    writeLe(out, 110, locationCode);
    writeText(channelCodeZ, out, 112);
    writeText(channelCodeX, out, 116);
    writeText(channelCodeY, out, 120);
    writeText(reservedCode, out, 124);
    writeLe(out, 128, frameLengthCode);
    writeLe(out, 130, resumeLimitSeconds);
}

// ---- TriggerEntry -----------------------------------------------------------------------------

namespace {

// The eighteen words of a trigger entry in wire order.
template <typename Entry>
auto triggerWords(Entry& e) {
    return std::array{&e.entryWord,          &e.triggerNumber,    &e.kind,
                      &e.filterBand,         &e.longWindowTenths, &e.shortWindowTenths,
                      &e.verifyWindowTenths, &e.endWindowTenths,  &e.triggerThreshold,
                      &e.verifyThreshold,    &e.endThreshold,     &e.levelTriggerGal,
                      &e.levelEndGal,        &e.votes[0],         &e.votes[1],
                      &e.votes[2],           &e.triggerVotes,     &e.maxTriggerSeconds};
}

static_assert(std::tuple_size_v<decltype(triggerWords(std::declval<TriggerEntry&>()))> * 2 ==
              TriggerEntry::kWireBytes);

}  // namespace

std::optional<TriggerEntry> TriggerEntry::fromWire(std::span<const std::uint8_t> wire) {
    if (wire.size() < kWireBytes) return std::nullopt;
    TriggerEntry e;
    std::size_t offset = 0;
    for (std::int16_t* word : triggerWords(e)) {
        *word = readLe<std::int16_t>(wire, offset);
        offset += 2;
    }
    return e;
}

void TriggerEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    std::size_t offset = 0;
    for (const std::int16_t* word : triggerWords(*this)) {
        writeLe(std::span<std::uint8_t>(out), offset, *word);
        offset += 2;
    }
}

// ---- SensorParamRecord ------------------------------------------------------------------------

RateSetting* SensorParamRecord::rateEntry(int code, int phase) {
    if (code < 1 || code > kRateCodeCount || phase < 1 || phase > kFilterPhaseCount) return nullptr;
    return &rates[static_cast<std::size_t>(code - 1)][static_cast<std::size_t>(phase - 1)];
}

const RateSetting* SensorParamRecord::rateEntry(int code, int phase) const {
    return const_cast<SensorParamRecord*>(this)->rateEntry(code, phase);
}

const RateSetting* SensorParamRecord::findRate(int rate, int phase) const {
    for (const auto& byPhase : rates) {
        for (const RateSetting& entry : byPhase) {
            if (entry.rate == rate && entry.phase == phase) return &entry;
        }
    }
    return nullptr;
}

void SensorParamRecord::setAccelerometer(std::span<const std::uint8_t> fromPayloadOffset4) {
    accelerometer.fill(0);
    const std::size_t n = std::min(fromPayloadOffset4.size(), accelerometer.size());
    if (n > 0) std::memcpy(accelerometer.data(), fromPayloadOffset4.data(), n);
}

std::span<const std::uint8_t> SensorParamRecord::accelerometerField(std::size_t offset,
                                                                    std::size_t width) const {
    if (offset > accelerometer.size() || width > accelerometer.size() - offset) return {};
    return std::span<const std::uint8_t>(accelerometer).subspan(offset, width);
}

std::string SensorParamRecord::accelerometerModel() const {
    using namespace accelerometer_block;
    return text::readFixedField(accelerometerField(kModel, kModelWidth));
}

std::string SensorParamRecord::accelerometerSerialNumber() const {
    using namespace accelerometer_block;
    return text::readFixedField(accelerometerField(kSerialNumber, kSerialNumberWidth));
}

std::string SensorParamRecord::accelerometerSiteType() const {
    using namespace accelerometer_block;
    return text::readFixedField(accelerometerField(kSiteType, kSiteTypeWidth));
}

std::string SensorParamRecord::accelerometerResponseFile() const {
    using namespace accelerometer_block;
    return text::readFixedField(accelerometerField(kResponseFile, kResponseFileWidth));
}

std::int32_t SensorParamRecord::accelerometerDepth() const {
    return readLe<std::int32_t>(accelerometer, accelerometer_block::kDepth);
}

float SensorParamRecord::accelerometerOrientation() const {
    return readLe<float>(accelerometer, accelerometer_block::kOrientation);
}

std::int32_t SensorParamRecord::accelerometerComponentCount() const {
    return readLe<std::int32_t>(accelerometer, accelerometer_block::kComponentCount);
}

int SensorParamRecord::clampedComponentCount() const {
    return clampCount(accelerometerComponentCount(), kAccelerometerComponents);
}

std::int32_t SensorParamRecord::accelerometerChannel(int component) const {
    if (component < 0 || component >= kAccelerometerComponents) return 0;
    return readLe<std::int32_t>(accelerometer,
                                accelerometer_block::kChannels + 4 * static_cast<std::size_t>(component));
}

void SensorParamRecord::setResponseFrame(std::span<const std::uint8_t> fromCodeField) {
    response.fill(0);
    const std::size_t n = std::min(fromCodeField.size(), response.size());
    if (n > 0) std::memcpy(response.data(), fromCodeField.data(), n);
}

std::span<const std::uint8_t, response_block::kPayloadBytes> SensorParamRecord::responsePayload() const {
    return std::span<const std::uint8_t>(response)
        .subspan<response_block::kPayloadOffset, response_block::kPayloadBytes>();
}

int SensorParamRecord::responsePoleCount() const {
    return clampCount(readLe<std::int16_t>(responsePayload(), response_block::kPoleCount),
                      kMaxResponsePolesZeros);
}

int SensorParamRecord::responseZeroCount() const {
    return clampCount(readLe<std::int16_t>(responsePayload(), response_block::kZeroCount),
                      kMaxResponsePolesZeros);
}

int SensorParamRecord::storeTriggerEntries(std::span<const std::uint8_t> entries) {
    const int count =
        clampCount(static_cast<std::int64_t>(entries.size() / TriggerEntry::kWireBytes), kMaxTriggerEntries);
    for (int k = 0; k < count; ++k) {
        triggers[static_cast<std::size_t>(k)] =
            *TriggerEntry::fromWire(entries.subspan(static_cast<std::size_t>(k) * TriggerEntry::kWireBytes));
    }
    triggerCount = count;
    return count;
}

// ---- DeviceParamCache -------------------------------------------------------------------------

void DeviceParamCache::resetForNewDocument() {
    *this = DeviceParamCache{};
    componentCount = 3;
    ipAddress.set("0.0.0.0");
    gateway.set("0.0.0.0");
    subnetMask.set("255.255.255.0");
}

void DeviceParamCache::resetForSite(const SiteLinkRecord& site) {
    *this = DeviceParamCache{};
    stationNumber = 31073;
    sensorCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(site.sens_sum & 0xFFFF));
    latitude = -99999.0F;
    longitude = -99999.0F;
    elevation = -99999.0F;
    ipAddress.set(site.ip_addr);
    gateway.set("0.0.0.0");
    subnetMask.set("255.255.255.0");
}

SensorParamRecord* DeviceParamCache::sensor(std::int64_t number) {
    if (number < 0 || number >= kSensorRecordCount) return nullptr;
    return &sensors[static_cast<std::size_t>(number)];
}

const SensorParamRecord* DeviceParamCache::sensor(std::int64_t number) const {
    return const_cast<DeviceParamCache*>(this)->sensor(number);
}

StorageCardStatus* DeviceParamCache::storageCard(std::int64_t cardNumber) {
    if (cardNumber < 1 || cardNumber > kStorageCardCount) return nullptr;
    return &storageCards[static_cast<std::size_t>(cardNumber - 1)];
}

int DeviceParamCache::storedAlarmCount(AlarmList list) const {
    return clampCount(list == AlarmList::Status ? statusAlarmCount : quakeAlarmCount, kAlarmNumberCount);
}

const std::array<FixedText<12>, kAlarmNumberCount>& DeviceParamCache::alarmNumbers(AlarmList list) const {
    return list == AlarmList::Status ? statusAlarmNumbers : quakeAlarmNumbers;
}

void DeviceParamCache::storeAlarmNumbers(AlarmList list, std::int64_t count,
                                         std::span<const std::uint8_t> numbers) {
    auto& target = list == AlarmList::Status ? statusAlarmNumbers : quakeAlarmNumbers;
    (list == AlarmList::Status ? statusAlarmCount : quakeAlarmCount) = clampCount(count, kAlarmNumberCount);
    constexpr std::size_t kWidth = FixedText<12>::kWidth;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const std::size_t offset = i * kWidth;
        if (offset >= numbers.size()) {
            target[i].clear();
        } else {
            target[i].assignWire(numbers.subspan(offset, std::min(kWidth, numbers.size() - offset)));
        }
    }
}

}  // namespace monitor

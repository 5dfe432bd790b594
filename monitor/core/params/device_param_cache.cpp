/*
 * Guards access to the cached instrument parameters and decodes the raw blocks kept for each
 * sensor. The setters store reply bytes, and the getters decode them from the block on every call,
 * so no decoded copy can go stale. Numbers from outside become array indexes only after a range
 * check, and counts are clamped where they are read. The two resets start from a
 * default-constructed cache and then fill in the few values that differ.
 */
#include "monitor/core/params/device_param_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/bytes/le_reader.h"
#include "platform/bytes/le_writer.h"

namespace monitor {
namespace {

// A bounded reader of a byte image from `offset` on (a read past the image gives 0).
bytes::LeReader readerAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // An offset beyond the image must not reach `subspan`, whose behaviour would be undefined; an
    // empty span takes its place.
    return bytes::LeReader(offset <= bytes.size() ? bytes.subspan(offset) : std::span<const std::uint8_t>{});
}

float readF32(bytes::LeReader& r) {
    // Reinterprets the 32 bits without converting the number: 0x3F800000 becomes 1.0F.
    return std::bit_cast<float>(r.u32());
}

template <std::size_t N>
void readText(FixedText<N>& field, bytes::LeReader& r) {
    field.assignWire(r.bytes(N));
}

template <std::size_t N>
void writeText(const FixedText<N>& field, bytes::LeWriter& w) {
    std::array<std::uint8_t, N> wire{};
    field.writeTo(wire);
    w.bytes(wire);
}

}  // namespace

// ---- SensorParamRecord ------------------------------------------------------------------------

RateSetting* SensorParamRecord::rateEntry(int code, int phase) {
    // Codes and phases count from 1, the arrays from 0: code 3 with phase 2 is `rates[2][1]`.
    if (code < 1 || code > kRateCodeCount || phase < 1 || phase > kFilterPhaseCount) return nullptr;
    return &rates[static_cast<std::size_t>(code - 1)][static_cast<std::size_t>(phase - 1)];
}

const RateSetting* SensorParamRecord::rateEntry(int code, int phase) const {
    // Shares the range check with the other overload, which writes nothing itself; the result
    // becomes const again on return.
    return const_cast<SensorParamRecord*>(this)->rateEntry(code, phase);
}

const RateSetting* SensorParamRecord::findRate(int rate, int phase) const {
    for (const auto& byPhase : rates) {
        for (const RateSetting& entry : byPhase) {
            // `enabled` is not considered, so a switched-off rate is found too. Entries no reply
            // has filled hold rate 0 and phase 0, so a search for that pair matches the first of
            // them.
            if (entry.rate == rate && entry.phase == phase) return &entry;
        }
    }
    return nullptr;
}

void SensorParamRecord::setAccelerometer(std::span<const std::uint8_t> fromPayloadOffset4) {
    // Clearing first keeps the end of an earlier, longer reply from surviving behind a shorter
    // one.
    accelerometer.fill(0);
    const std::size_t n = std::min(fromPayloadOffset4.size(), accelerometer.size());
    // An empty span may carry a null pointer, which `memcpy` must not receive even for zero bytes.
    if (n > 0) std::memcpy(accelerometer.data(), fromPayloadOffset4.data(), n);
}

std::span<const std::uint8_t> SensorParamRecord::accelerometerField(std::size_t offset,
                                                                    std::size_t width) const {
    // Subtracting instead of adding `offset` and `width` avoids a wrapped sum. Offset 200 with
    // width 16 gives an empty span, because only 8 of the 208 bytes remain.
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
    return readerAt(accelerometer, accelerometer_block::kDepth).i32();
}

float SensorParamRecord::accelerometerOrientation() const {
    bytes::LeReader r = readerAt(accelerometer, accelerometer_block::kOrientation);
    return readF32(r);
}

std::int32_t SensorParamRecord::accelerometerComponentCount() const {
    return readerAt(accelerometer, accelerometer_block::kComponentCount).i32();
}

int SensorParamRecord::clampedComponentCount() const {
    return clampCount(accelerometerComponentCount(), kAccelerometerComponents);
}

std::int32_t SensorParamRecord::accelerometerChannel(int component) const {
    if (component < 0 || component >= kAccelerometerComponents) return 0;
    // Channels are consecutive 4-byte values: component 2 is read at 172 + 8 = 180 and ends at
    // 184, where the component texts begin.
    return readerAt(accelerometer, accelerometer_block::kChannels + 4 * static_cast<std::size_t>(component))
        .i32();
}

void SensorParamRecord::setResponseFrame(std::span<const std::uint8_t> fromCodeField) {
    response.fill(0);
    const std::size_t n = std::min(fromCodeField.size(), response.size());
    if (n > 0) std::memcpy(response.data(), fromCodeField.data(), n);
}

std::span<const std::uint8_t, response_block::kPayloadBytes> SensorParamRecord::responsePayload() const {
    // Both bounds are compile-time constants: the payload covers bytes 4 to 451 of the 456, so the
    // fixed-size span always fits, whatever length the last frame had.
    return std::span<const std::uint8_t>(response)
        .subspan<response_block::kPayloadOffset, response_block::kPayloadBytes>();
}

int SensorParamRecord::responsePoleCount() const {
    // The count's offset is relative to the payload, so it lies at byte 24 of the stored frame.
    // Bytes a short frame did not supply are zero and read as no poles.
    return clampCount(readerAt(responsePayload(), response_block::kPoleCount).i16(), kMaxResponsePolesZeros);
}

int SensorParamRecord::responseZeroCount() const {
    return clampCount(readerAt(responsePayload(), response_block::kZeroCount).i16(), kMaxResponsePolesZeros);
}

int SensorParamRecord::storeTriggerEntries(std::span<const std::uint8_t> entries) {
    // The division drops an incomplete last entry: 80 bytes hold two entries of 36, and the other
    // 8 are ignored.
    const int count =
        clampCount(static_cast<std::int64_t>(entries.size() / TriggerEntry::kWireBytes), kMaxTriggerEntries);
    for (int k = 0; k < count; ++k) {
        // The unchecked dereference relies on `count`: for every k below it, at least one whole
        // entry remains in the subspan.
        triggers[static_cast<std::size_t>(k)] =
            *TriggerEntry::fromWire(entries.subspan(static_cast<std::size_t>(k) * TriggerEntry::kWireBytes));
    }
    // Slots from `count` on keep their earlier entries, so readers must stop at
    // `storedTriggerCount`. Those leftovers still take part in `operator==`.
    triggerCount = count;
    return count;
}

// ---- DeviceParamCache -------------------------------------------------------------------------

void DeviceParamCache::resetForNewDocument() {
    *this = DeviceParamCache{};
    // Set after the whole cache was replaced; done earlier, these values would be lost.
    // `resetForSite` leaves this count at 0.
    componentCount = 3;
    ipAddress.set("0.0.0.0");
    gateway.set("0.0.0.0");
    subnetMask.set("255.255.255.0");
}

void DeviceParamCache::resetForSite(const SiteLinkRecord& site) {
    *this = DeviceParamCache{};
    stationNumber = 31073;
    // Keeps the low 16 bits as a signed word: 65548 (0x1000C) becomes 12, while 0xFFFF becomes -1.
    // Loops therefore need `clampedSensorCount`.
    sensorCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(site.sens_sum & 0xFFFF));
    // Only the displayed coordinates get this marker; the optional raw units stay empty from the
    // fresh cache.
    latitude = -99999.0F;
    longitude = -99999.0F;
    elevation = -99999.0F;
    ipAddress.set(site.ip_addr);
    gateway.set("0.0.0.0");
    subnetMask.set("255.255.255.0");
}

SensorParamRecord* DeviceParamCache::sensor(std::int64_t number) {
    // Sensors count from 0, unlike storage cards, which count from 1. The check is made on the
    // 64-bit number, before any narrowing could turn a bad number into a valid index.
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
    // Clamped again on reading because the count fields are public and can be set without
    // `storeAlarmNumbers`.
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
    // Visits every slot whatever `count` says, so no number of an earlier list remains. The count
    // is not lowered when `numbers` is too short, so counted slots can be empty.
    for (std::size_t i = 0; i < target.size(); ++i) {
        const std::size_t offset = i * kWidth;
        if (offset >= numbers.size()) {
            target[i].clear();
        } else {
            // The last field may be partial: with 30 bytes, slots 0 and 1 take 12 each, slot 2
            // takes 6, and the rest are cleared.
            target[i].assignWire(numbers.subspan(offset, std::min(kWidth, numbers.size() - offset)));
        }
    }
}

}  // namespace monitor

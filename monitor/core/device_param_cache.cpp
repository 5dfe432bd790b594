/*
 * Converts between the little-endian byte blocks exchanged with the instrument and the cached
 * parameter values. The entry types parse and write whole fixed-size images, field by field, so
 * their order of reads and writes is the wire layout. SensorParamRecord instead keeps the
 * accelerometer and response blocks as raw bytes and decodes a field each time it is asked for.
 * DeviceParamCache holds the sensor records, storage cards and alarm lists; its accessors check
 * numbers and return nullptr outside the range, and the two reset methods put the whole cache back
 * to a starting state.
 */
#include "monitor/core/device_param_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <utility>

#include "monitor/core/le_reader.h"
#include "monitor/core/le_writer.h"

namespace monitor {
namespace {

// A bounded reader of a byte image from `offset` on (a read past the image gives 0).
LeReader readerAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Taking a subspan that starts beyond the end is undefined, so such an offset gets an empty
    // reader instead.
    return LeReader(offset <= bytes.size() ? bytes.subspan(offset) : std::span<const std::uint8_t>{});
}

float readF32(LeReader& r) {
    // The four bytes are the bit pattern of the float, not an integer to convert: 0x3F800000 gives
    // 1.0.
    return std::bit_cast<float>(r.u32());
}

template <std::size_t N>
void readText(FixedText<N>& field, LeReader& r) {
    // Consumes the full N bytes whatever the length of the text, which keeps the reader in step
    // for the next field.
    field.assignWire(r.bytes(N));
}

template <std::size_t N>
void writeText(const FixedText<N>& field, LeWriter& w) {
    // Starts zeroed, so a byte that writeTo leaves alone goes out as 0. All N bytes are written,
    // to hold the following fields at their offsets.
    std::array<std::uint8_t, N> wire{};
    field.writeTo(wire);
    w.bytes(wire);
}

// Copies a finished entry into its place; the writer holds exactly the entry's bytes.
void copyOut(const LeWriter& w, std::span<std::uint8_t> out) {
    const auto data = w.data();
    // The smaller of the two sizes bounds the copy, so it can pass neither the writer's data nor
    // the destination.
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), out.size())),
              out.begin());
}

}  // namespace

// ---- ActiveSendEntry --------------------------------------------------------------------------

std::optional<ActiveSendEntry> ActiveSendEntry::fromWire(std::span<const std::uint8_t> wire) {
    // A short image is refused whole, with no half-filled entry. A longer one is accepted and only
    // its first kWireBytes are read, so a caller may pass everything from the entry's start
    // onwards.
    if (wire.size() < kWireBytes) return std::nullopt;
    LeReader r(wire.first(kWireBytes));
    ActiveSendEntry e;
    e.serverIndex = r.u16();
    e.enabled = r.u16();
    e.adminRight = r.u16();
    e.dataType = r.u16();
    readText(e.address, r);
    e.port = r.i32();
    readText(e.channelList, r);
    e.secondsBefore = r.u16();
    e.secondsAfter = r.u16();
    e.timeoutSeconds = r.u16();
    e.broadcast = r.u16();
    e.runState = r.u16();
    e.reserved = r.u16();
    return e;
}

// Must list the fields in the same order and widths as fromWire; a change in one needs the same
// change in the other, or every later field shifts.
void ActiveSendEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    LeWriter w;
    w.u16(serverIndex).u16(enabled).u16(adminRight).u16(dataType);
    writeText(address, w);
    w.i32(port);
    writeText(channelList, w);
    w.u16(secondsBefore).u16(secondsAfter).u16(timeoutSeconds).u16(broadcast).u16(runState).u16(reserved);
    copyOut(w, out);
}

// ---- MerixServerEntry -------------------------------------------------------------------------

std::optional<MerixServerEntry> MerixServerEntry::fromWire(std::span<const std::uint8_t> wire) {
    if (wire.size() < kWireBytes) return std::nullopt;
    LeReader r(wire.first(kWireBytes));
    MerixServerEntry e;
    e.serverIndex = r.u16();
    e.enabled = r.u16();
    e.adminRight = r.u16();
    e.dataType = r.u16();
    readText(e.verificationCode, r);
    readText(e.address, r);
    e.port = r.i32();
    readText(e.channelList, r);
    e.secondsBefore = r.u16();
    e.secondsAfter = r.u16();
    e.timeoutSeconds = r.u16();
    e.locationCode = r.u16();
    readText(e.channelCodeZ, r);
    readText(e.channelCodeX, r);
    readText(e.channelCodeY, r);
    readText(e.reservedCode, r);
    e.frameLengthCode = r.u16();
    e.resumeLimitSeconds = r.u16();
    return e;
}

// Mirrors the field order of fromWire. The verification code stands before the address here, so
// the layout differs from ActiveSendEntry from that point on.
void MerixServerEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    LeWriter w;
    w.u16(serverIndex).u16(enabled).u16(adminRight).u16(dataType);
    writeText(verificationCode, w);
    writeText(address, w);
    w.i32(port);
    writeText(channelList, w);
    w.u16(secondsBefore).u16(secondsAfter).u16(timeoutSeconds).u16(locationCode);
    writeText(channelCodeZ, w);
    writeText(channelCodeX, w);
    writeText(channelCodeY, w);
    writeText(reservedCode, w);
    w.u16(frameLengthCode).u16(resumeLimitSeconds);
    copyOut(w, out);
}

// ---- TriggerEntry -----------------------------------------------------------------------------

namespace {

// The eighteen words of a trigger entry in wire order.
template <typename Entry>
auto triggerWords(Entry& e) {
    // Pointers rather than values, so one list serves both directions: fromWire stores through
    // them and toWire, where Entry is const, reads through them. All members listed must have the
    // same type for the array to be deduced. The pointers are valid only while the entry lives.
    return std::array{&e.entryWord,          &e.triggerNumber,    &e.kind,
                      &e.filterBand,         &e.longWindowTenths, &e.shortWindowTenths,
                      &e.verifyWindowTenths, &e.endWindowTenths,  &e.triggerThreshold,
                      &e.verifyThreshold,    &e.endThreshold,     &e.levelTriggerGal,
                      &e.levelEndGal,        &e.votes[0],         &e.votes[1],
                      &e.votes[2],           &e.triggerVotes,     &e.maxTriggerSeconds};
}

// Eighteen words of two bytes make 36. Adding or dropping a word without adjusting kWireBytes
// stops the build here.
static_assert(std::tuple_size_v<decltype(triggerWords(std::declval<TriggerEntry&>()))> * 2 ==
              TriggerEntry::kWireBytes);

}  // namespace

std::optional<TriggerEntry> TriggerEntry::fromWire(std::span<const std::uint8_t> wire) {
    if (wire.size() < kWireBytes) return std::nullopt;
    LeReader r(wire.first(kWireBytes));
    TriggerEntry e;
    for (std::int16_t* word : triggerWords(e)) *word = r.i16();
    return e;
}

void TriggerEntry::toWire(std::span<std::uint8_t, kWireBytes> out) const {
    LeWriter w;
    for (const std::int16_t* word : triggerWords(*this)) w.i16(*word);
    copyOut(w, out);
}

// ---- SensorParamRecord ------------------------------------------------------------------------

RateSetting* SensorParamRecord::rateEntry(int code, int phase) {
    // Both numbers count from 1: code 1 with phase 2 is rates[0][1]. Anything outside the table
    // gives nullptr, which callers must check.
    if (code < 1 || code > kRateCodeCount || phase < 1 || phase > kFilterPhaseCount) return nullptr;
    return &rates[static_cast<std::size_t>(code - 1)][static_cast<std::size_t>(phase - 1)];
}

const RateSetting* SensorParamRecord::rateEntry(int code, int phase) const {
    // The non-const overload only computes an address and changes nothing, so casting const away
    // is harmless; the result is const again.
    return const_cast<SensorParamRecord*>(this)->rateEntry(code, phase);
}

// Searches by the rate and phase stored in the entries, not by their position as rateEntry does.
// The first match wins, and nullptr means that no entry holds the pair.
const RateSetting* SensorParamRecord::findRate(int rate, int phase) const {
    for (const auto& byPhase : rates) {
        for (const RateSetting& entry : byPhase) {
            if (entry.rate == rate && entry.phase == phase) return &entry;
        }
    }
    return nullptr;
}

void SensorParamRecord::setAccelerometer(std::span<const std::uint8_t> fromPayloadOffset4) {
    // Cleared first, so a shorter payload leaves no bytes of the previous one behind; a longer
    // payload is cut to the block's size.
    accelerometer.fill(0);
    const std::size_t n = std::min(fromPayloadOffset4.size(), accelerometer.size());
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(accelerometer.data(), fromPayloadOffset4.data(), n);
}

std::span<const std::uint8_t> SensorParamRecord::accelerometerField(std::size_t offset,
                                                                    std::size_t width) const {
    // The offset is tested first, so the subtraction cannot wrap below zero; adding offset and
    // width instead could overflow. A field that does not fit entirely gives an empty span, never
    // a partial one.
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
    LeReader r = readerAt(accelerometer, accelerometer_block::kOrientation);
    return readF32(r);
}

std::int32_t SensorParamRecord::accelerometerComponentCount() const {
    return readerAt(accelerometer, accelerometer_block::kComponentCount).i32();
}

int SensorParamRecord::clampedComponentCount() const {
    // The stored count is whatever the block's bytes say, so code that loops over the components
    // should use this one and not the raw accessor.
    return clampCount(accelerometerComponentCount(), kAccelerometerComponents);
}

std::int32_t SensorParamRecord::accelerometerChannel(int component) const {
    // Components count from 0 with four bytes each: component 2 is read at kChannels + 8. An index
    // outside the range gives 0, which cannot be told from a stored 0.
    if (component < 0 || component >= kAccelerometerComponents) return 0;
    return readerAt(accelerometer, accelerometer_block::kChannels + 4 * static_cast<std::size_t>(component))
        .i32();
}

void SensorParamRecord::setResponseFrame(std::span<const std::uint8_t> fromCodeField) {
    // Same rule as setAccelerometer: clear, then copy what fits. The bytes start at the code
    // field, so the payload lies kPayloadOffset further in.
    response.fill(0);
    const std::size_t n = std::min(fromCodeField.size(), response.size());
    if (n > 0) std::memcpy(response.data(), fromCodeField.data(), n);
}

std::span<const std::uint8_t, response_block::kPayloadBytes> SensorParamRecord::responsePayload() const {
    // A view into `response`, not a copy: it lasts as long as the record and shows the new bytes
    // after the next setResponseFrame.
    return std::span<const std::uint8_t>(response)
        .subspan<response_block::kPayloadOffset, response_block::kPayloadBytes>();
}

int SensorParamRecord::responsePoleCount() const {
    // The count is a signed 16-bit word of the payload, clamped against the table limit before
    // anyone uses it as a loop bound.
    return clampCount(readerAt(responsePayload(), response_block::kPoleCount).i16(), kMaxResponsePolesZeros);
}

int SensorParamRecord::responseZeroCount() const {
    return clampCount(readerAt(responsePayload(), response_block::kZeroCount).i16(), kMaxResponsePolesZeros);
}

int SensorParamRecord::storeTriggerEntries(std::span<const std::uint8_t> entries) {
    // The division drops an incomplete tail: 100 bytes hold two whole entries of 36, and the last
    // 28 are ignored. The clamp then applies the table's limit.
    const int count =
        clampCount(static_cast<std::int64_t>(entries.size() / TriggerEntry::kWireBytes), kMaxTriggerEntries);
    for (int k = 0; k < count; ++k) {
        // Dereferenced without a test because k stays below the number of whole entries, so at
        // least kWireBytes remain from this offset.
        triggers[static_cast<std::size_t>(k)] =
            *TriggerEntry::fromWire(entries.subspan(static_cast<std::size_t>(k) * TriggerEntry::kWireBytes));
    }
    // Entries from `count` on keep their earlier contents, so readers must stop at triggerCount.
    triggerCount = count;
    return count;
}

// ---- DeviceParamCache -------------------------------------------------------------------------

void DeviceParamCache::resetForNewDocument() {
    *this = DeviceParamCache{};
    // These values must follow the assignment of a fresh object, which overwrites every member.
    componentCount = 3;
    ipAddress.set("0.0.0.0");
    gateway.set("0.0.0.0");
    subnetMask.set("255.255.255.0");
}

void DeviceParamCache::resetForSite(const SiteLinkRecord& site) {
    *this = DeviceParamCache{};
    stationNumber = 31073;
    // Keeps the low 16 bits and reinterprets them as signed: 65539 gives 3, and 40000 gives
    // -25536.
    sensorCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(site.sens_sum & 0xFFFF));
    latitude = -99999.0F;
    longitude = -99999.0F;
    elevation = -99999.0F;
    // For a site in server mode the address may be empty, meaning that any peer is accepted.
    ipAddress.set(site.ip_addr);
    gateway.set("0.0.0.0");
    subnetMask.set("255.255.255.0");
}

SensorParamRecord* DeviceParamCache::sensor(std::int64_t number) {
    // Record numbers start at 0, unlike card numbers. The test runs on the 64-bit value before the
    // cast, so a huge number cannot wrap into the range.
    if (number < 0 || number >= kSensorRecordCount) return nullptr;
    return &sensors[static_cast<std::size_t>(number)];
}

const SensorParamRecord* DeviceParamCache::sensor(std::int64_t number) const {
    return const_cast<DeviceParamCache*>(this)->sensor(number);
}

StorageCardStatus* DeviceParamCache::storageCard(std::int64_t cardNumber) {
    // Cards count from 1: card 1 is element 0, and 0 gives nullptr.
    if (cardNumber < 1 || cardNumber > kStorageCardCount) return nullptr;
    return &storageCards[static_cast<std::size_t>(cardNumber - 1)];
}

int DeviceParamCache::storedAlarmCount(AlarmList list) const {
    // Any list other than Status selects the quake list, here and in the two methods below.
    return clampCount(list == AlarmList::Status ? statusAlarmCount : quakeAlarmCount, kAlarmNumberCount);
}

const std::array<FixedText<12>, kAlarmNumberCount>& DeviceParamCache::alarmNumbers(AlarmList list) const {
    return list == AlarmList::Status ? statusAlarmNumbers : quakeAlarmNumbers;
}

// The count and the bytes are taken independently: the count is stored clamped, while the slots
// are filled from whatever bytes there are, even beyond the count. Readers should therefore pair
// alarmNumbers with storedAlarmCount.
void DeviceParamCache::storeAlarmNumbers(AlarmList list, std::int64_t count,
                                         std::span<const std::uint8_t> numbers) {
    auto& target = list == AlarmList::Status ? statusAlarmNumbers : quakeAlarmNumbers;
    (list == AlarmList::Status ? statusAlarmCount : quakeAlarmCount) = clampCount(count, kAlarmNumberCount);
    constexpr std::size_t kWidth = FixedText<12>::kWidth;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const std::size_t offset = i * kWidth;
        // Every slot is either rewritten or cleared, so no old number survives. With a width of
        // 12, 30 bytes fill two slots, give the third the last 6 bytes and clear the rest.
        if (offset >= numbers.size()) {
            target[i].clear();
        } else {
            target[i].assignWire(numbers.subspan(offset, std::min(kWidth, numbers.size() - offset)));
        }
    }
}

}  // namespace monitor

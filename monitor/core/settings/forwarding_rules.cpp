/*
 * Moves server, data service, time server and alarm number settings between cached entries, dialog
 * fields and frame payloads. For servers, a load copies an entry into the fields and a save writes
 * them back, each through a shared template for what both entry types have in common, followed by
 * the type's own fields. Saving clamps numbers to their wire width so that narrowing casts do not
 * wrap. The functions hold no state; the caller owns the entries and fields.
 */
#include "monitor/core/settings/forwarding_rules.h"

#include <algorithm>

#include "monitor/core/settings/communication_rules.h"

namespace monitor {

std::string channelListText(int sensorCount) {
    std::string list;
    for (int n = 0; n < sensorCount; ++n) {
        // The comma is counted with its number, so the length test covers both: eight sensors take
        // 8 digits and 7 commas, exactly 15 characters.
        const std::string next = (n == 0 ? "" : ",") + std::to_string(n);
        // A number that would not fit whole ends the list: never half a number, never past the field.
        if (list.size() + next.size() > kMaxChannelListChars) break;
        list += next;
    }
    return list;
}

std::optional<int> resumeIndexOf(std::uint16_t seconds) {
    for (std::size_t i = 0; i < kResumeLimitMinutes.size(); ++i) {
        // Only an exact match counts: 300 s gives position 1, while 90 s gives none.
        if (kResumeLimitMinutes[i] * 60 == seconds) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::uint16_t resumeLimitOf(int index) {
    // 300 s is the list's 5 minute choice.
    if (index < 0 || index >= static_cast<int>(kResumeLimitMinutes.size())) return 300;
    return static_cast<std::uint16_t>(kResumeLimitMinutes[static_cast<std::size_t>(index)] * 60);
}

int frameLengthIndexOf(std::uint16_t code) {
    return code == 1 ? 1 : 0;
}

std::string locationText(std::uint16_t code) {
    std::string digits = std::to_string(code);
    // Pads but never cuts: 7 becomes "07", 123 stays "123".
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return digits;
}

std::optional<std::uint16_t> parseLocation(std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() > kMaxLocationChars) return std::nullopt;
    std::uint16_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The length limit above keeps the value at 99 or less, so it cannot overflow.
        value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
    }
    return value;
}

namespace {

template <typename Entry>
void loadCommon(const Entry& entry, ServerFields& fields) {
    fields.enabled = checkStateOf(entry.enabled);
    fields.adminRight = checkStateOf(entry.adminRight);
    fields.dataType = entry.dataType;
    fields.address = entry.address.text();
    // A negative port shows as 0; converted directly to unsigned, -1 would show as 4294967295.
    fields.port = static_cast<std::uint32_t>(std::max<std::int32_t>(entry.port, 0));
    fields.secondsBefore = entry.secondsBefore;
    fields.secondsAfter = entry.secondsAfter;
    fields.timeout = entry.timeoutSeconds;
}

// Needs both entry types to name these members alike. The clamps matter before the casts: 65536
// seconds becomes 65535, where a bare cast would give 0. The channel list is rebuilt on each save,
// so whatever list the entry had is replaced.
template <typename Entry>
void saveCommon(const ServerFields& fields, int sensorCount, Entry& entry) {
    entry.enabled = static_cast<std::uint16_t>(fields.enabled != 0 ? 1 : 0);
    entry.adminRight = static_cast<std::uint16_t>(fields.adminRight != 0 ? 1 : 0);
    entry.dataType = static_cast<std::uint16_t>(fields.dataType);
    entry.address.set(fields.address);
    entry.port = static_cast<std::int32_t>(std::min(fields.port, kMaxServerPort));
    entry.secondsBefore = static_cast<std::uint16_t>(std::min(fields.secondsBefore, kMaxU16));
    entry.secondsAfter = static_cast<std::uint16_t>(std::min(fields.secondsAfter, kMaxU16));
    entry.timeoutSeconds = static_cast<std::uint16_t>(std::min(fields.timeout, kMaxU16));
    entry.channelList.set(channelListText(sensorCount));
}

}  // namespace

// Sets only what this entry type has; the fields of the other dialog keep their previous values.
void loadServerFields(const ActiveSendEntry& entry, ServerFields& fields) {
    loadCommon(entry, fields);
    fields.broadcast = checkStateOf(entry.broadcast);
    fields.runState = checkStateOf(entry.runState);
}

void loadServerFields(const MerixServerEntry& entry, ServerFields& fields) {
    loadCommon(entry, fields);
    fields.verificationCode = entry.verificationCode.text();
    fields.codeZ = entry.channelCodeZ.text();
    fields.codeX = entry.channelCodeX.text();
    fields.codeY = entry.channelCodeY.text();
    fields.location = locationText(entry.locationCode);
    fields.frameLength = frameLengthIndexOf(entry.frameLengthCode);
    if (const std::optional<int> index = resumeIndexOf(entry.resumeLimitSeconds)) fields.resume = *index;
}

bool saveServerFields(const ServerFields& fields, int sensorCount, ActiveSendEntry& entry) {
    // Tested first because saveCommon writes straight into the entry, and a refused save must not
    // leave it half changed.
    if (fields.address.empty()) return false;
    saveCommon(fields, sensorCount, entry);
    entry.broadcast = static_cast<std::uint16_t>(fields.broadcast != 0 ? 1 : 0);
    entry.runState = static_cast<std::uint16_t>(fields.runState != 0 ? 1 : 0);
    return true;
}

bool saveServerFields(const ServerFields& fields, int sensorCount, MerixServerEntry& entry) {
    if (fields.address.empty()) return false;
    saveCommon(fields, sensorCount, entry);
    // Text that parseLocation refuses is stored as 0, the same as empty text.
    entry.locationCode = parseLocation(fields.location).value_or(0);
    entry.frameLengthCode = static_cast<std::uint16_t>(fields.frameLength == 1 ? 1 : 0);
    entry.channelCodeZ.set(fields.codeZ);
    entry.channelCodeX.set(fields.codeX);
    entry.channelCodeY.set(fields.codeY);
    entry.reservedCode.clear();
    // Passed false, like the time server names and alarm numbers below: these texts may fill their
    // whole field and then have no terminator.
    entry.verificationCode.set(fields.verificationCode, false);
    entry.resumeLimitSeconds = resumeLimitOf(fields.resume);
    return true;
}

void writeMerixSetting(const std::array<MerixServerEntry, kServerEntryCount>& entries, bytes::LeWriter& out) {
    MerixServersReply servers;
    servers.servers = entries;
    writeReply(servers, out);
    // Pads the written entries up to the setting's payload size, which is larger than the reply's.
    out.zeros(kMerixSettingPayloadBytes - MerixServersReply::kPayloadBytes);
}

// The codes are not consecutive, so they are listed and not computed from the kind.
std::optional<std::uint16_t> serviceSettingCode(int kind) {
    switch (kind) {
        case 1:
            return std::uint16_t{0xA030};
        case 2:
            return std::uint16_t{0xA031};
        case 3:
            return std::uint16_t{0xA035};
        default:
            return std::nullopt;
    }
}

// Only the upper limits are applied here: a control port of 70000 becomes 65535, but one below
// 5000 passes unchanged, so the lower limits are the caller's to check. The upper limits 3600 and
// 10 fit the i16 fields.
DataServiceReply serviceSetting(std::uint32_t controlPort, std::uint32_t firstDataPort, std::uint32_t timeout,
                                std::uint32_t maxConnections) {
    DataServiceReply value;
    value.controlPort = static_cast<std::int32_t>(std::min(controlPort, kControlPortRange.high));
    value.firstDataPort = static_cast<std::int32_t>(std::min(firstDataPort, kFirstDataPortRange.high));
    value.timeoutSeconds = static_cast<std::int16_t>(std::min(timeout, kServiceTimeoutRange.high));
    value.maxConnections = static_cast<std::int16_t>(std::min(maxConnections, kMaxConnectionsRange.high));
    return value;
}

NtpServersReply timeServerSetting(const std::array<std::string, 3>& names) {
    NtpServersReply value;
    for (std::size_t i = 0; i < names.size(); ++i) value.names[i].set(names[i], false);
    return value;
}

// Any kind other than 1 counts as status, as in the two functions below.
int alarmRowsOf(int kind) {
    return kind == 1 ? kQuakeAlarmRows : kStatusAlarmRows;
}

// Returns a reference and not a copy, so the cache must outlive its use.
const std::array<FixedText<12>, kAlarmNumberCount>& cachedAlarmNumbers(const DeviceParamCache& cache,
                                                                       int kind) {
    return cache.alarmNumbers(kind == 1 ? AlarmList::Quake : AlarmList::Status);
}

AlarmNumbersReply alarmNumberSetting(int kind, std::span<const std::string> rowTexts) {
    AlarmNumbersReply value;
    value.kind = kind == 1 ? AlarmNumbersReply::kQuakeKind : AlarmNumbersReply::kStatusKind;
    const std::size_t rows = std::min(rowTexts.size(), static_cast<std::size_t>(alarmRowsOf(kind)));
    std::int16_t count = 0;
    // Stops at the first empty text, so numbers after a gap are not sent: with rows "a", "", "b"
    // the count is 1. Bounding by the span's size as well allows fewer texts than the kind has
    // rows.
    for (std::size_t i = 0; i < rows && !rowTexts[i].empty(); ++i) {
        value.numbers[static_cast<std::size_t>(count)].set(rowTexts[i], false);
        ++count;
    }
    value.count = count;
    return value;
}

}  // namespace monitor

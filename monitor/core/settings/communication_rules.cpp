/*
 * Translates communication settings between cached values, dialog choices and reply payloads, and
 * estimates whether a baud rate can carry the sensors' load. Maintenance and address values have a
 * function for each direction; sensorLoadTotal supplies the load that baudRateMayBeTooSlow
 * compares. The functions depend on their arguments alone, so they need no set order of calls.
 */
#include "monitor/core/settings/communication_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace monitor {

MaintenanceChoice maintenanceFromPolicy(std::int16_t policy) {
    // The negative values collapse into one choice: a cached -5 opens as none and
    // maintenancePolicy then gives -1.
    if (policy < 0) return {kMaintenanceNone, 0};
    if (policy == 0) return {kMaintenanceBySpace, 0};
    return {kMaintenanceByTime, static_cast<std::uint32_t>(policy)};
}

std::int16_t maintenancePolicy(const MaintenanceChoice& choice) {
    switch (choice.mode) {
        case kMaintenanceNone:
            return -1;
        case kMaintenanceBySpace:
            return 0;
        default:
            // Capped before narrowing: 40000 days would wrap to -25536, which reads back as no
            // maintenance.
            return static_cast<std::int16_t>(std::min(choice.days, kMaxMaintenanceDays));
    }
}

int checkStateOf(std::uint16_t cachedFlag) {
    return cachedFlag != 0 ? 1 : 0;
}

SerialSendModeReply serialSendMode(int answer, int sendAtStart, int broadcast, int runState) {
    SerialSendModeReply r;
    r.answerMode = static_cast<std::uint16_t>(answer);
    r.sendAtStart = static_cast<std::uint16_t>(sendAtStart);
    r.broadcast = static_cast<std::uint16_t>(broadcast);
    r.runState = static_cast<std::uint16_t>(runState);
    return r;
}

std::uint32_t statusIntervalShown(std::int32_t cached) {
    return cached < 0 ? 0u : static_cast<std::uint32_t>(cached);
}

int baudRateIndex(std::int32_t baud) {
    const auto* at = std::find(kBaudRates.begin(), kBaudRates.end(), baud);
    return at == kBaudRates.end() ? -1 : static_cast<int>(at - kBaudRates.begin());
}

std::int32_t sensorLoadTotal(const DeviceParamCache& cache) {
    std::int32_t total = 0;
    const int sensors = cache.clampedSensorCount();
    for (int s = 0; s < sensors; ++s) total += cache.sensors[static_cast<std::size_t>(s)].currentRate;
    return total;
}

bool baudRateMayBeTooSlow(std::int32_t baud, std::int32_t loadTotal) {
    // The product is taken in 64 bits so a large load cannot overflow. At 9600 baud the left side
    // is 4800: a load of 177 gives 4779 and passes, 178 gives 4806 and is reported.
    return static_cast<std::int64_t>(baud / 2) < 27 * static_cast<std::int64_t>(loadTotal);
}

AddressBytes parseDottedAddress(std::string_view text) {
    AddressBytes bytes{};
    std::size_t start = 0;
    for (std::size_t part = 0; part < bytes.size() && start <= text.size(); ++part) {
        const std::size_t dot = text.find('.', start);
        // strtol needs a terminated string, which a view does not promise, hence the copy. After a
        // trailing dot `start` equals the text size, where substr is still valid and gives an
        // empty piece.
        const std::string piece(text.substr(start, dot == std::string_view::npos ? text.npos : dot - start));
        errno = 0;
        const long value = std::strtol(piece.c_str(), nullptr, 10);
        // Larger numbers wrap instead of being refused: 300 becomes 44.
        bytes[part] = static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
        // The last part has been read; "10.1" leaves the other two bytes at 0.
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return bytes;
}

std::string formatDottedAddress(const AddressBytes& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text += '.';
        text += std::to_string(bytes[i]);
    }
    return text;
}

NetworkAddressReply networkAddress(const AddressBytes& ip, const AddressBytes& mask,
                                   const AddressBytes& gateway) {
    NetworkAddressReply r;
    r.ipAddress.set(formatDottedAddress(ip));
    r.subnetMask.set(formatDottedAddress(mask));
    r.gateway.set(formatDottedAddress(gateway));
    return r;
}

}  // namespace monitor

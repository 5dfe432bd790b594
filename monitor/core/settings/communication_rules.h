// What the values of the five communication dialogs may be, and how they are taken from the
// parameter cache and put into their frames: storage maintenance (dialog 169, 0xA072), serial
// send mode (163, 0xA034), status report interval (158, 0xA060), serial baud rate (141, 0xA033)
// and network address (149, 0xA073). The dialogs (monitor/ui/dialogs) only move these values
// between their controls and these rules.
//
// Pure functions and constants; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/params/device_param_cache.h"
#include "protocol/reply_payloads.h"

namespace monitor {

// ---- Storage maintenance (169) ----

inline constexpr int kMaintenanceNone = -1;
inline constexpr int kMaintenanceBySpace = 0;
inline constexpr int kMaintenanceByTime = 1;
// Days kept in maintenance by time: the policy is an i16 on the wire, and 0 would mean "by space".
inline constexpr std::uint32_t kMinMaintenanceDays = 1;
inline constexpr std::uint32_t kMaxMaintenanceDays = 32767;

struct MaintenanceChoice {
    int mode = kMaintenanceNone;
    std::uint32_t days = 0;

    friend bool operator==(const MaintenanceChoice&, const MaintenanceChoice&) = default;
};

// The cached policy as the dialog opens it: every negative value is "none" (the instrument's
// meaning), 0 "by space", a positive value "by time" with that many days.
MaintenanceChoice maintenanceFromPolicy(std::int16_t policy);
// The policy the frame carries: -1, 0 or the days (which the dialog has range-checked).
std::int16_t maintenancePolicy(const MaintenanceChoice& choice);

// ---- Serial send mode (163) ----

// A cached flag as its check box shows it: any non-zero value is "yes".
int checkStateOf(std::uint16_t cachedFlag);
// The four check states (0 or 1) as the frame's words.
SerialSendModeReply serialSendMode(int answer, int sendAtStart, int broadcast, int runState);

// ---- Status report interval (158) ----

inline constexpr std::uint32_t kMinStatusInterval = 60;
inline constexpr std::uint32_t kMaxStatusInterval = 32767;

// The cached interval as the dialog opens it (a negative cached value shows as 0).
std::uint32_t statusIntervalShown(std::int32_t cached);

// ---- Serial baud rate (141) ----

inline constexpr std::array<std::int32_t, 5> kBaudRates = {9600, 19200, 38400, 57600, 115200};

// The position of `baud` in kBaudRates, -1 when it is none of them.
int baudRateIndex(std::int32_t baud);
// The samples per second all sensors send: the sum of `currentRate` over the first
// `sensorCount` sensors, never more than the twelve records; 0 when the count is 0 or less.
std::int32_t sensorLoadTotal(const DeviceParamCache& cache);
// True when `baud` may be too slow for the load: baud ÷ 2 (integer division) < 27 × load.
bool baudRateMayBeTooSlow(std::int32_t baud, std::int32_t loadTotal);

// ---- Network address (149) ----

using AddressBytes = std::array<std::uint8_t, 4>;

// A cached dotted text as the address control shows it: the first four parts between dots,
// each read as a decimal number as strtol does (empty or non-numeric text gives 0) and kept to
// its low 8 bits; missing parts are 0.
AddressBytes parseDottedAddress(std::string_view text);
// "%d.%d.%d.%d".
std::string formatDottedAddress(const AddressBytes& bytes);
// The frame's payload: the three texts.
NetworkAddressReply networkAddress(const AddressBytes& ip, const AddressBytes& mask,
                                   const AddressBytes& gateway);

}  // namespace monitor

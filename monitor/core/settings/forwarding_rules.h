// What the values of the data forwarding and service dialogs may be, and how they go between
// the parameter cache and their frames: active sending (dialog 161, 0xA032), MERIX forwarding
// (191, 0xA037), the network data services (175, 0xA030/0xA031/0xA035), the time servers (185,
// 0xA07C) and the alarm telephone numbers (186, 0xA07D). The dialogs only move these values
// between their controls and these rules.
//
// Text limits count GBK bytes: the address keeps room for its terminator (43 of 44 bytes); a
// verification code, a time-server name and a telephone number may fill their whole field (32,
// 20 and 12 bytes), as the instrument itself reports them, and then carry no terminator.
//
// The verification code is a password: nothing here logs or formats it.
// Pure functions and constants; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/params/device_param_cache.h"
#include "platform/bytes/le_writer.h"
#include "protocol/reply_payloads.h"

namespace monitor {

// ---- Server entries (161, 191) ----

inline constexpr std::size_t kMaxServerAddressBytes = 43;
inline constexpr std::size_t kMaxVerificationCodeBytes = 32;
inline constexpr std::size_t kMaxChannelCodeBytes = 3;
inline constexpr std::size_t kMaxLocationChars = 2;
inline constexpr std::uint32_t kMinActiveSendTimeout = 5;
inline constexpr std::uint32_t kMaxActiveSendTimeout = 300;
// Wire widths of the entries' numbers: seconds and time-outs are u16, the port an i32, the
// location code two decimal digits.
inline constexpr std::uint32_t kMaxU16 = 65535;
inline constexpr std::uint32_t kMaxServerPort = 2147483647;
inline constexpr std::uint32_t kMaxLocationCode = 99;

inline constexpr int kDataTypeContinuous = 0;
inline constexpr int kDataTypeEvents = 1;
inline constexpr int kDataTypeIntensity = 2;

// The channel list of `sensorCount` sensors: "0,1,…,n−1", empty for n ≤ 0. The field holds 15
// characters and a terminator; a longer list ends at the last whole number that fits (n = 8
// fills the field exactly, n ≥ 9 sends "0,1,2,3,4,5,6,7").
std::string channelListText(int sensorCount);
inline constexpr std::size_t kMaxChannelListChars = 15;

// Resume limits offered by dialog 191, in minutes, in list order.
inline constexpr std::array<int, 7> kResumeLimitMinutes = {1, 5, 10, 20, 30, 60, 120};
// The list position whose minutes × 60 equal `seconds`; nullopt when none does.
std::optional<int> resumeIndexOf(std::uint16_t seconds);
// The record's limit for list position `index`: its minutes × 60, or 300 outside the list.
std::uint16_t resumeLimitOf(int index);

// A cached frame-length code as the combo shows it: 0 or 1; any other value shows (and is sent
// back) as 0, never as "no selection".
int frameLengthIndexOf(std::uint16_t code);
// The location code as its edit shows it ("%02d").
std::string locationText(std::uint16_t code);
// The location text as a number: empty text is 0, otherwise one or two decimal digits; nullopt
// for anything else.
std::optional<std::uint16_t> parseLocation(std::string_view text);

// The values a server dialog shows and edits for the server on display (UTF-8 texts).
struct ServerFields {
    int enabled = 0;  // check states 0/1
    int adminRight = 0;
    int dataType = 0;  // 0..2, or the cached value as it is
    std::string address;
    std::uint32_t port = 0;
    std::uint32_t secondsBefore = 30;
    std::uint32_t secondsAfter = 30;
    std::uint32_t timeout = 30;
    // Dialog 161.
    int broadcast = 0;
    int runState = 0;
    // Dialog 191.
    std::string verificationCode;
    std::string codeZ;
    std::string codeX;
    std::string codeY;
    std::string location;
    int frameLength = 0;  // combo index
    int resume = 0;       // combo index
};

// Entry -> fields: flags shown as 0/1 (any non-zero value is "yes"), texts read up to their
// width. The resume selection is kept when the cached limit is none of the list's.
void loadServerFields(const ActiveSendEntry& entry, ServerFields& fields);
void loadServerFields(const MerixServerEntry& entry, ServerFields& fields);
// Fields -> entry (the dialogs have checked the values): the channel list from `sensorCount`.
// An empty address leaves the entry as it was; false then.
bool saveServerFields(const ServerFields& fields, int sensorCount, ActiveSendEntry& entry);
bool saveServerFields(const ServerFields& fields, int sensorCount, MerixServerEntry& entry);

// The 0xA037 payload: the four entries and two zero bytes.
inline constexpr std::size_t kMerixSettingPayloadBytes = MerixServersReply::kPayloadBytes + 2;
void writeMerixSetting(const std::array<MerixServerEntry, kServerEntryCount>& entries, bytes::LeWriter& out);

// ---- Network data services (175) ----

struct ServiceRanges {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};
inline constexpr ServiceRanges kMaxConnectionsRange{1, 10};
inline constexpr ServiceRanges kControlPortRange{5000, 65535};
inline constexpr ServiceRanges kServiceTimeoutRange{10, 3600};
inline constexpr ServiceRanges kFirstDataPortRange{8000, 65535};

// The frame code of service kind 1, 2 or 3; nullopt for any other kind.
std::optional<std::uint16_t> serviceSettingCode(int kind);
DataServiceReply serviceSetting(std::uint32_t controlPort, std::uint32_t firstDataPort, std::uint32_t timeout,
                                std::uint32_t maxConnections);

// ---- Time servers (185) ----

inline constexpr std::size_t kMaxTimeServerBytes = 20;
// Names of exactly 20 bytes fill their field without a terminator; empty names are zero fields.
NtpServersReply timeServerSetting(const std::array<std::string, 3>& names);

// ---- Alarm numbers (186) ----

inline constexpr std::size_t kMaxAlarmNumberBytes = 12;
inline constexpr int kStatusAlarmRows = 5;
inline constexpr int kQuakeAlarmRows = 20;

// Rows the grid has for combo index `kind` (0 status, 1 earthquake): 5 or 20.
int alarmRowsOf(int kind);
// The cached numbers shown for combo index `kind`.
const std::array<FixedText<12>, kAlarmNumberCount>& cachedAlarmNumbers(const DeviceParamCache& cache,
                                                                       int kind);
// The frame of combo index `kind` with the grid's texts in row order: the texts up to the first
// empty one, at most the kind's rows (the dialog has checked each one's length).
AlarmNumbersReply alarmNumberSetting(int kind, std::span<const std::string> rowTexts);

}  // namespace monitor

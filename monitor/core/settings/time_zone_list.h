// The time zones the time zone dialog (164) offers, from the zone list file "cfg/zone.txt" of
// the application folder.
//
// The file is GBK text, one zone a line: a zone name, a blank, "GMT" alone or "GMT" followed by
// a signed hour offset ("GMT+8", "GMT-5"), a blank and a description. The list shows the line
// from "GMT" on; the frame 0xA075 carries the zone name and the negated offset (GMT+8 is sent
// as -8). CR LF and LF line ends are both read; empty lines, lines without a blank before "GMT",
// and lines whose zone name does not fit the frame's 9 bytes are skipped.
//
// Pure functions (and one file read); any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/reply_payloads.h"

namespace monitor {

inline constexpr std::string_view kZoneListFile = "zone.txt";
inline constexpr std::size_t kMaxZoneNameBytes = 9;

struct TimeZoneEntry {
    std::string name;         // UTF-8; at most 9 GBK bytes
    std::string shown;        // UTF-8, from "GMT" to the end of the line
    std::int16_t offset = 0;  // negated hours: what the frame and the cache hold

    friend bool operator==(const TimeZoneEntry&, const TimeZoneEntry&) = default;
};

// The zones of the file's GBK bytes, in file order.
std::vector<TimeZoneEntry> parseTimeZoneList(std::string_view gbkText);
// The zones of "<appFolder>/cfg/zone.txt"; empty when the file cannot be read.
std::vector<TimeZoneEntry> readTimeZoneList(const std::filesystem::path& appFolder);
// The first zone whose offset is `offset`, -1 when none is.
int zoneWithOffset(const std::vector<TimeZoneEntry>& zones, std::int16_t offset);
// The frame's payload for `zone`.
TimeZoneReply timeZoneSetting(const TimeZoneEntry& zone);

}  // namespace monitor

/*
 * Reads the zone list into entries, finds one by its offset and fills the time zone payload from
 * it. Offsets are negated once, while parsing, and stay that way through the search and the
 * payload. Lines that do not fit the expected form are skipped, so one bad line does not cost the
 * rest of the list.
 */
#include "monitor/core/settings/time_zone_list.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <iterator>
#include <limits>

#include "monitor/core/config/config_files.h"
#include "platform/file/regular_file.h"
#include "platform/text/gbk_codec.h"

namespace monitor {

namespace {

// The offset written after "GMT" in `word` ("GMT", "GMT+8", "GMT-5"); false when the word is
// something else.
bool readGmtOffset(std::string_view word, int& hours) {
    if (word.substr(0, 3) != "GMT") return false;
    std::string_view number = word.substr(3);
    hours = 0;
    if (number.empty()) return true;
    // from_chars accepts a minus sign but no plus, so "+8" has to lose its sign first.
    if (number.front() == '+') number.remove_prefix(1);
    const auto r = std::from_chars(number.data(), number.data() + number.size(), hours);
    // The whole word must be used up: "GMT+8:30" stops at the colon and is refused.
    return r.ec == std::errc() && r.ptr == number.data() + number.size() && hours >= -24 && hours <= 24;
}

}  // namespace

std::vector<TimeZoneEntry> parseTimeZoneList(std::string_view gbkText) {
    std::vector<TimeZoneEntry> zones;
    while (!gbkText.empty()) {
        // Splitting before decoding cannot cut a character: no GBK trail byte equals a line feed
        // or a space.
        const std::size_t end = gbkText.find('\n');
        std::string_view line = gbkText.substr(0, end);
        gbkText = end == std::string_view::npos ? std::string_view() : gbkText.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t blank = line.find(' ');
        // Skips lines that are empty, start with a space or hold a single word, since a name and
        // an offset are both needed.
        if (blank == 0 || blank == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, blank);
        std::string_view rest = line.substr(blank + 1);
        // With nothing but spaces left the search gives npos; min turns that into the full length,
        // so the rest becomes empty and the line is skipped below.
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        const std::string_view word = rest.substr(0, rest.find(' '));
        int hours = 0;
        // The name is measured in its GBK bytes, before the conversion to UTF-8 changes its
        // length.
        if (!readGmtOffset(word, hours) || name.size() > kMaxZoneNameBytes) continue;
        // "GMT+8" is stored as -8. The second text keeps the whole rest of the line, the GMT word
        // included.
        zones.push_back({text::gbkToUtf8(name), text::gbkToUtf8(rest), static_cast<std::int16_t>(-hours)});
    }
    return zones;
}

std::vector<TimeZoneEntry> readTimeZoneList(const std::filesystem::path& appFolder) {
    const std::filesystem::path path = configFolder(appFolder) / kZoneListFile;
    const file::ReadResult read = file::readRegularFile(path, kMaxConfigFileBytes, file::LinkRule::Follow);
    if (!read.ok()) {
        // A missing file is passed over silently; other read failures are logged. Either way the
        // caller gets an empty list.
        if (read.fault != file::ReadFault::Missing) std::cerr << "configuration: " << read.detail << '\n';
        return {};
    }
    return parseTimeZoneList(read.bytes);
}

// Expects the negated offset, so -8 finds a "GMT+8" zone. When several zones share an offset the
// first in the list wins; -1 means none.
int zoneWithOffset(const std::vector<TimeZoneEntry>& zones, std::int16_t offset) {
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (zones[i].offset == offset) return static_cast<int>(i);
    }
    return -1;
}

TimeZoneReply timeZoneSetting(const TimeZoneEntry& zone) {
    TimeZoneReply r;
    r.zoneName.set(zone.name);
    // Already negated by the parser; another sign change here would send the opposite zone.
    r.negatedHours = zone.offset;
    return r;
}

}  // namespace monitor

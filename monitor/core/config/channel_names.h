// Channel names, unit kinds and factors from the monitor's "cfg/channel.cfg".
//
// The file holds one line per channel: name, unit kind, factor, separated by blanks, in GBK
// with CR LF or LF line ends. Entries are filled in file order; a malformed line (fewer or more
// than three fields, a unit kind that is not a whole number, a factor that is not a number)
// takes no entry, and the next good line fills the same entry. Every entry the file does not
// fill gets its default (`defaultChannelName`).
//
// Plain functions without state: any thread may call them; each call reads the file afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace monitor {

// Unit kinds of a channel (the view's unit table is indexed by them).
inline constexpr std::int32_t kUnitCount = 0;                // counts
inline constexpr std::int32_t kUnitMillivolt = 1;            // mV
inline constexpr std::int32_t kUnitMicrometrePerSecond = 2;  // um/s
inline constexpr std::int32_t kUnitGal = 3;                  // gal
inline constexpr std::int32_t kUnitMegahertz = 4;            // MHz
inline constexpr std::int32_t kUnitKindCount = 5;

// A name from the file is cut to this many GBK bytes, never inside a double-byte character,
// so that it fits a char[20] field with its terminator.
inline constexpr std::size_t kChannelNameMaxBytes = 19;

// The number of entries the monitor's channel groups read (channels 1 to 12 and the
// frequency channel 13).
inline constexpr std::size_t kMonitorChannelCount = 13;

struct ChannelNameEntry {
    std::string name;           // UTF-8
    std::int32_t unitKind = 0;  // kUnitCount .. kUnitMegahertz, always in range
    float factor = 1.0f;        // counts per unit, always usable (usableFactor)
};

// The default of the entry with 0-based `index`: name "CH<index + 1>"; indices 0 to 5 count
// with factor 1.0, 6 to 11 mV with factor 1.0, 12 and above MHz with factor 10000000.0.
ChannelNameEntry defaultChannelName(std::size_t index);

// The widest range of counts a channel shows, and a count channel may be zoomed out to.
inline constexpr double kCountRangeLimit = 2147483648.0;
// Whether `factor` (counts per unit) can scale a channel: finite, above 0, and large enough that
// a bound of ±2147483648 counts in the channel's unit still fits a float. A smaller factor (such
// as 1.4e-45 from a configuration file) would make the automatic-centring range infinite.
bool usableFactor(double factor);

// Reads "<appFolder>/cfg/channel.cfg" into `count` entries. A missing or unreadable file gives
// the defaults. A unit kind outside 0..4 takes that entry's default unit kind; a factor that the
// view cannot scale by (`usableFactor`: 0 or less, not finite as a float, or so small that a
// display bound would overflow a float) takes that entry's default factor; the name is cut to
// kChannelNameMaxBytes GBK bytes and converted to UTF-8.
std::vector<ChannelNameEntry> ReadChannelNames(const std::filesystem::path& appFolder, std::size_t count);

}  // namespace monitor

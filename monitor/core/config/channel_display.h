// How each channel of the current site is shown: its names, whether it has a row, its display
// range, unit and factor. The session document holds one per channel group, in the groups'
// order, and rebuilds them with the groups; the view, its channel buttons, the amplitude popup
// and the display parameters read and change them. Nothing here is written by the link thread
// (what the link writes, the rings and the sample rate, stays in monitor/core/link/channel_group.h).
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/site_link_record.h"

namespace monitor {

inline constexpr float kInitialDisplayMax = 1024.0f;
inline constexpr float kInitialDisplayMin = -1024.0f;

// A number no other channel of the process ever had: a channel freed and another made at the
// same address are told apart by it.
std::uint64_t nextChannelSerial();

struct ChannelDisplay {
    std::uint64_t serial = nextChannelSerial();
    std::int32_t channelIndex = 0;     // 0..2: data of channel number c belongs to index c - 1
    std::string siteName;              // UTF-8
    std::string indexText;             // channelIndex + 1 in decimal
    std::string displayName;           // "<site name>-<channel name>", UTF-8, not cut
    std::int32_t blocksPerSecond = 0;  // from the channel's format entry
    std::int32_t displayed = 1;
    std::int32_t rowFlag = 1;
    // The display range in the channel's unit, the unit and the factor (from channel.cfg at
    // first; the view's range commands, the amplitude popup and the display parameters change
    // them).
    float displayMax = kInitialDisplayMax;
    float displayMin = kInitialDisplayMin;
    std::int32_t unitKind = kUnitCount;
    float factor = 1.0f;  // counts per unit
};

// The document's channels in entry order.
using ChannelDisplayList = std::vector<ChannelDisplay>;

// The channels of `site`: one for each of the first three format entries whose data_cnt is not
// 0, in entry order (the channel groups of the same site, one to one), with the entry's blocks
// per second, names, unit kinds and factors from `names` (defaults for missing entries) and the
// initial display range.
ChannelDisplayList BuildChannelDisplays(const SiteLinkRecord& site,
                                        const std::vector<ChannelNameEntry>& names);
// The same with the names read from "<appFolder>/cfg/channel.cfg" (13 entries).
ChannelDisplayList BuildChannelDisplays(const SiteLinkRecord& site, const std::filesystem::path& appFolder);

}  // namespace monitor

/*
 * Turns a site's format entries into the records that describe how its channels are shown. Entries
 * not in use are skipped, and the rest take their name, unit and factor from the channel names.
 */
#include "monitor/core/config/channel_display.h"

#include <atomic>

namespace monitor {

std::uint64_t nextChannelSerial() {
    // Relaxed order is enough: the numbers only have to differ, and they order no other data.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

ChannelDisplayList BuildChannelDisplays(const SiteLinkRecord& site,
                                        const std::vector<ChannelNameEntry>& names) {
    ChannelDisplayList channels;
    for (std::size_t i = 0; i < kMonitoredChannelEntries; ++i) {
        const ChannelFormat& format = site.formats[i];
        if (!format.inUse()) continue;
        // Looked up by entry index, not by position in the result: with only entries 0 and 2 in
        // use, the second record takes names[2] and the index text "3".
        const ChannelNameEntry name = i < names.size() ? names[i] : defaultChannelName(i);
        ChannelDisplay& channel = channels.emplace_back();
        channel.channelIndex = static_cast<std::int32_t>(i);
        channel.siteName = site.name;
        channel.indexText = std::to_string(i + 1);
        channel.displayName = site.name + "-" + name.name;
        channel.blocksPerSecond = entryBlocksPerSecond(format);
        channel.unitKind = name.unitKind;
        channel.factor = name.factor;
    }
    return channels;
}

ChannelDisplayList BuildChannelDisplays(const SiteLinkRecord& site, const std::filesystem::path& appFolder) {
    return BuildChannelDisplays(site, ReadChannelNames(appFolder, kMonitorChannelCount));
}

}  // namespace monitor

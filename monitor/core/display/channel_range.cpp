/*
 * Each command copies a channel's display bounds into a `DisplayRange`, lets the rules of
 * display_range.h compute the new bounds and writes both back. The channel's unit kind and factor
 * are only read.
 */
#include "monitor/core/display/channel_range.h"

#include "monitor/core/display/display_range.h"

namespace monitor {

namespace {

void take(ChannelDisplay& channel, const DisplayRange& r) {
    channel.displayMax = r.max;
    channel.displayMin = r.min;
}

DisplayRange rangeOf(const ChannelDisplay& channel) {
    return {channel.displayMax, channel.displayMin};
}

}  // namespace

void zoomChannelIn(ChannelDisplay& channel) {
    take(channel, zoomIn(rangeOf(channel), channel.unitKind));
}

void zoomChannelOut(ChannelDisplay& channel) {
    take(channel, zoomOut(rangeOf(channel), channel.unitKind));
}

void centreChannel(ChannelDisplay& channel, std::int32_t blockMean) {
    take(channel, centreOnMean(rangeOf(channel), channel.unitKind, channel.factor, blockMean));
}

bool autoCentreChannel(ChannelDisplay& channel) {
    DisplayRange r = rangeOf(channel);
    // A refusal returns before `take`, so the channel is not written at all; the other commands
    // write back even an unchanged range.
    if (!autoCentreRange(r, channel.unitKind, channel.factor)) return false;
    take(channel, r);
    return true;
}

}  // namespace monitor

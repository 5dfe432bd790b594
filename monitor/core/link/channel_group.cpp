#include "monitor/core/link/channel_group.h"

#include <atomic>
#include <new>
#include <utility>

namespace monitor {

namespace {

// Builds the groups into `groups` (empty on entry). 0 when a ring cannot be allocated.
int buildGroups(const SiteLinkRecord& site, ChannelGroupList& groups) {
    for (std::size_t i = 0; i < kMonitoredChannelEntries; ++i) {
        const ChannelFormat& format = site.formats[i];
        if (!format.inUse()) continue;
        auto group = std::make_unique<ChannelGroup>();
        const int blocks = entryBlocksPerSecond(format);
        // Any block of up to 500 samples fits a node, and the values take 60 s at the entry's
        // rate, whatever its block length.
        if (RingAlloc(group->sampleRing, kSampleNodeValues, blocks, format.samp) == 0) return 0;
        group->channelIndex = static_cast<std::int32_t>(i);
        group->blocksPerSecond = blocks;
        groups.push_back(std::move(group));
    }
    if (!groups.empty() &&
        RingAlloc(groups.front()->replyRing, kReplyNodeValues, kReplyBlocksPerSecond) == 0) {
        return 0;
    }
    return 1;
}

}  // namespace

int BuildChannelGroups(const SiteLinkRecord* site, ChannelGroupList& groups) {
    if (site == nullptr) return 0;
    // Free the old rings before the new ones are allocated: they may be large.
    FreeChannelGroups(groups);
    int built = 0;
    try {
        built = buildGroups(*site, groups);
    } catch (const std::bad_alloc&) {
        built = 0;
    }
    if (built == 0) FreeChannelGroups(groups);  // never leave a half-built list
    return built;
}

void FreeChannelGroups(ChannelGroupList& groups) {
    // Each group frees its rings with it.
    groups.clear();
}

ChannelGroup* FindChannelGroup(const ChannelGroupList& groups, std::int32_t channelIndex) {
    for (const auto& group : groups) {
        if (group->channelIndex == channelIndex) return group.get();
    }
    return nullptr;
}

BlockRing* ReplyRingOf(const ChannelGroupList& groups) {
    if (groups.empty() || !groups.front()->replyRing.allocated()) return nullptr;
    return &groups.front()->replyRing;
}

BlockRing* SampleRingOf(const ChannelGroupList& groups, std::int32_t channelIndex) {
    ChannelGroup* group = FindChannelGroup(groups, channelIndex);
    return group != nullptr ? &group->sampleRing : nullptr;
}

std::int32_t SampleRateOf(const ChannelGroupList& groups, std::int32_t channelIndex) {
    const ChannelGroup* group = FindChannelGroup(groups, channelIndex);
    return group != nullptr ? group->sampleRate.load(std::memory_order_relaxed) : 0;
}

BlockDrop StoreChannelSamples(ChannelGroup& group, const SampleBlockLayout& block, std::int16_t status,
                              std::int16_t phase, std::span<const std::int32_t> samples) {
    const BlockDrop drop = StoreSampleBlock(group.sampleRing, block, status, phase, samples);
    if (drop == BlockDrop::None && block.count > 0)
        group.sampleRate.store(block.rate, std::memory_order_relaxed);
    return drop;
}

bool StoreReplyFrame(const ChannelGroupList& groups, std::span<const std::uint8_t> frame) {
    BlockRing* ring = ReplyRingOf(groups);
    return ring != nullptr && ring->pushBytes(frame);
}

}  // namespace monitor

// Channel groups: one per shown channel of the current site (at most three, for the first three
// channel-format entries in use), each with the sample ring of its last 60 s of data blocks; the
// first group also holds the reply ring that receives every non-data frame. A group holds only
// what the link writes: how a channel is shown is the document's channel display of it
// (monitor/core/config/channel_display.h), one per group in the same order.
//
// Ownership: the document owns the list; the link thread and the GUI thread use the groups
// through it, and the rest of the program reaches the rings only through the document's
// accessors (the sample ring of a channel index, the reply ring). Threads: `BuildChannelGroups`
// and `FreeChannelGroups` run on the GUI thread, either while no link thread runs or, while one
// runs, inside the link's `ChangeGroups` (the document rebuilds the groups that way when a
// server-mode instrument switches its rate): that holds the link's routing lock, under which the
// link thread looks a group up afresh for every block and frame it stores, so it never holds a
// group across a rebuild. The link thread writes the rings (through `StoreChannelSamples` and
// `StoreReplyFrame`) and `sampleRate`; every other field belongs to the GUI thread. What the
// readers keep for themselves is theirs: each reader's place in a ring is its own cursor (the
// session adapter's, the recorder's), and the sweep of a channel is the view's row of it
// (monitor/core/display/sweep_row.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/link/sample_block_split.h"

namespace monitor {

struct ChannelGroup {
    std::int32_t channelIndex = 0;  // 0..2: data of channel number c belongs to index c - 1
    // Samples per second of the newest stored block. Written by the link thread, read by the
    // GUI thread.
    std::atomic<std::int32_t> sampleRate{0};
    std::int32_t blocksPerSecond = 0;  // from the channel's format entry; sizes the sample ring
    BlockRing sampleRing;              // 500 samples per node, 60 s of blocks
    BlockRing replyRing;               // first group only; unallocated on the others
};

// The document's groups in entry order.
using ChannelGroupList = std::vector<std::unique_ptr<ChannelGroup>>;

// Builds the groups of `site`: a group for each of the first three format entries whose
// data_cnt is not 0, with a sample ring of 500 values per node and the entry's blocks per
// second (1..500, `entryBlocksPerSecond`), and the reply ring (2000 bytes per node, 2 per
// second: 120 nodes) on the first group. Without a site: 0, and the existing groups stay.
// Otherwise the existing groups are freed first; when a ring cannot be sized (blocks per second
// outside 1..500) or an allocation fails, everything built is freed again, the list is left
// empty and the result is 0. 1 when built (also when no entry is in use: then the list is empty
// and there is no reply ring).
int BuildChannelGroups(const SiteLinkRecord* site, ChannelGroupList& groups);
// Frees every group with its rings; the list becomes empty.
void FreeChannelGroups(ChannelGroupList& groups);

// The first group whose channel index is `channelIndex`, or null.
ChannelGroup* FindChannelGroup(const ChannelGroupList& groups, std::int32_t channelIndex);
// The reply ring (on the first group), or null when there is none.
BlockRing* ReplyRingOf(const ChannelGroupList& groups);
// The sample ring of the group of channel index `channelIndex`, or null when there is none.
BlockRing* SampleRingOf(const ChannelGroupList& groups, std::int32_t channelIndex);
// The sample rate of the group of channel index `channelIndex` (the newest stored block's), 0
// before the first block or without a group.
std::int32_t SampleRateOf(const ChannelGroupList& groups, std::int32_t channelIndex);

// Link thread: stores one channel's block into the group's sample ring (cut as
// `SplitSampleBlock` describes) and, when stored, sets the group's sample rate to the block's.
BlockDrop StoreChannelSamples(ChannelGroup& group, const SampleBlockLayout& block, std::int16_t status,
                              std::int16_t phase, std::span<const std::int32_t> samples);
// Link thread: copies a raw frame (code to CRC) into the reply ring. False, and nothing stored,
// when there is no reply ring or the frame is longer than a reply node (2000 bytes).
bool StoreReplyFrame(const ChannelGroupList& groups, std::span<const std::uint8_t> frame);

}  // namespace monitor

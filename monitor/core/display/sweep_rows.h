// The sweep view's rows of the shown channels and the anchor their sweeps share. A row belongs to
// the very channel it was made for (told by its serial): when the channel list holds another
// channel at any place (the groups were rebuilt), every row is made afresh, empty, as the new
// channels are, so no row ever carries a sweep of a channel that is gone. Every lookup through a
// list follows it first. GUI thread only (the rows are the view's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "monitor/core/config/channel_display.h"
#include "monitor/core/display/sweep_placement.h"
#include "monitor/core/display/sweep_row.h"

namespace monitor {

class SweepRows {
  public:
    // The row of the channel at place `i` of `channels` (which holds more than i).
    SweepRow& of(const ChannelDisplayList* channels, std::size_t i);
    // The same, or null when there is no channel at place `i`.
    SweepRow* find(const ChannelDisplayList* channels, std::size_t i);
    // Row `i` as it stands, without following any list (for inspection), or null.
    const SweepRow* find(std::size_t i) const;
    // Restarts every channel's sweep at the left edge (`ResetChannelSweep`) and the anchor.
    void restartSweeps(const ChannelDisplayList* channels);
    // The time every channel's sweep is measured from; restarts with the sweeps.
    SweepAnchor& anchor() { return anchor_; }
    // The sweep time: the newest moment the cursor of a displayed channel's row has reached
    // (microseconds since 1970), or none while no such row has placed a block.
    std::optional<std::int64_t> sweepTime(const ChannelDisplayList* channels);

  private:
    void follow(const ChannelDisplayList* channels);

    std::vector<SweepRow> rows_;          // one per channel, by place in the list
    std::vector<std::uint64_t> serials_;  // the serial of each row's channel
    SweepAnchor anchor_;
};

// How many of `channels` have a row on the screen (are displayed).
int displayedChannelCount(const ChannelDisplayList& channels);

}  // namespace monitor

/*
 * Keeps one sweep row per channel and ties rows to channels by comparing serials in list order.
 * Lookups given a list call follow first, and any difference replaces all rows, so references and
 * pointers obtained earlier must not be used afterwards.
 */
#include "monitor/core/display/sweep_rows.h"

#include "monitor/core/display/sweep_trace.h"

namespace monitor {

void SweepRows::follow(const ChannelDisplayList* channels) {
    // A null list counts as empty, so following it discards the rows.
    const std::size_t count = channels != nullptr ? channels->size() : 0;
    bool same = serials_.size() == count;
    for (std::size_t i = 0; same && i < count; ++i) same = serials_[i] == (*channels)[i].serial;
    if (same) return;
    rows_.assign(count, SweepRow{});
    serials_.resize(count);
    for (std::size_t i = 0; i < count; ++i) serials_[i] = (*channels)[i].serial;
}

SweepRow& SweepRows::of(const ChannelDisplayList* channels, std::size_t i) {
    follow(channels);
    return rows_[i];
}

SweepRow* SweepRows::find(const ChannelDisplayList* channels, std::size_t i) {
    follow(channels);
    return i < rows_.size() ? &rows_[i] : nullptr;
}

const SweepRow* SweepRows::find(std::size_t i) const {
    return i < rows_.size() ? &rows_[i] : nullptr;
}

void SweepRows::restartSweeps(const ChannelDisplayList* channels) {
    anchor_ = {};
    follow(channels);
    // Only the sweep's counters and place are reset; the point buffer, block statistics and last
    // label stay.
    for (SweepRow& row : rows_) ResetChannelSweep(row.sweep);
}

std::optional<std::int64_t> SweepRows::sweepTime(const ChannelDisplayList* channels) {
    follow(channels);
    std::optional<std::int64_t> newest;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ChannelSweep& s = rows_[i].sweep;
        // After follow, rows and channels have equal length, so one index serves both; a null list
        // leaves no rows and is not dereferenced.
        if (!(*channels)[i].displayed || !s.placed) continue;
        const std::int64_t cursor = s.startMicros + s.cursorMicros;
        if (!newest || cursor > *newest) newest = cursor;
    }
    return newest;
}

int displayedChannelCount(const ChannelDisplayList& channels) {
    int displayed = 0;
    for (const ChannelDisplay& c : channels) displayed += c.displayed ? 1 : 0;
    return displayed;
}

}  // namespace monitor

// The simulator's data stream, built one second at a time: 0x55DF / 0x55FF blocks of its
// channels, 0x55EF and 0x55AF once a second, each frame preceded by garbage and every Nth one
// spoiled when the faults ask for it. No sockets here, so tests can check the stream directly.
//
// One source per connection; not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/instrument-sim/sim_options.h"

namespace sim {

// The signal shape of a channel number as the simulator sends it: a single-channel stream's
// own signal kind, else the default shape (0x55EF and 0x55AF channels).
SignalShape channelShape(const SimulatorOptions& options, int channel);

// What the simulator sent for `channel` at second `time`, offset `offset`, at `rate`.
std::int32_t sentSample(const SimulatorOptions& options, int channel, std::int64_t time, int offset,
                        int rate);

class PacketSource {
  public:
    explicit PacketSource(const SimulatorOptions& options);

    // Client mode: what the monitor asked for in its "RTS ON" list ("chn/samp/phase/cnt,..."):
    // each stream of the item's channel number is sent at the item's rate (when it is one of the
    // eight rates) and filter phase (when it is 1 or 2), and a 0x55FF stream without its own
    // frame length takes the item's count. Malformed items and channels beyond 7 are ignored.
    void applyChannelList(std::string_view list);

    // Samples per 0x55FF block of `channel`.
    int frameLength(const SimChannel& channel) const;

    // Appends the frames of second `time` to `out`; returns how many frames it built.
    int appendSecond(std::int64_t time, std::vector<std::uint8_t>& out);
    // Appends `count` bytes of garbage that never contain a sync byte pattern.
    void appendGarbage(std::size_t count, std::vector<std::uint8_t>& out);

    std::uint64_t dataFrames() const { return dataFrames_; }
    // Blocks that could not be sent because their frame would pass the 1996-byte limit.
    std::uint64_t oversized() const { return oversized_; }

  private:
    void appendFrame(std::uint16_t code, const std::vector<std::uint8_t>& payload,
                     std::vector<std::uint8_t>& out);

    SimulatorOptions options_;
    std::vector<int> learntLengths_;                    // by channel number 1..7, 0 = none
    std::vector<std::optional<std::int64_t>> cursors_;  // next 0x55FF sample index per channel entry
    std::uint64_t dataFrames_ = 0;
    std::uint64_t oversized_ = 0;
    std::uint64_t garbageCounter_ = 0;
};

}  // namespace sim

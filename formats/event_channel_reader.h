// Reading a "digital event" file channel by channel: its records are read a chunk of seconds at
// a time, and every channel's samples of that chunk are handed to a visitor, oldest first.
//
// Channels are numbered in file order over all stations (station 0's channels, then station
// 1's, ...), as the head lists their channel blocks. Samples are read in the station's width (24
// bits stored in four bytes).
//
// Calling thread only; the reader is only read from.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/event_file_reader.h"

namespace formats {

// Seconds read per round.
inline constexpr std::uint64_t kEventChannelChunkRecords = 256;

class EventChannelVisitor {
  public:
    virtual ~EventChannelVisitor() = default;
    // The samples of channel `channel` for the seconds of the chunk just read, in time order.
    // False stops the reading; `problem` then says why.
    virtual bool channelSamples(std::size_t channel, std::span<const std::int32_t> samples,
                                std::string& problem) = 0;
    // After every chunk, with the seconds handed over so far. False stops the reading.
    virtual bool chunkDone(std::uint64_t records, std::string& problem) {
        (void)records;
        (void)problem;
        return true;
    }
};

// Reads records [0, count) of the open `reader` and hands them to `visitor`. False, with the
// reason in `problem`, when a read fails or the visitor stops.
bool readEventChannels(const EventFileReader& reader, std::uint64_t count, EventChannelVisitor& visitor,
                       std::string& problem);

// The number of channels over all stations of `layout`.
std::size_t eventChannelCount(const EventFileLayout& layout);

}  // namespace formats

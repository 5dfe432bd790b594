// One second of a "digital event" file: for each station, in file order, an i32 record code and
// then the station's samples channel after channel (channel 0's samplesPerSecond samples, then
// channel 1's, ...), each a little-endian signed integer of the station's stored width (1, 2
// or 4 bytes; 24-bit samples take 4). The sizes come from the file's layout (event_file_head.h).
//
// Record codes: 0 a normal second, 1 a filler (a second that never arrived, or arrived only in
// part: missing samples are 0), otherwise the instrument's block status (2, 4, 6 in
// calibrations; other values 0..15 occur and are carried).
//
// Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/event_file_head.h"

namespace formats {

inline constexpr std::int32_t kNormalRecordCode = 0;
inline constexpr std::int32_t kFillerRecordCode = 1;

struct EventStationSecond {
    std::int32_t code = kNormalRecordCode;
    std::vector<std::int32_t> samples;  // channelCount x samplesPerSecond, channel-major

    friend bool operator==(const EventStationSecond&, const EventStationSecond&) = default;
};

struct EventSecondRecord {
    std::vector<EventStationSecond> stations;  // one per station of the file, in file order

    friend bool operator==(const EventSecondRecord&, const EventSecondRecord&) = default;
};

// The record's bytes (layout.recordBytes of them); nullopt when the record does not have one
// entry per station and exactly channelCount x samplesPerSecond samples in each. A value is
// stored in the station's width: an 8- or 16-bit station keeps the low bits.
std::optional<std::vector<std::uint8_t>> encodeEventSecondRecord(const EventFileLayout& layout,
                                                                 const EventSecondRecord& record);

// Writes a one-station record straight into `out` (layout.recordBytes bytes): the code, then
// `samples` in the station's width. False (and `out` untouched) when the file has more than one
// station or the sizes do not match.
bool encodeStationSecond(const EventFileLayout& layout, std::int32_t code,
                         std::span<const std::int32_t> samples, std::span<std::uint8_t> out);

// Reads one record from `bytes` (at least layout.recordBytes); nullopt when fewer are given.
std::optional<EventSecondRecord> decodeEventSecondRecord(const EventFileLayout& layout,
                                                         std::span<const std::uint8_t> bytes);

// A filler record: code 1 for every station, every sample 0.
std::vector<std::uint8_t> fillerRecord(const EventFileLayout& layout);

// The signed sample at `index` of `data` stored in `bits`: 8 -> one byte, 16 -> two, 32 (and
// 24, which is stored in four) -> four. Any other width, or an index whose bytes are not all
// inside `data`, reads as 0.
std::int32_t sampleAt(std::span<const std::uint8_t> data, std::size_t index, int bits);

}  // namespace formats

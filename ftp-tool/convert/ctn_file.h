// The head of the recorder's continuous-record files (remote folder "/ctn") and the
// "digital event" head the converter makes of it.
//
//   CtnFileHeader       24 bytes: "KOVRA" and its NUL in 6 bytes, 10 bytes not read,
//                       @16 i32 start time (UTC seconds), @20 i32 packet count (< 1: 3600)
//   CtnStationHeader   128 bytes: @0 site name (within 8 bytes), @8 i32 station number,
//                       @28 station code (within 4 bytes), @32..127 the station block's bytes
//                       24..119 (instrument text, width, rate @48, channel count @52, ...)
//   CtnChannelRecord   568 bytes per channel: @0 name (48 bytes), @48 f32 factor, @52 i32,
//                       @92 f32 normalisation, @120 i32 count1, @124 i32 count2, @128 the two
//                       lists of 8-byte entries (440 bytes)
//   240 bytes not read, then the packets (ctn_packet.h).
//
// All little-endian. The texts are 8-bit (GBK) and are carried byte for byte; a text is read up
// to its NUL and never past its field, even when the field holds no NUL: the site name ends
// where the station number starts, the station code where the instrument text starts.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/event_file_head.h"

namespace ftptool {

inline constexpr std::size_t kCtnFileHeaderBytes = 24;
inline constexpr std::size_t kCtnStationHeaderBytes = 128;
inline constexpr std::size_t kCtnChannelRecordBytes = 568;
inline constexpr std::size_t kCtnSkippedBytes = 240;
inline constexpr std::string_view kCtnMagic = "KOVRA";
// The largest step, in seconds, from the seconds written so far to a packet's first second that
// the converter fills with empty seconds; a packet further ahead is taken as damage, so that one
// bad packet time cannot write a flood of empty seconds.
inline constexpr std::int64_t kMaxCtnGapSeconds = 60;
inline constexpr int kCtnDefaultPacketCount = 3600;

// What the recorder writes and the packet decoder takes: 1..500 samples per second, 1..3
// channels. A head beyond these is refused before anything is sized from it.
inline constexpr int kMaxRecorderRate = 500;
inline constexpr int kMaxRecorderChannels = 3;
// Why a head's rate or channel count is beyond those limits, in the words the converter reports;
// empty when within.
std::string recorderRateProblem(std::int32_t samplesPerSecond);
std::string recorderChannelsProblem(std::int32_t channelCount);

// The most bytes a continuous-record head takes (three channels): how much of a file to hand to
// parseCtnHead.
inline constexpr std::size_t kMaxCtnHeadBytes = kCtnFileHeaderBytes + kCtnStationHeaderBytes +
                                                kMaxRecorderChannels * kCtnChannelRecordBytes +
                                                kCtnSkippedBytes;

struct CtnHead {
    std::int32_t startTime = 0;
    int packetCount = 0;  // as the converter uses it: a stored value below 1 becomes 3600
    int samplesPerSecond = 0;
    int channelCount = 0;
    std::size_t dataOffset = 0;  // where the first packet's length field lies
    // The "digital event" head: header with "digital event", the start time and its local
    // date, one station, record count 0; station block and one channel block per channel.
    formats::EventFileHead eventHead;
};

struct CtnHeadResult {
    bool mine = false;  // the magic text is there (a refused head of ours is still mine)
    std::optional<CtnHead> head;
    std::string problem;  // why there is no head; empty when there is one
};

// Reads the head from `bytes`, the first bytes of the file (at most kMaxCtnHeadBytes are used).
// Refused: no "KOVRA" magic; a head cut short; a rate outside 1..500 or a channel count
// outside 1..3; response lists that are used (both counts above 0) but hold more than the 55
// entries the channel record has room for.
CtnHeadResult parseCtnHead(std::span<const std::uint8_t> bytes);

}  // namespace ftptool

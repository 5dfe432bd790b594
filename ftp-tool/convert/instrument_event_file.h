// The head of the instrument's own event files (remote folder "/evt") and the "digital event"
// head the converter makes of it.
//
//   @0   16 bytes type text: "TEP_KLSMA", "TEP_KLSMA2" or "TEP_KLSMAR", any case
//   @16  i32 station number          @20  8 bytes station code (may fill all 8)
//   @28  i32 samples per second      @32  i32 channel count
//   @36  i32 time of the first second, @40 i32 time of the last second (UTC seconds)
//   @44  8 bytes not read            @52  4 bytes carried to the station block's value A
//   @56  for components 0..2: 4-byte values a, b, c (12 bytes each)
//   @92  12 bytes after "TEP_KLSMA2" only, not read
// Then one record per second: i32 time, then rate x channels i32 samples, channel after channel.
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

inline constexpr std::size_t kInstrumentEventHeaderBytes = 92;
inline constexpr std::size_t kKlsma2ExtraBytes = 12;
inline constexpr std::size_t kMaxInstrumentEventHeadBytes = kInstrumentEventHeaderBytes + kKlsma2ExtraBytes;
// The longest event the converter takes, first to last second: a day. A longer span in a head
// is damage, and would have the converter write that many seconds.
inline constexpr std::int64_t kMaxInstrumentEventSeconds = 86400;
// The largest step, in seconds, from one record of an event file to the next that the converter
// fills with empty seconds. An event file holds one record a second; a record further ahead is
// taken as damage, so that a few bytes can never make a day of output.
inline constexpr std::int64_t kMaxInstrumentEventGapSeconds = 60;

struct InstrumentEventHead {
    std::int32_t firstSecond = 0;
    std::int32_t lastSecond = 0;
    int samplesPerSecond = 0;
    int channelCount = 0;
    std::size_t dataOffset = 0;  // where the first record lies (92, or 104 after "TEP_KLSMA2")
    // Seconds from the first to the last, both counted (0 when the last lies before the first).
    std::int64_t spanSeconds() const;
    // The "digital event" head: header with the first second and its local date, the expected
    // record count (the span) at 272; station block with instrument text "ORVA_24KL"; channel
    // blocks "UD", "EW", "NS".
    formats::EventFileHead eventHead;
};

struct InstrumentEventHeadResult {
    bool mine = false;  // one of the three type texts
    std::optional<InstrumentEventHead> head;
    std::string problem;
};

// Reads the head from `bytes`, the first bytes of the file (at most
// kMaxInstrumentEventHeadBytes are used). Refused: another type text, a head cut short, a
// channel count outside 1..3, a rate outside 1..500, a span longer than a day.
InstrumentEventHeadResult parseInstrumentEventHead(std::span<const std::uint8_t> bytes);

}  // namespace ftptool

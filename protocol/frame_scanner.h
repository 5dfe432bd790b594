// The receive rules as an incremental scanner over a buffered byte stream.
//
// The reader receives as many bytes as the socket has (straight into writableSpace(), then
// commit(), or by feed()) and calls next() until it says NeedMore. next() applies the rules:
//   1. sync search: the four bytes BF 13 97 74 start a frame; bytes before them are skipped;
//      each search starts afresh behind the previous frame (its sync never counts twice);
//   2. code and L; L outside 2..1996 is a BadLength event;
//   3. payload and CRC; a CRC that differs from FrameCrc16 over code, L and payload is a
//      BadCrc event;
//   4. a frame that passes is a Frame event with the frame's bytes from code to CRC.
// After a BadLength or BadCrc event the search restarts at the byte after the rejected sync, so a
// good frame hidden behind a cut or damaged one is still found.
//
// One scanner per connection, used by one thread. The spans of a Frame result point into the
// scanner's buffer and stay valid until the next call of any non-const member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/instrument_frame.h"

namespace monitor {

enum class ScanStatus {
    NeedMore,   // no whole frame or event in the buffer: receive more bytes
    Frame,      // `frame` holds a frame that passed every rule
    BadLength,  // a sync was followed by L outside 2..1996 (`code`, `length` as read)
    BadCrc,     // a whole frame arrived with a wrong CRC (`code`, `length` as read)
};

struct ScanResult {
    ScanStatus status = ScanStatus::NeedMore;
    // Bytes dropped in this call while looking for a sync (garbage between frames).
    std::size_t skipped = 0;
    // True when this call matched a sync pattern (the one that began `frame` or the event).
    bool syncFound = false;
    std::uint16_t code = 0;
    std::uint16_t length = 0;
    FrameView frame;  // only for ScanStatus::Frame
};

class FrameScanner {
  public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;
    // The buffer holds at least two whole frames, whatever `capacity` asks.
    static constexpr std::size_t kMinCapacity = 2 * (kFrameHeaderSize + kMaxFrameLength);

    explicit FrameScanner(std::size_t capacity = kDefaultCapacity);

    // Free room at the end of the buffer for a direct receive; never empty after next() has
    // returned NeedMore. Call commit(n) with the count written into it.
    std::span<std::uint8_t> writableSpace();
    void commit(std::size_t count);
    // Copies bytes in; returns how many fitted (all of them unless the buffer is full, in which
    // case call next() until NeedMore and feed the rest).
    std::size_t feed(std::span<const std::uint8_t> data);

    ScanResult next();

    // Gives up a frame whose sync has been found but whose bytes have not all come (the reader
    // timed out waiting for them); the search restarts at the byte after that sync.
    void abandonFrame();
    // Forgets every buffered byte (a new connection).
    void reset();

    std::size_t buffered() const { return end_ - pos_; }
    // True while a sync has been matched and the frame behind it is still being gathered.
    bool inFrame() const { return inFrame_; }

  private:
    void compact();

    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;  // first byte not yet consumed (the sync of the frame in progress)
    std::size_t end_ = 0;  // end of the buffered bytes
    bool inFrame_ = false;
};

}  // namespace monitor

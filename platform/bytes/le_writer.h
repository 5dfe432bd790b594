// A little-endian writer that appends to its own byte buffer: payloads of command frames and
// records of files. Values are written as the wire wants them, least significant byte first;
// nothing is aligned or padded unless asked. Not thread-safe (one writer per use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bytes {

class LeWriter {
  public:
    LeWriter& u8(std::uint8_t v);
    LeWriter& u16(std::uint16_t v);
    LeWriter& u32(std::uint32_t v);
    LeWriter& u64(std::uint64_t v);
    LeWriter& i8(std::int8_t v) { return u8(static_cast<std::uint8_t>(v)); }
    LeWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    LeWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    LeWriter& i64(std::int64_t v) { return u64(static_cast<std::uint64_t>(v)); }
    LeWriter& bytes(std::span<const std::uint8_t> data);
    LeWriter& zeros(std::size_t count);
    // A fixed-width text field of `width` bytes: the UTF-8 text in GBK, zero padded, never split
    // inside a double-byte character. With `keepTerminator` the last byte stays 0.
    LeWriter& fixedText(std::string_view utf8, std::size_t width, bool keepTerminator = true);

    // Overwrites a u16 already written at `offset` (for counts known only at the end); false
    // when the two bytes are not inside what has been written.
    bool patchU16(std::size_t offset, std::uint16_t v);

    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> data() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace bytes

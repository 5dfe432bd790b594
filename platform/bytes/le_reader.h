// A bounded little-endian reader over a byte span: frame payloads, file records.
//
// Every read first checks that its bytes are there. A read that would pass the end reads
// nothing, returns 0 (or an empty span) and marks the reader failed; the failure sticks, so a
// caller may read a whole record and test ok() once at the end. The reader never owns the
// bytes: the span must outlive it. Not thread-safe (one reader per use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bytes {

class LeReader {
  public:
    explicit LeReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }

    // The next `count` bytes (for fixed-width text fields and nested records); empty on failure.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        if (!has(count)) {
            ok_ = false;
            return {};
        }
        auto out = bytes_.subspan(pos_, count);
        pos_ += count;
        return out;
    }
    // Steps over `count` bytes; false (and failed) when they are not there.
    bool skip(std::size_t count) { return bytes(count).size() == count; }

    // True while `count` more bytes can be read (does not change the state).
    bool has(std::size_t count) const { return ok_ && count <= bytes_.size() - pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    std::size_t position() const { return pos_; }
    // False once any read has failed.
    bool ok() const { return ok_; }

  private:
    std::uint64_t take(std::size_t count) {
        if (!has(count)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
        }
        pos_ += count;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace bytes

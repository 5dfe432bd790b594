// Checks a built instrument frame in tests: sync bytes, length (L + 8), checksum and code, with
// typed little-endian getters at payload offsets, text fields read up to their width (and their
// zero tail checked), and a check that every payload byte outside the declared fields is zero.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/fixed_field.h"
#include "protocol/frame_crc16.h"

namespace testsupport {

class FrameCheck {
  public:
    explicit FrameCheck(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Empty when the frame is sound; otherwise what is wrong.
    std::string problem() const {
        if (bytes_.size() < 10) return "shorter than a frame";
        if (bytes_[0] != 0xBF || bytes_[1] != 0x13 || bytes_[2] != 0x97 || bytes_[3] != 0x74)
            return "bad sync";
        const std::size_t length = raw16(6);
        if (length < 2 || length + 8 != bytes_.size()) return "L does not match the size";
        const std::uint16_t crc = monitor::FrameCrc16(bytes_.data() + 4, length + 2);
        if (crc != raw16(length + 6)) return "bad checksum";
        return {};
    }
    bool sound() const { return problem().empty(); }

    std::uint16_t code() const { return raw16(4); }
    std::uint16_t length() const { return raw16(6); }
    std::size_t payloadSize() const { return bytes_.size() >= 10 ? bytes_.size() - 10 : 0; }

    std::uint8_t u8(std::size_t p) const { return at(p); }
    std::uint16_t u16(std::size_t p) const { return static_cast<std::uint16_t>(at(p) | at(p + 1) << 8); }
    std::int16_t i16(std::size_t p) const { return static_cast<std::int16_t>(u16(p)); }
    std::uint32_t u32(std::size_t p) const { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }
    std::int32_t i32(std::size_t p) const { return static_cast<std::int32_t>(u32(p)); }
    float f32(std::size_t p) const {
        const std::uint32_t bits = u32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // The UTF-8 text of a field of `width` bytes (read no further than the width).
    std::string text(std::size_t p, std::size_t width) const {
        if (p + width > payloadSize()) return "<outside>";
        return text::readFixedField(std::span<const std::uint8_t>(bytes_.data() + 8 + p, width));
    }
    // True when every byte after the field's first NUL is zero.
    bool zeroTail(std::size_t p, std::size_t width) const {
        bool seenNul = false;
        for (std::size_t i = 0; i < width; ++i) {
            if (seenNul && at(p + i) != 0) return false;
            seenNul = seenNul || at(p + i) == 0;
        }
        return true;
    }
    // True when every payload byte outside the given (offset, width) fields is zero.
    bool zeroOutside(const std::vector<std::pair<std::size_t, std::size_t>>& fields) const {
        for (std::size_t p = 0; p < payloadSize(); ++p) {
            bool declared = false;
            for (const auto& [offset, width] : fields)
                declared = declared || (p >= offset && p < offset + width);
            if (!declared && at(p) != 0) return false;
        }
        return true;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::uint16_t raw16(std::size_t offset) const {
        if (offset + 1 >= bytes_.size()) return 0;
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint8_t at(std::size_t p) const { return 8 + p < bytes_.size() - 2 ? bytes_[8 + p] : 0xEE; }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace testsupport

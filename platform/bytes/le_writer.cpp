/*
 * Appends integers, raw bytes, zeros and text fields to one growing buffer, integers low byte
 * first. The appending methods return the writer so that calls can be chained; patchU16 instead
 * changes bytes in place and leaves the size alone.
 */
#include "platform/bytes/le_writer.h"

#include "platform/text/fixed_field.h"

namespace bytes {
namespace {

void appendLe(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Shifting by 8 * i picks byte i: 0x1234 with count 2 gives 0x34, then 0x12.
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

}  // namespace

LeWriter& LeWriter::u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

LeWriter& LeWriter::u16(std::uint16_t v) {
    appendLe(bytes_, v, 2);
    return *this;
}

LeWriter& LeWriter::u32(std::uint32_t v) {
    appendLe(bytes_, v, 4);
    return *this;
}

LeWriter& LeWriter::u64(std::uint64_t v) {
    appendLe(bytes_, v, 8);
    return *this;
}

LeWriter& LeWriter::bytes(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

LeWriter& LeWriter::zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

LeWriter& LeWriter::fixedText(std::string_view utf8, std::size_t width, bool keepTerminator) {
    const std::size_t start = bytes_.size();
    bytes_.resize(start + width, 0);
    // The span is taken after the resize, which may move the buffer.
    text::writeFixedField(std::span<std::uint8_t>(bytes_).subspan(start, width), utf8, keepTerminator);
    return *this;
}

bool LeWriter::patchU16(std::size_t offset, std::uint16_t v) {
    // Testing offset first keeps the unsigned subtraction from wrapping; with 4 bytes written,
    // offset 2 is the last that fits.
    if (offset > bytes_.size() || bytes_.size() - offset < 2) {
        return false;
    }
    bytes_[offset] = static_cast<std::uint8_t>(v);
    bytes_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
    return true;
}

}  // namespace bytes

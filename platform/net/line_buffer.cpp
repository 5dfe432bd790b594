/*
 * Keeps received bytes at the front of a fixed-size array: writers fill the free tail and commit
 * it, and takeLine cuts lines off the front.
 */
#include "platform/net/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace net {

// At least one byte, so that a new buffer is never full.
LineBuffer::LineBuffer(std::size_t capacity) : bytes_(std::max<std::size_t>(capacity, 1)) {}

std::optional<std::string> LineBuffer::takeLine(std::string_view terminator) {
    if (terminator.empty()) return std::nullopt;
    const std::size_t at = held().find(terminator);
    if (at == std::string_view::npos) return std::nullopt;
    std::string line(held().substr(0, at));
    const std::size_t consumed = at + terminator.size();
    // The ranges can overlap, hence memmove. Holding "ab\r\ncd" with terminator "\r\n", at is 2,
    // consumed is 4 and "cd" moves to the front.
    std::memmove(bytes_.data(), bytes_.data() + consumed, used_ - consumed);
    used_ -= consumed;
    return line;
}

std::span<std::uint8_t> LineBuffer::writableSpace() {
    return std::span<std::uint8_t>(bytes_).subspan(used_);
}

void LineBuffer::commit(std::size_t count) {
    // Clamped so that used_ cannot pass the capacity.
    used_ += std::min(count, bytes_.size() - used_);
}

std::size_t LineBuffer::append(std::string_view data) {
    auto room = writableSpace();
    const std::size_t n = std::min(room.size(), data.size());
    if (n > 0) std::memcpy(room.data(), data.data(), n);
    commit(n);
    return n;
}

}  // namespace net

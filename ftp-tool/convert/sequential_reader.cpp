/*
 * Serves a file as successive views into one reused buffer. Opening empties the buffered window; a
 * read refills it from the current position when the request is not wholly inside, then hands out
 * a span and advances.
 */
#include "ftp-tool/convert/sequential_reader.h"

#include <algorithm>

namespace ftptool {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

file::FileStatus SequentialReader::open(const std::filesystem::path& path) {
    position_ = 0;
    bufferStart_ = 0;
    bufferBytes_ = 0;
    length_ = 0;
    if (auto status = file_.open(path, file::RandomAccessFile::Mode::Read); !status) return status;
    return file_.size(length_);
}

file::FileStatus SequentialReader::read(std::size_t count, std::span<const std::uint8_t>& piece) {
    // The first two tests stop the unsigned subtractions wrapping after a seek. With bytes 0 to
    // 1048575 held and position 1048570, a request for 10 finds 6 left and refills from 1048570,
    // keeping the piece contiguous.
    const bool buffered = position_ >= bufferStart_ && position_ - bufferStart_ <= bufferBytes_ &&
                          count <= bufferBytes_ - (position_ - bufferStart_);
    if (!buffered) {
        buffer_.resize(std::max(kBufferBytes, count));
        std::size_t got = 0;
        if (auto status = file_.readAt(position_, buffer_, got); !status) {
            piece = {};
            return status;
        }
        bufferStart_ = position_;
        bufferBytes_ = got;
    }
    const auto at = static_cast<std::size_t>(position_ - bufferStart_);
    const std::size_t n = std::min(count, bufferBytes_ - at);
    piece = std::span<const std::uint8_t>(buffer_).subspan(at, n);
    position_ += n;
    return {};
}

}  // namespace ftptool

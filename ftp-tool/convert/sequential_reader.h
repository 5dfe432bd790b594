// Reading a file front to back in pieces of any size through one large buffer: the converters'
// sources, whose packets and records are small and many. A piece is valid until the next call.
//
// Move-only; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/file/random_access_file.h"

namespace ftptool {

class SequentialReader {
  public:
    file::FileStatus open(const std::filesystem::path& path);
    std::uint64_t length() const { return length_; }
    std::uint64_t position() const { return position_; }
    void seek(std::uint64_t offset) { position_ = offset; }

    // The next `count` bytes, or fewer at the end of the file; the position moves past them.
    file::FileStatus read(std::size_t count, std::span<const std::uint8_t>& piece);

  private:
    file::RandomAccessFile file_;
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferBytes_ = 0;
};

}  // namespace ftptool

// Reading a regular file from a folder that the user chose or that others may write, without
// ever waiting on what stands in its place.
//
// The file is opened with O_NONBLOCK and O_NOFOLLOW and then checked with fstat: a FIFO, a
// device, a socket, a folder or a symbolic link at the last part of the path is refused at once
// (`notRegular`), never opened through and never waited on. Reads of a regular file go on after
// EINTR. The descriptor is closed on destruction and never inherited by child processes.
//
// One owner, one thread at a time; not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace file {

class RegularFileReader {
  public:
    explicit RegularFileReader(const std::filesystem::path& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // Open and a regular file.
    bool ok() const { return fd_ >= 0; }
    // The path names something other than a regular file (or a link to one).
    bool notRegular() const { return notRegular_; }
    // errno of the failed open or read (0 when none failed).
    int error() const { return error_; }
    // The file's length when it was opened.
    std::uint64_t size() const { return size_; }

    // Up to `capacity` bytes: the count, 0 at the end, -1 on an error (`error` says which).
    std::ptrdiff_t read(char* buffer, std::size_t capacity);

  private:
    int fd_ = -1;
    bool notRegular_ = false;
    int error_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace file

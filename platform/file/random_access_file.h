// A file read and written at explicit 64-bit offsets: the data files of the recorder, the
// merger and the converters, which grow past 2 GiB in a long recording and are written at
// computed positions, never "at the end".
//
// Every operation reports failure as a value (an errno and a line of detail with the path);
// nothing throws. A short read at the end of the file is not an error: it returns the bytes that
// were there. A write either writes every byte or reports the error (a partial write is
// retried until it completes or fails). The descriptor is closed on destruction and is never
// inherited by child processes.
//
// Move-only; one owner, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace file {

class BackgroundSync;

struct FileStatus {
    bool ok = true;
    int error = 0;       // errno of the failed call
    std::string detail;  // what failed, with the path
    explicit operator bool() const { return ok; }
};

class RandomAccessFile {
  public:
    enum class Mode {
        Read,       // an existing file, reading only
        ReadWrite,  // an existing file, reading and writing
        Create,     // a new or emptied file (truncated), reading and writing
    };

    RandomAccessFile();
    ~RandomAccessFile();
    RandomAccessFile(RandomAccessFile&& other) noexcept;
    RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // Opens `path` (closing any file held before). Anything but a regular file is refused; for
    // Read without waiting (regular_file.h), so a FIFO or device in a file's place never blocks.
    FileStatus open(const std::filesystem::path& path, Mode mode);
    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // The file's length in bytes, or the failure.
    FileStatus size(std::uint64_t& length) const;

    // Reads up to `out.size()` bytes at `offset` into `out`; `got` is the number read (less only
    // at the end of the file).
    FileStatus readAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) const;
    // Writes all of `bytes` at `offset` (extending the file as needed).
    FileStatus writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Cuts (or extends with zeros) the file to `length` bytes.
    FileStatus truncate(std::uint64_t length);
    // Asks the system to start writing the `length` bytes at `offset` to the disk now, without
    // waiting for them: a large file written front to back then does not pile up unwritten, and
    // a sync after the last write waits only for what came last. A hint: nothing is lost when
    // the system declines it, so there is no result.
    void startWriteback(std::uint64_t offset, std::uint64_t length) const;
    // Starts making everything written so far durable (fdatasync) on a thread of the file's own
    // and returns at once (background_sync.h): a large file written front to back then reaches
    // stable storage while it is written. While a sync runs, the next one follows it. A failed
    // one is reported by close(); it is no guarantee by itself: a writer that needs the file on
    // the disk still syncs it after its last write.
    void startSync();

    // Closes the file; reports a failure of the close itself (a delayed write error) or of a
    // sync started by startSync (waited for here when it still runs).
    FileStatus close();

  private:
    FileStatus failure(const char* what) const;
    // Ends the thread of startSync, waiting for a running sync; its first failure, if any.
    FileStatus endSync();

    int fd_ = -1;
    std::filesystem::path path_;
    std::unique_ptr<BackgroundSync> sync_;  // made by the first startSync
};

}  // namespace file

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
// A file may also be written aside (createAside): a new temporary file in a folder held open,
// which takes the place of its name only when commit() has made it durable; until then the name
// keeps what it held, and a file that is closed or destroyed without a commit is removed. This is
// the one write-aside of the tree: AtomicFileWriter (atomic_file.h) writes through it too.
//
// Move-only; one owner, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/file/file_status.h"

namespace file {

class BackgroundSync;
class OpenFolder;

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
    // Opens the entry `name` (one plain name) of the open `folder` (folder_below.h) with openat
    // and O_NOFOLLOW, for a folder that others may write: an entry that is a symbolic link is
    // refused (error ELOOP, the detail names it), never followed, also when it points nowhere
    // (O_CREAT would create its target). Otherwise as open(): Create makes the file or empties an
    // existing regular one. path() is the folder's path / `name`.
    FileStatus openIn(const OpenFolder& folder, const std::string& name, Mode mode);
    // Closes the file (if still open) and removes `name` from `folder` when that entry is still
    // the file this object opened last (one it created and must not leave behind); anything else
    // of that name, put there meanwhile, stays.
    void closeAndRemoveFrom(const OpenFolder& folder, const std::string& name);
    // Creates a temporary file "<name>.<six random characters>" in `folder` (folder_below.h),
    // with openat and O_CREAT | O_EXCL | O_NOFOLLOW, so that nothing is ever written through a
    // link, for reading and writing, to take the place of `name` (a plain name in that folder)
    // at commit(). Its permission bits: `newFileMode` less the umask; when `name` is a regular
    // file already, that file's bits less the read and write bits `newFileMode` does not grant.
    // A folder of that name, which the file could never replace, is refused (EISDIR) at once.
    // path() is then the folder's path / `name`. Closes any file held before.
    FileStatus createAside(const OpenFolder& folder, const std::string& name, unsigned newFileMode = 0666);
    bool isOpen() const { return fd_ >= 0; }
    // A file made by createAside and not yet committed.
    bool isAside() const { return aside_ != nullptr; }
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

    // Makes everything written so far durable: waits for a sync started by startSync (its
    // failure is reported), then fsync.
    FileStatus sync();
    // For a file made by createAside: sync(), close, rename it over its name (a file or a link of
    // that name is replaced, never followed) and sync the folder. After any failure the
    // temporary file is gone and the name keeps what it held. On any other file: close().
    FileStatus commit();

    // Closes the file; reports a failure of the close itself (a delayed write error) or of a
    // sync started by startSync (waited for here when it still runs). A file made aside and not
    // committed is removed, and its name keeps what it held.
    FileStatus close();

  private:
    FileStatus failure(const char* what) const;
    // After the descriptor was opened: refuses (and closes) anything but a regular file.
    FileStatus keepRegularFile();
    // Ends the thread of startSync, waiting for a running sync; its first failure, if any.
    FileStatus endSync();
    // Closes the descriptor (and removes an uncommitted temporary file); the close's failure.
    FileStatus closeDescriptor();

    struct Aside;

    int fd_ = -1;
    std::filesystem::path path_;
    // The file last opened (device and inode), also after it was closed.
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::unique_ptr<BackgroundSync> sync_;  // made by the first startSync
    std::unique_ptr<Aside> aside_;          // the temporary file of createAside until its commit
};

}  // namespace file

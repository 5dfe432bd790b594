// Opening a file for reading when something else may stand in its place: a FIFO (an open for
// reading would wait for a writer, for ever), a device, a socket, a folder, or a symbolic link
// planted by another account in a folder it can write.
//
// The file is opened with O_NONBLOCK, so that the open itself never waits, and is taken only
// when fstat says it is a regular file; anything else is refused with a text that names it and
// says what it is. With LinkRule::Refuse a symbolic link in the file's place is refused too
// (O_NOFOLLOW): that is for files this program writes itself (by rename, so a link there is never
// its own); LinkRule::Follow is for files a user may link on purpose (configuration files, files
// chosen in a dialog). The descriptor is close-on-exec and blocking again once the type is known.
//
// Plain functions and a move-only owner of one descriptor; any thread.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace file {

enum class LinkRule { Follow, Refuse };

enum class ReadFault {
    None,
    Missing,     // nothing of that name (or a folder on the way is missing)
    Link,        // a symbolic link, refused (LinkRule::Refuse)
    NotRegular,  // a FIFO, device, socket or folder
    TooLarge,    // more bytes than the reader takes
    Unreadable,  // the open or a read failed (no permission, an I/O error...)
};

// An open regular file.
class RegularFile {
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path` as described above.
    static RegularFile open(const std::filesystem::path& path, LinkRule links);

    bool ok() const { return fault_ == ReadFault::None; }
    ReadFault fault() const { return fault_; }
    int error() const { return error_; }  // errno of the failure (EISDIR, EINVAL for another type)
    const std::string& detail() const { return detail_; }  // why it was refused, naming the file
    int fd() const { return fd_; }                         // -1 unless ok()
    const struct stat& status() const { return status_; }  // fstat of the open file
    std::uint64_t size() const { return static_cast<std::uint64_t>(status_.st_size); }
    // Gives up the descriptor to the caller, who closes it.
    int release();
    // Reads up to `capacity` bytes: the count, 0 at the end, -1 on an error (`error` then says
    // which). Goes on after EINTR.
    std::ptrdiff_t read(char* buffer, std::size_t capacity);

  private:
    int fd_ = -1;
    ReadFault fault_ = ReadFault::Missing;
    int error_ = 0;
    std::string detail_;
    struct stat status_ {};
};

// What to do with a file that holds more than the reader takes.
enum class Oversize {
    Refuse,  // ReadFault::TooLarge, nothing read
    Cut,     // the first maxBytes bytes, `cut` set
};

struct ReadResult {
    ReadFault fault = ReadFault::None;
    int error = 0;
    std::string detail;      // why not, naming the file; empty when read
    std::string bytes;       // the file's bytes
    std::uint64_t size = 0;  // the size fstat gave when the file was opened
    bool cut = false;        // Oversize::Cut: the file held more than `bytes`
    bool ok() const { return fault == ReadFault::None; }
};

// Reads a regular file of at most `maxBytes` bytes whole. A file that holds more (its size says
// so, or it grew while it was read) is refused or cut as `oversize` says; then no more than
// maxBytes + 1 bytes are ever read.
ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                           LinkRule links = LinkRule::Refuse, Oversize oversize = Oversize::Refuse);

}  // namespace file

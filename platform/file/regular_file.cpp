/*
 * Opens a path for reading only when a regular file stands there, and reads such a file whole
 * under a byte limit. The type is tested twice, on the name before the open and on the descriptor
 * after it, and each failure on the way becomes a fault, an errno and a text stored in the
 * returned object. That object owns the descriptor, so the whole-file reader can return at any
 * point and its destructor closes the file. Failures are passed on as values, and callers look at
 * the fault before they use the rest.
 */
#include "platform/file/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace file {
namespace {

// What a file that is not a regular file is, for the text that refuses it.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

std::string notRegularText(const std::filesystem::path& path, mode_t mode) {
    return path.string() + " is " + kindOf(mode) + ", not a regular file; it is not read";
}

// The errno a refused type stands for: a folder is EISDIR, anything else EINVAL.
int notRegularError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

std::string linkText(const std::filesystem::path& path) {
    return path.string() + " is a symbolic link; it is not followed";
}

}  // namespace

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fault_(other.fault_),
      error_(other.error_),
      detail_(std::move(other.detail_)),
      status_(other.status_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        fault_ = other.fault_;
        error_ = other.error_;
        detail_ = std::move(other.detail_);
        status_ = other.status_;
    }
    return *this;
}

// After this the destructor closes nothing and read() returns -1, while ok() still answers from
// the unchanged fault.
int RegularFile::release() {
    return std::exchange(fd_, -1);
}

std::ptrdiff_t RegularFile::read(char* buffer, std::size_t capacity) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, capacity);
        if (n >= 0) return n;
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

RegularFile RegularFile::open(const std::filesystem::path& path, LinkRule links) {
    RegularFile f;
    // Every refusal ends here, before or after the open: a descriptor already stored in `f` is
    // closed and reset to -1. The explicit move is needed because `f` is captured by reference and
    // the type cannot be copied.
    const auto refuse = [&f](ReadFault fault, int error, std::string detail) {
        if (f.fd_ >= 0) ::close(std::exchange(f.fd_, -1));
        f.fault_ = fault;
        f.error_ = error;
        f.detail_ = std::move(detail);
        return std::move(f);
    };
    const bool follow = links == LinkRule::Follow;
    // A look at the name first, so that a device is not even opened (opening some devices does
    // something); the type is checked again on the open file, which is what counts.
    struct stat seen {};
    // A failed look is not reported here; the open below meets the same name and supplies the
    // errno.
    if ((follow ? ::stat(path.c_str(), &seen) : ::lstat(path.c_str(), &seen)) == 0) {
        if (!follow && S_ISLNK(seen.st_mode)) return refuse(ReadFault::Link, ELOOP, linkText(path));
        if (!S_ISREG(seen.st_mode))
            return refuse(ReadFault::NotRegular, notRegularError(seen.st_mode),
                          notRegularText(path, seen.st_mode));
    }
    // The name may have changed since the look above, so the flags must cope with a FIFO or a link
    // by themselves. O_NOFOLLOW guards only the last part of the path; links in the folders before
    // it are still followed.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return refuse(ReadFault::Missing, err, path.string() + " does not exist");
        // Under Follow, ELOOP means too many links in a row, so it is reported as Unreadable
        // below.
        if (err == ELOOP && !follow) return refuse(ReadFault::Link, err, linkText(path));
        return refuse(ReadFault::Unreadable, err, "cannot open " + path.string() + ": " + std::strerror(err));
    }
    f.fd_ = fd;
    if (::fstat(fd, &f.status_) != 0) {
        // Saved first, because the close inside `refuse` may change errno.
        const int err = errno;
        return refuse(ReadFault::Unreadable, err,
                      "cannot examine " + path.string() + ": " + std::strerror(err));
    }
    if (!S_ISREG(f.status_.st_mode))
        return refuse(ReadFault::NotRegular, notRegularError(f.status_.st_mode),
                      notRegularText(path, f.status_.st_mode));
    // A regular file: reads behave the same either way, but the descriptor is handed on plain.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    // A new object starts as Missing, so ok() turns true only here, after every check has passed.
    f.fault_ = ReadFault::None;
    return f;
}

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, LinkRule links,
                           Oversize oversize) {
    ReadResult r;
    RegularFile f = RegularFile::open(path, links);
    if (!f.ok()) {
        r.fault = f.fault();
        r.error = f.error();
        r.detail = f.detail();
        return r;
    }
    r.size = f.size();
    const std::string tooLarge = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    // With Cut an oversized file goes on to the loop, which stops by itself at the limit.
    if (r.size > maxBytes && oversize == Oversize::Refuse) {
        r.fault = ReadFault::TooLarge;
        r.detail = tooLarge;
        return r;
    }
    // One byte past the limit tells a file that holds more than its size said (one that grows,
    // or a file of the kernel's whose size is 0).
    const std::size_t limit = maxBytes == static_cast<std::size_t>(-1) ? maxBytes : maxBytes + 1;
    // The spare byte lets the end of the file show without growing the buffer: for a size of 100
    // and a larger limit, 101 bytes are allotted, one read may fill 100 and the next returns 0.
    r.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(r.size, maxBytes)) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            if (got >= limit) break;
            // A file whose size was given as 0 starts with 1 byte, then gets 4096, then 8192, and
            // so on, never past `limit`.
            r.bytes.resize(std::min(limit, std::max<std::size_t>(2 * got, 4096)));
        }
        const ssize_t n = ::read(f.fd(), r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            // Drops the bytes read so far, so that a failed result carries no partial content.
            r = {};
            r.fault = ReadFault::Unreadable;
            r.error = err;
            r.detail = "cannot read " + path.string() + ": " + std::strerror(err);
            return r;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
    // Here `got` can only be maxBytes + 1: with a limit of 10, an 11th byte was read, which proves
    // that the file holds more.
    if (got > maxBytes) {
        if (oversize == Oversize::Refuse) {
            const std::uint64_t size = r.size;
            r = {};
            r.size = size;
            r.fault = ReadFault::TooLarge;
            r.detail = tooLarge;
            return r;
        }
        r.bytes.resize(maxBytes);
        r.cut = true;
    }
    return r;
}

}  // namespace file

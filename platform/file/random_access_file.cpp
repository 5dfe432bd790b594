#include "platform/file/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "platform/file/background_sync.h"
#include "platform/file/folder_below.h"
#include "platform/file/regular_file.h"

namespace file {
namespace {

// The failure of the call that just set errno, on the file at `path`.
FileStatus failureOf(const char* what, const std::filesystem::path& path) {
    const int error = errno;
    FileStatus status;
    status.ok = false;
    status.error = error;
    status.detail = std::string(what) + " " + path.string() + ": " + std::strerror(error);
    return status;
}

// pread/pwrite take off_t; a 64-bit offset that does not fit is refused rather than wrapped.
bool fitsOffset(std::uint64_t offset, std::size_t count) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    return offset <= kMax && count <= kMax - offset;
}

// A plain name inside a folder: not empty, not "." or "..", no '/'.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Creates a new temporary file for `name` in the folder `dirFd`, never through a link; its
// descriptor, or -1 with errno set.
int createTemporary(int dirFd, const std::string& name, mode_t mode, std::string& temporary) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + '.';
        for (int i = 0; i < 6; ++i) temporary += kLetters[pick(random)];
        int fd = -1;
        do {
            fd = ::openat(dirFd, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

// The temporary file of createAside: where it is and whose place it takes.
struct RandomAccessFile::Aside {
    OpenFolder folder;
    std::string name;       // the name it takes at commit
    std::string temporary;  // its own name in the folder until then
};

RandomAccessFile::RandomAccessFile() = default;

RandomAccessFile::~RandomAccessFile() {
    endSync();
    closeDescriptor();
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_),
      sync_(std::move(other.sync_)),
      aside_(std::move(other.aside_)) {}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
    if (this != &other) {
        endSync();
        closeDescriptor();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
        sync_ = std::move(other.sync_);
        aside_ = std::move(other.aside_);
    }
    return *this;
}

FileStatus RandomAccessFile::closeDescriptor() {
    FileStatus status;
    if (fd_ >= 0) {
        const int fd = std::exchange(fd_, -1);
        // The descriptor is released even when close reports an error; it is never closed twice.
        if (::close(fd) != 0 && errno != EINTR) status = failure("cannot close");
    }
    if (aside_) {
        ::unlinkat(aside_->folder.fd(), aside_->temporary.c_str(), 0);
        aside_.reset();
    }
    return status;
}

FileStatus RandomAccessFile::failure(const char* what) const {
    return failureOf(what, path_);
}

namespace {

int openFlags(RandomAccessFile::Mode mode) {
    switch (mode) {
        case RandomAccessFile::Mode::Read:
            return O_CLOEXEC | O_RDONLY;
        case RandomAccessFile::Mode::ReadWrite:
            return O_CLOEXEC | O_RDWR;
        case RandomAccessFile::Mode::Create:
            return O_CLOEXEC | O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_CLOEXEC | O_RDONLY;
}

}  // namespace

FileStatus RandomAccessFile::open(const std::filesystem::path& path, Mode mode) {
    endSync();
    closeDescriptor();
    path_ = path;
    device_ = inode_ = 0;
    if (mode == Mode::Read) {
        // Opened without waiting: a FIFO or device in a file's place is refused, not waited on.
        RegularFile file = RegularFile::open(path, LinkRule::Follow);
        if (!file.ok()) {
            FileStatus status;
            status.ok = false;
            status.error = file.error();
            status.detail = file.detail();
            return status;
        }
        // Its type was checked on the open file already.
        device_ = static_cast<std::uint64_t>(file.status().st_dev);
        inode_ = static_cast<std::uint64_t>(file.status().st_ino);
        fd_ = file.release();
        return {};
    }
    do {
        fd_ = ::open(path.c_str(), openFlags(mode), 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return failure(mode == Mode::Create ? "cannot create" : "cannot open");
    return keepRegularFile();
}

FileStatus RandomAccessFile::openIn(const OpenFolder& folder, const std::string& name, Mode mode) {
    endSync();
    closeDescriptor();
    path_ = folder.path() / name;
    device_ = inode_ = 0;
    if (!folder.isOpen() || !plainName(name)) {
        errno = EINVAL;
        return failure("not a file name in its folder:");
    }
    do {
        // O_NONBLOCK: a FIFO or device at the name is refused below, not waited on; a regular
        // file reads and writes the same either way.
        fd_ = ::openat(folder.fd(), name.c_str(), openFlags(mode) | O_NOFOLLOW | O_NONBLOCK, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int error = errno;
        if (folder.holdsLink(name)) {
            FileStatus status;
            status.ok = false;
            status.error = ELOOP;
            status.detail = "the file " + path_.string() + " is a symbolic link; it is not followed";
            return status;
        }
        errno = error;
        return failure(mode == Mode::Create ? "cannot create" : "cannot open");
    }
    return keepRegularFile();
}

void RandomAccessFile::closeAndRemoveFrom(const OpenFolder& folder, const std::string& name) {
    close();
    struct stat now {};
    if (inode_ != 0 && folder.isOpen() &&
        ::fstatat(folder.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
        static_cast<std::uint64_t>(now.st_dev) == device_ &&
        static_cast<std::uint64_t>(now.st_ino) == inode_) {
        ::unlinkat(folder.fd(), name.c_str(), 0);
    }
}

FileStatus RandomAccessFile::keepRegularFile() {
    // A folder or a device under a data file's name is refused here, not at the first read.
    struct stat st {};
    const bool examined = ::fstat(fd_, &st) == 0;
    if (examined && S_ISREG(st.st_mode)) {
        device_ = static_cast<std::uint64_t>(st.st_dev);
        inode_ = static_cast<std::uint64_t>(st.st_ino);
        return {};
    }
    if (examined) errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    FileStatus status = failure(examined ? "not a plain file:" : "cannot examine");
    ::close(fd_);
    fd_ = -1;
    return status;
}

FileStatus RandomAccessFile::createAside(const OpenFolder& folder, const std::string& name,
                                         unsigned newFileMode) {
    endSync();
    closeDescriptor();
    path_ = folder.path() / name;
    device_ = inode_ = 0;
    if (!folder.isOpen() || !plainName(name)) {
        errno = folder.isOpen() ? EINVAL : EBADF;
        return failure("cannot create");
    }
    // A folder in the name's place could never be replaced: refused before anything is written.
    struct stat old {};
    const bool exists = ::fstatat(folder.fd(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return failure("cannot replace");
    }
    auto aside = std::make_unique<Aside>(Aside{folder, name, {}});
    fd_ = createTemporary(folder.fd(), name, static_cast<mode_t>(newFileMode & 07777), aside->temporary);
    if (fd_ < 0) return failure("cannot create");
    aside_ = std::move(aside);
    // A file that is replaced keeps its permission bits, but never read or write bits that the
    // caller does not grant a new file: an old list at 0644 must not leave passwords readable.
    const auto notGranted = static_cast<mode_t>(0666U & ~newFileMode);
    if (exists && S_ISREG(old.st_mode) && ::fchmod(fd_, old.st_mode & 07777 & ~notGranted) != 0) {
        FileStatus status = failure("cannot write");
        closeDescriptor();
        return status;
    }
    return {};
}

FileStatus RandomAccessFile::size(std::uint64_t& length) const {
    length = 0;
    struct stat st {};
    if (fd_ < 0) {
        errno = EBADF;
        return failure("no open file for");
    }
    if (::fstat(fd_, &st) != 0) return failure("cannot measure");
    length = static_cast<std::uint64_t>(st.st_size);
    return {};
}

FileStatus RandomAccessFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                    std::size_t& got) const {
    got = 0;
    if (fd_ < 0) {
        errno = EBADF;
        return failure("no open file for");
    }
    if (!fitsOffset(offset, out.size())) {
        errno = EOVERFLOW;
        return failure("cannot read");
    }
    while (got < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure("cannot read");
        }
        if (n == 0) break;  // the end of the file
        got += static_cast<std::size_t>(n);
    }
    return {};
}

FileStatus RandomAccessFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        errno = EBADF;
        return failure("no open file for");
    }
    if (!fitsOffset(offset, bytes.size())) {
        errno = EFBIG;
        return failure("cannot write");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure("cannot write");
        }
        if (n == 0) {
            errno = ENOSPC;
            return failure("cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

void RandomAccessFile::startWriteback(std::uint64_t offset, std::uint64_t length) const {
    if (fd_ >= 0 && length > 0 && fitsOffset(offset, length))
        ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

void RandomAccessFile::startSync() {
    if (fd_ < 0) return;
    if (!sync_) {
        // The thread syncs through the descriptor it is given: it is closed only after
        // endSync has ended the thread.
        sync_ = std::make_unique<BackgroundSync>([fd = fd_, path = path_] {
            int rc = 0;
            do {
                rc = ::fdatasync(fd);
            } while (rc != 0 && errno == EINTR);
            return rc == 0 ? FileStatus{} : failureOf("cannot sync", path);
        });
    }
    sync_->request();
}

FileStatus RandomAccessFile::endSync() {
    if (!sync_) return {};
    FileStatus status = sync_->finish();
    sync_.reset();
    return status;
}

FileStatus RandomAccessFile::truncate(std::uint64_t length) {
    if (fd_ < 0) {
        errno = EBADF;
        return failure("no open file for");
    }
    if (!fitsOffset(length, 0)) {
        errno = EFBIG;
        return failure("cannot cut");
    }
    int rc = 0;
    do {
        rc = ::ftruncate(fd_, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return failure("cannot cut");
    return {};
}

FileStatus RandomAccessFile::sync() {
    if (fd_ < 0) {
        errno = EBADF;
        return failure("no open file for");
    }
    if (FileStatus synced = endSync(); !synced) return synced;
    int rc = 0;
    do {
        rc = ::fsync(fd_);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return failure("cannot sync");
    return {};
}

FileStatus RandomAccessFile::commit() {
    if (!aside_) return close();
    FileStatus status = sync();
    if (status) {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) status = failure("cannot close");
    }
    if (status) {
        const int dir = aside_->folder.fd();
        if (::renameat(dir, aside_->temporary.c_str(), dir, aside_->name.c_str()) == 0) {
            // The new entry survives a crash too; a failure here is not the file's.
            ::fsync(dir);
            aside_.reset();
            return {};
        }
        status = failure("cannot replace");
    }
    closeDescriptor();
    return status;
}

FileStatus RandomAccessFile::close() {
    FileStatus synced = endSync();
    FileStatus closed = closeDescriptor();
    return closed ? synced : closed;
}

}  // namespace file

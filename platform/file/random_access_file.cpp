#include "platform/file/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/file/background_sync.h"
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

}  // namespace

RandomAccessFile::RandomAccessFile() = default;

RandomAccessFile::~RandomAccessFile() {
    endSync();
    if (fd_ >= 0) ::close(fd_);
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), sync_(std::move(other.sync_)) {}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
    if (this != &other) {
        endSync();
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        sync_ = std::move(other.sync_);
    }
    return *this;
}

FileStatus RandomAccessFile::failure(const char* what) const {
    return failureOf(what, path_);
}

FileStatus RandomAccessFile::open(const std::filesystem::path& path, Mode mode) {
    endSync();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_ = path;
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
        fd_ = file.release();
        return {};
    }
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read:
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR;
            break;
        case Mode::Create:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    do {
        fd_ = ::open(path.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return failure(mode == Mode::Create ? "cannot create" : "cannot open");
    // A folder or a device under a data file's name is refused here, not at the first read.
    struct stat st {};
    const bool examined = ::fstat(fd_, &st) == 0;
    if (examined && S_ISREG(st.st_mode)) return {};
    if (examined) errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    FileStatus status = failure(examined ? "not a plain file:" : "cannot examine");
    ::close(fd_);
    fd_ = -1;
    return status;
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

FileStatus RandomAccessFile::close() {
    FileStatus synced = endSync();
    if (fd_ < 0) return synced;
    const int fd = std::exchange(fd_, -1);
    // The descriptor is released even when close reports an error; it is never closed twice.
    if (::close(fd) != 0 && errno != EINTR) return failure("cannot close");
    return synced;
}

}  // namespace file

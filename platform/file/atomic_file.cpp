#include "platform/file/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/file/descriptor_io.h"
#include "platform/file/regular_file.h"

namespace file {
namespace {

WriteResult failed(WriteFailure failure, int error, std::string what) {
    WriteResult r;
    r.failure = failure;
    r.error = error;
    r.detail = std::move(what) + ": " + std::strerror(error);
    return r;
}

// Creates a new temporary file beside `path`; its descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& path, mode_t mode, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path.string() + '.';
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, unsigned newFileMode)
    : path_(std::move(path)) {
    const std::filesystem::path dir =
        path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path();
    fd_ = createTemporary(path_, static_cast<mode_t>(newFileMode & 07777), tmpName_);
    if (fd_ < 0) {
        status_ = failed(WriteFailure::Create, errno, "cannot create a file in " + dir.string());
        return;
    }
    // A file that is replaced keeps its permission bits, but never read or write bits that the
    // caller does not grant a new file: an old list at 0644 must not leave passwords readable.
    struct stat old {};
    const mode_t notGranted = static_cast<mode_t>(kDefaultNewFileMode & ~newFileMode);
    if (::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd_, old.st_mode & 07777 & ~notGranted) != 0) {
        status_ = failed(WriteFailure::Write, errno, "cannot write " + path_.string());
        abandon();
        return;
    }
    status_.ok = true;
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!status_.ok) return false;
    if (!writeAll(fd_, bytes)) {
        status_ = failed(WriteFailure::Write, errno, "cannot write " + path_.string());
        abandon();
        return false;
    }
    return true;
}

WriteResult AtomicFileWriter::commit(const BeforeReplace& beforeReplace) {
    if (!status_.ok) return status_;
    bool synced = ::fsync(fd_) == 0;
    int err = errno;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && synced) {
        synced = false;
        err = errno;
    }
    if (!synced) {
        status_ = failed(WriteFailure::Write, err, "cannot write " + path_.string());
        abandon();
        return status_;
    }
    if (beforeReplace) {
        WriteResult before = beforeReplace();
        if (!before.ok) {
            status_ = before;
            abandon();
            return before;
        }
    }
    if (::rename(tmpName_.c_str(), path_.c_str()) != 0) {
        status_ = failed(WriteFailure::Replace, errno, "cannot replace " + path_.string());
        abandon();
        return status_;
    }
    tmpName_.clear();
    syncFolder(path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path());
    // The writer is used up: later writes fail.
    WriteResult done = status_;
    status_ = failed(WriteFailure::Write, EBADF, "already committed " + path_.string());
    return done;
}

void AtomicFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmpName_.empty()) {
        ::unlink(tmpName_.c_str());
        tmpName_.clear();
    }
    if (status_.ok) status_ = failed(WriteFailure::Write, ECANCELED, "abandoned " + path_.string());
}

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                const BeforeReplace& beforeReplace, unsigned newFileMode) {
    AtomicFileWriter writer(path, newFileMode);
    writer.write(bytes);
    return writer.commit(beforeReplace);
}

WriteResult copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                               unsigned newFileMode) {
    // A pipe or device in the source's place would block the copy or never end: refused.
    RegularFile in = RegularFile::open(from, LinkRule::Follow);
    if (!in.ok()) return failed(WriteFailure::Read, in.error(), in.detail());
    AtomicFileWriter writer(to, newFileMode);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(WriteFailure::Read, errno, "cannot read " + from.string());
        if (n == 0) break;
        if (!writer.write(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    return writer.commit();
}

}  // namespace file

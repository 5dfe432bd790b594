#include "platform/file/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/file/descriptor_io.h"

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

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                const BeforeReplace& beforeReplace, unsigned newFileMode) {
    const std::filesystem::path dir =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string tmpName;
    const int fd = createTemporary(path, static_cast<mode_t>(newFileMode & 07777), tmpName);
    if (fd < 0) return failed(WriteFailure::Create, errno, "cannot create a file in " + dir.string());

    struct stat old {};
    const bool keepMode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    bool ok =
        (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int writeErr = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeErr = errno;
    }
    if (!ok) {
        ::unlink(tmpName.c_str());
        return failed(WriteFailure::Write, writeErr, "cannot write " + path.string());
    }
    if (beforeReplace) {
        WriteResult before = beforeReplace();
        if (!before.ok) {
            ::unlink(tmpName.c_str());
            return before;
        }
    }
    if (::rename(tmpName.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return failed(WriteFailure::Replace, err, "cannot replace " + path.string());
    }
    syncFolder(dir);
    WriteResult done;
    done.ok = true;
    return done;
}

}  // namespace file

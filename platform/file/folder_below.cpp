#include "platform/file/folder_below.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace file {
namespace {

FileStatus failure(int error, std::string detail) {
    FileStatus status;
    status.ok = false;
    status.error = error;
    status.detail = std::move(detail);
    return status;
}

}  // namespace

OpenFolder::~OpenFolder() {
    close();
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void OpenFolder::close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

FileStatus createFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative) {
    OpenFolder folder;
    return openFoldersBelow(base, relative, folder);
}

FileStatus openFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative,
                            OpenFolder& folder) {
    folder.close();
    if (relative.is_absolute())
        return failure(EINVAL, "not a folder below " + base.string() + ": " + relative.string());
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return failure(err, "cannot create the folder " + base.string() + ": " + std::strerror(err));
    }
    std::filesystem::path reached = base;
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        reached /= part;
        if (name == ".." || name.find('/') != std::string::npos) {
            ::close(fd);
            return failure(EINVAL, "not a folder below " + base.string() + ": " + relative.string());
        }
        if (::mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int err = errno;
            ::close(fd);
            return failure(err, "cannot create the folder " + reached.string() + ": " + std::strerror(err));
        }
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        struct stat st {};
        const bool link =
            next < 0 && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        ::close(fd);
        if (next < 0) {
            if (link)
                return failure(ELOOP,
                               "the folder " + reached.string() + " is a symbolic link; it is not followed");
            return failure(err, "cannot open the folder " + reached.string() + ": " + std::strerror(err));
        }
        fd = next;
    }
    folder.fd_ = fd;
    folder.path_ = reached;
    return {};
}

}  // namespace file

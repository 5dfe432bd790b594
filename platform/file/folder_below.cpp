/*
 * Walks down a relative path one component at a time, making each folder and opening it through
 * its parent's descriptor, so that a rename higher up cannot redirect the next step. The parent is
 * closed once the child has been tried, and the last descriptor passes to a shared handle.
 * openFoldersBelow makes the base before the same walk.
 */
#include "platform/file/folder_below.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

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

// Sole owner of the descriptor: it cannot be copied, so the close runs once, when the last handle
// sharing it goes.
struct OpenFolder::Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

OpenFolder::OpenFolder(std::shared_ptr<const Descriptor> descriptor, std::filesystem::path path)
    : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

int OpenFolder::fd() const {
    return descriptor_ ? descriptor_->fd : -1;
}

bool OpenFolder::holdsLink(const std::string& name) const {
    struct stat st {};
    return isOpen() && ::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

void OpenFolder::close() {
    descriptor_.reset();
    path_.clear();
}

FileStatus OpenFolder::open(const std::filesystem::path& path, OpenFolder& folder) {
    return openFolderBelow(path, {}, folder);
}

FileStatus openFolderBelow(const std::filesystem::path& base, const std::filesystem::path& relative,
                           OpenFolder& folder) {
    // Emptied first, so that every failing return below leaves the caller with an empty handle.
    folder = OpenFolder();
    if (relative.is_absolute())
        return failure(EINVAL, "not a folder below " + base.string() + ": " + relative.string());
    const std::filesystem::path start = base.empty() ? std::filesystem::path(".") : base;
    int fd = ::open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return failure(err, "cannot open the folder " + start.string() + ": " + std::strerror(err));
    }
    std::filesystem::path reached = start;
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        // A path such as "a/./b/" yields "a", ".", "b" and an empty last part; only "a" and "b"
        // are opened.
        if (name.empty() || name == ".") continue;
        reached /= part;
        if (name == ".." || name.find('/') != std::string::npos) {
            ::close(fd);
            return failure(EINVAL, "not a folder below " + base.string() + ": " + relative.string());
        }
        // EEXIST only says that something has the name; the openat below decides whether it is a
        // folder.
        if (::mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int err = errno;
            ::close(fd);
            return failure(err, "cannot create the folder " + reached.string() + ": " + std::strerror(err));
        }
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, because the fstatat and close that follow may change errno.
        const int err = errno;
        struct stat st {};
        // Looked up while the parent is still open: with O_DIRECTORY a link may fail as ENOTDIR,
        // which alone would not tell it from a plain file.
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
    folder = OpenFolder(std::make_shared<const OpenFolder::Descriptor>(fd), reached);
    return {};
}

FileStatus openFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative,
                            OpenFolder& folder) {
    folder.close();
    // Checked before the base is made, so a refused path creates nothing.
    if (relative.is_absolute())
        return failure(EINVAL, "not a folder below " + base.string() + ": " + relative.string());
    std::error_code ec;
    // The error code keeps this from throwing and is not examined: the open that follows reports a
    // base that is still unusable.
    std::filesystem::create_directories(base, ec);
    FileStatus status = openFolderBelow(base, relative, folder);
    // A base that could not be made is named as such.
    if (!status && !std::filesystem::is_directory(base, ec))
        status.detail = "cannot create the folder " + base.string() + ": " + std::strerror(status.error);
    return status;
}

FileStatus createFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative) {
    OpenFolder folder;
    return openFoldersBelow(base, relative, folder);
}

}  // namespace file

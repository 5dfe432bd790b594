// Folders made inside a folder the user chose (the data folder) without following a symbolic
// link that someone else could have planted there: in a shared data folder another user could
// put a link in place of a site's folder and have the recordings written wherever it points.
//
// `base` is created with its parents as it stands (links in it are the user's own choice and
// are followed). Below it, each component of `relative` is made with mkdirat and opened with
// O_NOFOLLOW | O_DIRECTORY from its parent's descriptor, so a component that is a symbolic link
// (or anything but a folder) is refused, never followed. New folders get 0777 less the umask.
//
// `openFoldersBelow` does the same and keeps the last folder open (`OpenFolder`): files made in it
// by name (`RandomAccessFile::openIn`, with O_NOFOLLOW) land in that very folder, whatever is
// renamed or planted along its path afterwards. A folder that others may write (0777, another
// account's) stays usable: what protects it is that nothing is opened through a link.
//
// Plain functions on the file system; any thread. An `OpenFolder` is one owner's.
#pragma once

#include <filesystem>

#include "platform/file/random_access_file.h"

namespace file {

// A folder held open by its descriptor (close-on-exec), with its path for messages. Move-only;
// the descriptor is closed with the object.
class OpenFolder {
  public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    void close();

  private:
    friend FileStatus openFoldersBelow(const std::filesystem::path&, const std::filesystem::path&,
                                       OpenFolder&);
    int fd_ = -1;
    std::filesystem::path path_;
};

// Creates `base` and `base`/`relative` (relative: plain names, no "..", not absolute); folders
// that exist are kept. Not ok, with the folder named in the detail, when a folder cannot be
// created or a component below `base` is a link or not a folder.
FileStatus createFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative);
// As createFoldersBelow; on success `folder` holds `base`/`relative` open (closed on failure).
// A refused link fails with error ELOOP.
FileStatus openFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative,
                            OpenFolder& folder);

}  // namespace file

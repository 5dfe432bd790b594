// Folders made inside a folder the user chose (the data folder, a conversion's output folder)
// without following a symbolic link that someone else could have planted there: in a shared
// folder another user could put a link in place of a sub-folder and have the files written
// wherever it points.
//
// `base` is taken as it stands (links in it are the user's own choice and are followed). Below
// it, each component of `relative` is made with mkdirat and opened with O_NOFOLLOW | O_DIRECTORY
// from its parent's descriptor, so a component that is a symbolic link (or anything but a
// folder) is refused, never followed. New folders get 0777 less the umask.
//
// `OpenFolder` keeps the last folder open: files made in it by its descriptor
// (RandomAccessFile::createAside, RandomAccessFile::openIn, both with O_NOFOLLOW) land in the
// folder that was checked, whatever is renamed or planted along its path afterwards. A folder that
// others may write (0777, another account's) stays usable: what protects it is that nothing is
// opened through a link.
//
// Plain functions on the file system and a handle that copies share; any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/file/file_status.h"

namespace file {

// A folder held open by its descriptor. Copies share the descriptor, which is closed with the
// last of them; an empty handle (default) holds none.
class OpenFolder {
  public:
    OpenFolder() = default;

    // Opens `path` as it stands (links in it followed; empty: the current folder). Not ok, with
    // the folder named, when it is missing or not a folder.
    static FileStatus open(const std::filesystem::path& path, OpenFolder& folder);

    bool isOpen() const { return descriptor_ != nullptr; }
    // The descriptor (O_DIRECTORY, close-on-exec), -1 when empty. Owned by the handle.
    int fd() const;
    // The path the folder was opened by: for messages, and for files written by their path.
    const std::filesystem::path& path() const { return path_; }
    // True when the entry `name` of the folder is a symbolic link (the link itself, not followed).
    bool holdsLink(const std::string& name) const;
    // Lets go of the descriptor (closed with the last handle that holds it) and the path.
    void close();

  private:
    friend FileStatus openFolderBelow(const std::filesystem::path&, const std::filesystem::path&,
                                      OpenFolder&);
    struct Descriptor;
    OpenFolder(std::shared_ptr<const Descriptor> descriptor, std::filesystem::path path);

    std::shared_ptr<const Descriptor> descriptor_;
    std::filesystem::path path_;
};

// Opens `base` as it stands and makes and opens `base`/`relative` below it (relative: plain
// names, no "..", not absolute; empty: `base` itself); folders that exist are kept. Not ok, with
// the folder named in the detail, when `base` is not a folder, a folder cannot be created, or a
// component below `base` is a link (error ELOOP) or not a folder.
FileStatus openFolderBelow(const std::filesystem::path& base, const std::filesystem::path& relative,
                           OpenFolder& folder);

// Creates `base` with its parents, then makes and opens `base`/`relative` as openFolderBelow
// does; on success `folder` holds `base`/`relative` open (empty on failure).
FileStatus openFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative,
                            OpenFolder& folder);
// As openFoldersBelow, without keeping the folder open.
FileStatus createFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative);

}  // namespace file

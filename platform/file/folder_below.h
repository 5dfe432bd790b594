// Folders made inside a folder the user chose (the data folder) without following a symbolic
// link that someone else could have planted there: in a shared data folder another user could
// put a link in place of a site's folder and have the recordings written wherever it points.
//
// `base` is created with its parents as it stands (links in it are the user's own choice and
// are followed). Below it, each component of `relative` is made with mkdirat and opened with
// O_NOFOLLOW | O_DIRECTORY from its parent's descriptor, so a component that is a symbolic link
// (or anything but a folder) is refused, never followed. New folders get 0777 less the umask.
//
// Plain function on the file system; any thread.
#pragma once

#include <filesystem>

#include "platform/file/file_status.h"

namespace file {

// Creates `base` and `base`/`relative` (relative: plain names, no "..", not absolute); folders
// that exist are kept. Not ok, with the folder named in the detail, when a folder cannot be
// created or a component below `base` is a link or not a folder.
FileStatus createFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& relative);

}  // namespace file

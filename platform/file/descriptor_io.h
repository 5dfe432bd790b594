// Small steps on open file descriptors that the file writers share: writing a whole buffer and
// syncing a folder's entries after a file was renamed or linked into it. POSIX; any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace file {

// Writes all `size` bytes at `data` to `fd`, going on after short writes and EINTR: true when
// every byte went out, false on an error (errno says which).
bool writeAll(int fd, const void* data, std::size_t size);
inline bool writeAll(int fd, std::string_view text) {
    return writeAll(fd, text.data(), text.size());
}

// Syncs `folder` so that a new or renamed entry in it survives a crash; a failure is ignored
// (the file's own data was synced already).
void syncFolder(const std::filesystem::path& folder);

}  // namespace file

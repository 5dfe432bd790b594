// Files that claim a large size without taking room on the disk, and the room a file takes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

// Makes `path` a file of `bytes` zero bytes that takes (nearly) no room on the disk.
inline void makeSparseFile(const std::filesystem::path& path, std::uint64_t bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    if (::truncate(path.c_str(), static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot make the sparse file " + path.string());
}

// The bytes of disk a file (or folder entry) takes, from its allocated blocks; 0 when missing.
inline std::uint64_t diskBytes(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// The bytes of disk every file directly in `folder` takes together.
inline std::uint64_t folderDiskBytes(const std::filesystem::path& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) total += diskBytes(entry.path());
    return total;
}

// The inode of `path` (0 when missing): the same inode before and after is a file moved, not copied.
inline std::uint64_t inodeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_ino);
}

}  // namespace testsupport

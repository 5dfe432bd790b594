/*
 * Loops over write until a buffer is out, and flushes a folder's entries through a briefly opened
 * descriptor.
 */
#include "platform/file/descriptor_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace file {

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero ends the loop as well, since retrying without progress might never finish.
        if (n <= 0) return false;
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace file

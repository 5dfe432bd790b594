#include "platform/file/regular_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace file {

RegularFileReader::RegularFileReader(const std::filesystem::path& path) {
    // O_NONBLOCK: the open of a FIFO without a writer, or of a device, returns at once instead of
    // waiting; a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        // ELOOP: the last part is a link (O_NOFOLLOW); ENXIO: a device or socket without a driver
        // behind it. Neither is a file to read.
        notRegular_ = error_ == ELOOP || error_ == ENXIO;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        notRegular_ = true;
        error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t RegularFileReader::read(char* buffer, std::size_t capacity) {
    if (fd_ < 0) return -1;
    while (true) {
        const ssize_t n = ::read(fd_, buffer, capacity);
        if (n >= 0) return n;
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

}  // namespace file

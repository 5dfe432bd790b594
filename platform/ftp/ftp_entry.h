// One entry of a remote folder listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ftp {

struct FtpEntry {
    std::string rawName;  // the name's bytes as the server sent them; sent back as they are
    std::string name;     // display text, UTF-8 (the bytes when they are UTF-8, else read as GBK)
    bool folder = false;
    // A symbolic link. Never marked as a folder, so that nothing walks into it.
    bool link = false;
    std::uint64_t size = 0;  // bytes; 0 for folders
    // Last-write time as the listing gives it, read as UTC: seconds since 1970-01-01. Unix
    // listings carry no seconds. Absent when the line gives no usable time.
    std::optional<std::int64_t> modified;
};

}  // namespace ftp

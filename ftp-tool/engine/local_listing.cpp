#include "ftp-tool/engine/local_listing.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace ftptool {

namespace fs = std::filesystem;

ftp::FtpEntryList listLocalFolder(const fs::path& folder) {
    ftp::FtpEntryList entries;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *it;
        const fs::path fileName = entry.path().filename();
        const std::string& name = fileName.native();
        ftp::FtpEntryView row;
        row.rawName = name;
        row.name = name;  // the same view: the list keeps the bytes once
        std::error_code e;
        if (entry.is_directory(e)) {
            row.folder = true;
            entries.add(row);
            continue;
        }
        // One look at the file for its kind, its size and its time.
        struct stat info {};
        const bool known = ::stat(entry.path().c_str(), &info) == 0;
        row.size = known && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
        row.modified = known ? info.st_mtime : 0;
        entries.add(row);
    }
    return entries;
}

}  // namespace ftptool

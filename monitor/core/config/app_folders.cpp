/*
 * Works out the monitor's folder paths and, as a separate step, creates them; makeAppFolders
 * itself does not touch the disk.
 */
#include "monitor/core/config/app_folders.h"

#include <system_error>

namespace monitor {
namespace {

bool ensureFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Looks at the disk because create_directories also returns false for a folder that already
    // exists.
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

AppFolders makeAppFolders(const std::filesystem::path& application, std::string_view dataPath) {
    AppFolders folders;
    folders.application = application;
    folders.log = application / "log";
    // An absolute `dataPath` replaces `application` altogether.
    folders.data = dataPath.empty() ? application / "data" : application / std::filesystem::path(dataPath);
    return folders;
}

bool createAppFolders(const AppFolders& folders) {
    // Both results are taken before the &&, so a failure of the log folder does not skip the data
    // folder.
    const bool log = ensureFolder(folders.log);
    const bool data = ensureFolder(folders.data);
    return log && data;
}

}  // namespace monitor

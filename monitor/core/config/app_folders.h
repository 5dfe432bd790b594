// The monitor's folders: the application folder (the current folder when the program starts:
// configuration, logs and data stay under the folder it was started in), its "log" folder for
// the day logs, and the data folder of the recordings.
//
// Plain values: the UI reads the profile and hands the DATA_PATH text in. Paths use
// std::filesystem with '/' separators.
#pragma once

#include <filesystem>
#include <string_view>

namespace monitor {

struct AppFolders {
    std::filesystem::path application;  // the current folder at start-up
    std::filesystem::path log;          // "<application>/log"
    std::filesystem::path data;         // the profile's DATA_PATH, or "<application>/data"
};

// The folders for `application`. An empty `dataPath` gives "<application>/data"; a relative
// one is taken relative to `application` (which is the current folder at start-up).
AppFolders makeAppFolders(const std::filesystem::path& application, std::string_view dataPath);

// Creates the log and the data folder (with their parents); existing folders are kept. A folder
// that cannot be created is not an error here: the file operations that need it fail later and
// report it. Returns true when both folders exist afterwards.
bool createAppFolders(const AppFolders& folders);

}  // namespace monitor

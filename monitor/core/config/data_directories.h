// The data folders of a site: "<data folder>/<site name>/<NN>", one two-digit folder per channel
// (01 to ch_sum; a site of 6 channels gets 01, 02, 03, 07, 08 and 09). The recorder writes its
// files there.
//
// A site name comes from the site list file or the connection manager, i.e. from outside: it
// becomes exactly one folder name under the data folder or nothing at all. Names that are empty
// or ".", or hold "..", '/', '\\', a control character or DEL are refused. This is the one rule
// for site names: the site list reader and writer and the connection manager apply it too.
//
// Plain functions on the file system; no state. Called on the GUI thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/config/site_link_record.h"

namespace monitor {

// Channel folders are numbered with two digits: at most 99 of them.
inline constexpr int kMaxChannelFolders = 99;

// Why `name` cannot be a folder name under the data folder, or nullopt when it can.
std::optional<std::string> siteNamePathProblem(std::string_view name);

// The channel folder numbers of a site with `chSum` channels: 1, 2, 3, 7, 8, 9 for 6; 1 to chSum
// (at most 99) for any other value from 1; none below 1.
std::vector<int> channelFolderNumbers(int chSum);

struct DataFolderResult {
    bool ok = true;
    std::string detail;  // why not, when !ok
};

// Creates the data folder and, with a site, its site folder and channel folders. Folders that
// exist are kept. Not ok (and no site folder made) when the site's name is refused; not ok when
// a folder could not be created, or when a site or channel folder is a symbolic link (never
// followed: another user of a shared data folder could have planted it).
DataFolderResult CreateDataDirectories(const std::filesystem::path& dataFolder, const SiteLinkRecord* site);

}  // namespace monitor

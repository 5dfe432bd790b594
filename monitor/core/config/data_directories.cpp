#include "monitor/core/config/data_directories.h"

#include <cstdio>
#include <system_error>

#include "platform/file/folder_below.h"

namespace monitor {

std::optional<std::string> siteNamePathProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == ".") return "the name \".\" names the data folder itself";
    // Not only ".." itself: no name holding ".." is ever taken for a path step.
    if (name.find("..") != std::string_view::npos) return "the name holds \"..\"";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return "the name holds a path separator";
        if (b < 0x20 || b == 0x7F) return "the name holds a control character";
    }
    return std::nullopt;
}

std::vector<int> channelFolderNumbers(int chSum) {
    if (chSum == 6) return {1, 2, 3, 7, 8, 9};
    std::vector<int> numbers;
    const int count = chSum < 1 ? 0 : chSum > kMaxChannelFolders ? kMaxChannelFolders : chSum;
    for (int i = 1; i <= count; ++i) numbers.push_back(i);
    return numbers;
}

namespace {

// The data folder is the user's choice; its site and channel folders are made below it without
// following a link (folder_below.h): the data folder may be shared with other users.
bool makeFolder(const std::filesystem::path& dataFolder, const std::filesystem::path& relative,
                DataFolderResult& result) {
    const file::FileStatus made = file::createFoldersBelow(dataFolder, relative);
    if (!made) {
        result.ok = false;
        result.detail = made.detail;
        return false;
    }
    return true;
}

}  // namespace

DataFolderResult CreateDataDirectories(const std::filesystem::path& dataFolder, const SiteLinkRecord* site) {
    DataFolderResult result;
    if (!makeFolder(dataFolder, {}, result) || site == nullptr) return result;
    if (const auto problem = siteNamePathProblem(site->name)) {
        result.ok = false;
        result.detail = "site name refused as a folder name: " + *problem;
        return result;
    }
    const std::filesystem::path siteFolder(site->name);
    if (!makeFolder(dataFolder, siteFolder, result)) return result;
    for (const int number : channelFolderNumbers(site->ch_sum)) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", number);
        if (!makeFolder(dataFolder, siteFolder / name, result)) return result;
    }
    return result;
}

}  // namespace monitor

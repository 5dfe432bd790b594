// Local paths from names that came from outside (a server's listing, a list row): a name never
// takes a path out of its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ftptool {

// True when `name` (UTF-8) can be a file or folder name inside a folder: not empty, not "." or
// "..", and without "/", "\" or NUL.
bool isSafeLocalName(std::string_view name);

// `folder` / `name`, or nullopt when the name is not safe.
std::optional<std::filesystem::path> localChildPath(const std::filesystem::path& folder,
                                                    std::string_view name);

}  // namespace ftptool

// The files an export made: a failed export removes them (what can be removed) and forgets them,
// so that a failure leaves no part of its output behind.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace ftptool {

inline void removeMadeFiles(std::vector<std::filesystem::path>& files) {
    for (const auto& path : files) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    files.clear();
}

}  // namespace ftptool

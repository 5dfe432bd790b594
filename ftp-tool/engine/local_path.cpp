#include "ftp-tool/engine/local_path.h"

namespace ftptool {

bool isSafeLocalName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::filesystem::path> localChildPath(const std::filesystem::path& folder,
                                                    std::string_view name) {
    if (!isSafeLocalName(name)) return std::nullopt;
    const std::filesystem::path leaf(std::u8string(name.begin(), name.end()));
    const std::filesystem::path child = folder / leaf;
    // The property callers rely on: the child is one component directly inside the folder.
    if (child.filename() != leaf || leaf.has_parent_path()) return std::nullopt;
    return child;
}

}  // namespace ftptool

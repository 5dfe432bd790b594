// The day logs ("<folder>/YYYYMMDD.err") the monitor's link code wrote into a test's own folder:
// the whole text, and its lines without their time stamps, for tests that check what was logged.
// Every day's file is read, oldest first, so that a run across midnight loses no line: the
// files are those of the dates the code used, not of the date the test asks on.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/file_bytes.h"

namespace testsupport {

// The folder's day logs with `extension`, in date order.
inline std::vector<std::filesystem::path> dayLogFiles(const std::filesystem::path& folder,
                                                      const std::string& extension = "err") {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const bool dated =
            name.size() == 9 + extension.size() && name[8] == '.' &&
            std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
        if (dated && name.substr(9) == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string logText(const std::filesystem::path& folder) {
    std::string text;
    for (const auto& file : dayLogFiles(folder)) text += readFileBytes(file);
    return text;
}

inline std::vector<std::string> logLines(const std::filesystem::path& folder) {
    const std::string text = logText(folder);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t at = line.find(": ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 2));
        start = end + 2;
    }
    return out;
}

// How many of `lines` start with `prefix`.
inline int countLines(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

}  // namespace testsupport

// Today's day log ("<folder>/YYYYMMDD.err") as the monitor's link code writes it: the whole
// text, and its lines without their time stamps, for tests that check what was logged.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/core/link/day_log.h"
#include "support/file_bytes.h"

namespace testsupport {

inline std::string logText(const std::filesystem::path& folder) {
    return readFileBytes(monitor::dayLogPath(folder, "err", std::time(nullptr)));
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

// Reads what tests/platform/process/launch_probe wrote: its arguments, its standard input and the
// descriptors it had open. Waits (up to 10 s, for a failing test only) until the probe's file is
// there; nullopt when it never appears or is malformed.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/wait_for.h"

namespace testsupport {

struct LaunchProbeRecord {
    std::vector<std::string> argv;
    std::string standardInput;
    std::vector<std::string> openDescriptors;
};

inline std::optional<LaunchProbeRecord> readLaunchProbe(const std::filesystem::path& file) {
    if (!waitFor([&] { return std::filesystem::exists(file); })) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t pos = 0;
    const auto item = [&](std::string& out) {
        const std::size_t colon = all.find(':', pos);
        if (colon == std::string::npos) return false;
        const std::size_t length = std::stoul(all.substr(pos, colon - pos));
        if (colon + 1 + length >= all.size()) return false;
        out = all.substr(colon + 1, length);
        pos = colon + 1 + length + 1;
        return true;
    };
    LaunchProbeRecord record;
    if (all.rfind("argc ", 0) != 0) return std::nullopt;
    const std::size_t eol = all.find('\n');
    const int argc = std::stoi(all.substr(5, eol - 5));
    pos = eol + 1;
    for (int i = 0; i < argc; ++i) {
        std::string arg;
        if (!item(arg)) return std::nullopt;
        record.argv.push_back(arg);
    }
    if (!item(record.standardInput)) return std::nullopt;
    if (all.compare(pos, 3, "fds") != 0) return std::nullopt;
    std::istringstream fds(all.substr(pos + 3));
    for (std::string fd; fds >> fd;) record.openDescriptors.push_back(fd);
    return record;
}

}  // namespace testsupport

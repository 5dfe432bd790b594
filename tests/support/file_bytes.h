// Whole files as bytes, for tests that check what was written: a missing file reads as empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with `bytes`.
inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
inline void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace testsupport

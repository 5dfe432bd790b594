// "locdir", the last local folder of the file-list view, kept in the program's folder: one field
// of 260 UTF-16LE code units (520 bytes), no header; the folder text, at most 259 units, then
// zero units to the end. Any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ftptool {

inline constexpr std::size_t kLastFolderUnits = 260;
inline constexpr std::size_t kLastFolderBytes = kLastFolderUnits * 2;
inline constexpr std::string_view kLastFolderFileName = "locdir";

// The record's file in the program's folder.
std::filesystem::path lastFolderFile(const std::filesystem::path& programFolder);

// The text a record holds (UTF-8): up to its first zero unit, at most 259 units when it holds
// none; a shorter record gives what it holds. A record that is not UTF-16 text gives "".
std::string decodeLastFolderRecord(std::string_view bytes);
// The record of `text` (UTF-8): exactly 520 bytes; a text over 259 units is cut at a whole
// character.
std::string encodeLastFolderRecord(std::string_view text);

// The text of the file (its first 520 bytes), or "" when it cannot be read.
std::string readLastFolderRecord(const std::filesystem::path& file);
// Replaces the file with the record of `text`; false when it could not be written.
bool writeLastFolderRecord(const std::filesystem::path& file, std::string_view text);

}  // namespace ftptool

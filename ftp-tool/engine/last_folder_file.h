// The file "locdir" in the program's folder: the last local folder of the file-list view.
//
// Exactly one record of 260 UTF-16LE units (520 bytes), no header: the folder text, at most 259
// units, then zero units to the end. The main frame writes it whole when it closes; the view
// reads it at start-up. Thread: the interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ftptool {

inline constexpr std::size_t kLastFolderUnits = 260;
inline constexpr std::size_t kLastFolderBytes = 2 * kLastFolderUnits;

// "<programFolder>/locdir".
std::filesystem::path lastFolderPath(const std::filesystem::path& programFolder);

// The record's bytes for `folder` (UTF-8); empty when the text takes more than 259 units.
std::string encodeLastFolder(std::string_view folder);
// The folder text a record holds: up to its first zero unit; a record without one gives its
// first 259 units; a shorter file gives what it holds.
std::string decodeLastFolder(std::span<const std::uint8_t> bytes);

// Writes the record whole (a temporary file renamed over the old one). Nothing is written, and
// false returned, for an empty text, a text that does not fit, or a failed write; the old file
// then stays as it was.
bool writeLastFolder(const std::filesystem::path& file, std::string_view folder);
// The folder text of the file (its first record); nullopt when it does not exist or cannot be
// read. A FIFO, device or folder in its place, or a symbolic link, is refused at once and never
// waited on or followed: `refusal`, when given, then receives a text that names it.
std::optional<std::string> readLastFolder(const std::filesystem::path& file, std::string* refusal = nullptr);

}  // namespace ftptool

/*
 * Turns a folder's text into a fixed-size UTF-16LE record and back, and moves that record to and
 * from disk. Writing builds the whole record in memory before the file is replaced; reading takes
 * at most one record's bytes and decodes them. Both directions convert through
 * std::filesystem::path, and an exception from it ends here as an empty text.
 */
#include "ftp-tool/engine/last_folder_record.h"

#include <fstream>

#include "platform/file/atomic_file.h"

namespace ftptool {
namespace {

// UTF-8 <-> UTF-16 through the standard library's path conversions; a malformed text throws.
std::u16string toUtf16(std::string_view utf8) {
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).u16string();
    } catch (const std::exception&) {
        return {};
    }
}

std::string toUtf8(const std::u16string& utf16) {
    try {
        const std::u8string s = std::filesystem::path(utf16).u8string();
        return std::string(s.begin(), s.end());
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::filesystem::path lastFolderFile(const std::filesystem::path& programFolder) {
    return programFolder / kLastFolderFileName;
}

std::string decodeLastFolderRecord(std::string_view bytes) {
    std::u16string units;
    // An odd last byte is dropped: 5 bytes give at most two units.
    for (std::size_t i = 0; i + 1 < bytes.size() && units.size() < kLastFolderUnits - 1; i += 2) {
        // Without the unsigned casts a byte such as 0xE9 could sign-extend and overwrite the other
        // half of the unit.
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    return toUtf8(units);
}

std::string encodeLastFolderRecord(std::string_view text) {
    std::u16string units = toUtf16(text);
    // A text of 300 units is cut to 259, or to 258 when the last unit kept is a high surrogate.
    if (units.size() > kLastFolderUnits - 1) {
        units.resize(kLastFolderUnits - 1);
        // Never leave half of a surrogate pair at the end.
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    }
    std::string bytes(kLastFolderBytes, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

std::string readLastFolderRecord(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string bytes(kLastFolderBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Keeps the zero fill out of the decode: a 3-byte file gives one unit, not a second one made
    // of its last byte and a filler zero.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return decodeLastFolderRecord(bytes);
}

bool writeLastFolderRecord(const std::filesystem::path& file, std::string_view text) {
    return file::writeFileAtomically(file, encodeLastFolderRecord(text)).ok;
}

}  // namespace ftptool

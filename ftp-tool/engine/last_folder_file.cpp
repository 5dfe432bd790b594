/*
 * Remembers one folder path between runs as a fixed-size UTF-16 record in a small file. Writing
 * encodes the path and replaces the file atomically; reading takes at most one record, refuses
 * links, and converts back to UTF-8.
 */
#include "ftp-tool/engine/last_folder_file.h"

#include <algorithm>
#include <vector>

#include "platform/file/atomic_file.h"
#include "platform/file/regular_file.h"
#include "platform/text/utf16_field.h"

namespace ftptool {

std::filesystem::path lastFolderPath(const std::filesystem::path& programFolder) {
    return programFolder / "locdir";
}

std::string encodeLastFolder(std::string_view folder) {
    std::vector<std::uint8_t> record(kLastFolderBytes);
    // An empty result signals failure unambiguously, because a successful record has the full
    // fixed length, zero-padded.
    if (!text::writeUtf16Field(record, folder)) return {};
    return std::string(record.begin(), record.end());
}

std::string decodeLastFolder(std::span<const std::uint8_t> bytes) {
    // Leaves out the record's last two bytes and rounds down to whole UTF-16 units, so a file cut
    // to 7 bytes is decoded from its first 6.
    const std::size_t used = std::min(bytes.size(), kLastFolderBytes - 2) & ~std::size_t{1};
    return text::utf16ToUtf8(text::readUtf16Field(bytes.subspan(0, used)));
}

bool writeLastFolder(const std::filesystem::path& file, std::string_view folder) {
    if (folder.empty()) return false;
    const std::string record = encodeLastFolder(folder);
    if (record.empty()) return false;
    return file::writeFileAtomically(file, record).ok;
}

std::optional<std::string> readLastFolder(const std::filesystem::path& file, std::string* refusal) {
    // One record at most; the program writes the file by rename, so a link there is not its own.
    const file::ReadResult read =
        file::readRegularFile(file, kLastFolderBytes, file::LinkRule::Refuse, file::Oversize::Cut);
    if (!read.ok()) {
        // A missing file is an ordinary case and leaves the refusal text untouched; other faults
        // pass on their detail.
        if (refusal != nullptr && read.fault != file::ReadFault::Missing) *refusal = read.detail;
        return std::nullopt;
    }
    return decodeLastFolder(
        std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size()));
}

}  // namespace ftptool

#include "ftp-tool/engine/last_folder_file.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/file/atomic_file.h"
#include "platform/text/utf16_field.h"

namespace ftptool {

std::filesystem::path lastFolderPath(const std::filesystem::path& programFolder) {
    return programFolder / "locdir";
}

std::string encodeLastFolder(std::string_view folder) {
    std::vector<std::uint8_t> record(kLastFolderBytes);
    if (!text::writeUtf16Field(record, folder)) return {};
    return std::string(record.begin(), record.end());
}

std::string decodeLastFolder(std::span<const std::uint8_t> bytes) {
    const std::size_t used = std::min(bytes.size(), kLastFolderBytes - 2) & ~std::size_t{1};
    return text::utf16ToUtf8(text::readUtf16Field(bytes.subspan(0, used)));
}

bool writeLastFolder(const std::filesystem::path& file, std::string_view folder) {
    if (folder.empty()) return false;
    const std::string record = encodeLastFolder(folder);
    if (record.empty()) return false;
    return file::writeFileAtomically(file, record).ok;
}

std::optional<std::string> readLastFolder(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(kLastFolderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return decodeLastFolder(bytes);
}

}  // namespace ftptool

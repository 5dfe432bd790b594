// A folder of the fuzz targets' own under the temporary folder, made once per process and
// removed at its end, for the readers that read files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace fuzzsupport {

inline const std::filesystem::path& fuzzFolder() {
    static const testsupport::TempFolder folder;
    return folder.path();
}

inline void writeBytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzsupport

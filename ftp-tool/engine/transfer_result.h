// One file a transfer run newly created.
#pragma once

#include <cstdint>
#include <string>

namespace ftptool {

struct TransferResult {
    // Index of the source item in the list it came from (the remote list for a download, the
    // local list for an upload).
    std::int32_t listIndex = 0;
    // The transferred size in thousands of bytes, "%.3f" (see size_text.h).
    std::string sizeText;

    bool operator==(const TransferResult&) const = default;
};

}  // namespace ftptool

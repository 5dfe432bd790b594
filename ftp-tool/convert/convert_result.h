// The outcome of one conversion step of a downloaded recorder file.
#pragma once

#include <cstdint>
#include <string>

namespace ftptool {

struct ConvertResult {
    bool ok = false;
    // The "digital event" file was created by this conversion (it holds what was converted
    // before any failure); false when the source was refused before anything was written.
    bool targetWritten = false;
    std::uint64_t records = 0;  // seconds the "digital event" file holds
    // Why the conversion failed; on success, a note when a damaged or cut tail of the source
    // was left out (empty otherwise).
    std::string detail;
    explicit operator bool() const { return ok; }
};

}  // namespace ftptool

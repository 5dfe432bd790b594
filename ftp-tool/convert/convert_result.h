// The outcome of one conversion step of a downloaded recorder file.
#pragma once

#include <cstdint>
#include <string>

namespace ftptool {

struct ConvertResult {
    // The "digital event" file was written whole and took its name. It holds every readable
    // second of the source: when the source is damaged or cut part-way, the seconds before the
    // damage, and `detail` says where the source was left.
    bool ok = false;
    // Failed while writing the event file (its folder, the disk): nothing new was kept and an
    // older file of the name is as it was. `error` is the errno. Otherwise a failure is the
    // source's (it does not open, is not of the expected kind, or its head is refused).
    bool writeFailed = false;
    int error = 0;
    std::uint64_t records = 0;  // seconds the "digital event" file holds
    // Why the conversion failed; on success, where a damaged or cut tail of the source was left
    // out (empty when the source was read to its end).
    std::string detail;
    explicit operator bool() const { return ok; }
};

}  // namespace ftptool

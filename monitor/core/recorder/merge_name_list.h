// The names of the component files waiting to be merged: entry s holds stream s's last closed
// file until all three components of the same period are there; then they are handed out as
// one merge and the list is emptied.
//
// Files of different periods are never merged together. A file's period is the seconds it
// covers (start time, record count). When a file is noted, the newest period among the entries
// (the latest start) wins: an entry whose seconds do not overlap it is dropped, whether it is an
// older file whose siblings never closed (a stream that stalled past an hour change) or the file
// just noted, when it is older than its siblings.
//
// The merged file lies in the site folder (the folder above the channel folder of component 0)
// and is named from component 0's name: the text before its first '.', less its last two
// characters (the stream number), then "_00.dat". So ".../site/01/2024030507000901.dat" merges
// into ".../site/20240305070009_00.dat".
//
// A plain value of the document; GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace monitor {

inline constexpr int kMergedComponents = 3;

struct ClosedComponentFile {
    std::filesystem::path path;
    std::int32_t startTime = 0;  // the file's first second
    std::uint64_t records = 0;   // the records it holds
};

struct MergeJob {
    std::array<std::filesystem::path, kMergedComponents> inputs;
    std::filesystem::path output;
};

class MergeNameList {
  public:
    // Notes that stream `stream` closed `file`. Returns the merge once the three components of
    // one period are noted (and empties the list). Streams outside 0..2 are not merged.
    std::optional<MergeJob> noteClosed(int stream, ClosedComponentFile file);

    // Empties entry `stream` (the recorder does at start); every entry without an argument.
    void clear(int stream);
    void clear() { entries_ = {}; }

    // Entry `stream`, when it holds a file.
    const std::optional<ClosedComponentFile>& entry(int stream) const;

  private:
    std::array<std::optional<ClosedComponentFile>, kMergedComponents> entries_;
};

// The merged file's path for component 0's file (empty when its name has no base).
std::filesystem::path mergedFilePath(const std::filesystem::path& firstComponent);

}  // namespace monitor

// Writing a whole file all or nothing: the bytes go to a temporary file in the same folder, which
// is synced and then renamed over the target, so that a reader (or the next start) sees either
// the old file or the complete new one, never a truncated one. A failed write removes the
// temporary file and leaves the target as it was.
//
// The temporary file is "<name>.<six random characters>" beside the target, created exclusively
// with `newFileMode` less the umask (0666 by default, as a plain create would give; 0600 for a
// file that only its owner may read); a file that is replaced keeps its permission bits. A symbolic link at
// the target is replaced by the new file, not followed.
//
// Plain functions on the file system, no state; any thread (two writers of one target race as
// two renames do: the last one wins, each file whole).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace file {

// Which step failed.
enum class WriteFailure {
    None,
    Create,   // no temporary file could be made in the target's folder (missing, not writable)
    Write,    // writing, syncing or closing the temporary file failed (disk full, file too big)
    Replace,  // the complete temporary file could not take the target's place
};

struct WriteResult {
    bool ok = false;
    WriteFailure failure = WriteFailure::None;
    int error = 0;       // errno of the failed step
    std::string detail;  // what failed, with the path, for a log line or a message
};

// Runs once the temporary file is complete, just before it replaces the target (a caller keeps
// a backup of the old file there). A result that is not ok abandons the write with that result.
using BeforeReplace = std::function<WriteResult()>;

// Permission bits of a new file by default (less the umask).
inline constexpr unsigned kDefaultNewFileMode = 0666;

// Replaces (or creates) `path` with exactly `bytes`.
WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                const BeforeReplace& beforeReplace = {},
                                unsigned newFileMode = kDefaultNewFileMode);

}  // namespace file

// Writing a whole file all or nothing: the bytes go to a temporary file in the same folder, which
// is synced and then renamed over the target, so that a reader (or the next start) sees either
// the old file or the complete new one, never a truncated one. A failed write removes the
// temporary file and leaves the target as it was. `writeFileAtomically` takes the bytes at once;
// `AtomicFileWriter` takes them piece by piece (a download) and replaces the target only when
// the writer commits.
//
// The temporary file is "<name>.<six random characters>" beside the target, created exclusively
// (never through a link) with `newFileMode` less the umask (0666 by default, as a plain create
// would give; 0600 for a file that only its owner may read). A file that is replaced keeps its
// permission bits, less the read and write bits that `newFileMode` does not grant: a file written
// for its owner only is 0600 (or narrower) after every write, whatever mode the old file had. A
// symbolic link at the target is replaced by the new file, not followed. The writing aside is
// RandomAccessFile's (createAside, commit); the target's folder is taken as its path stands.
//
// Plain functions on the file system and a writer object used by one thread; any thread (two writers of one
// target race as two renames do: the last one wins, each file whole).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file/random_access_file.h"
#include "platform/file/regular_file.h"

namespace file {

// Which step failed.
enum class WriteFailure {
    None,
    Create,   // no temporary file could be made in the target's folder (missing, not writable)
    Write,    // writing, syncing or closing the temporary file failed (disk full, file too big)
    Replace,  // the complete temporary file could not take the target's place
    Read,     // copyFileAtomically: the source could not be opened or read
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

// Replaces (or creates) `to` with the bytes of `from`, as writeFileAtomically does (a backup copy
// of a file that holds passwords takes newFileMode 0600, unlike a plain copy, which takes the
// source's mode). A source that is not a regular file is not copied (Read failure).
WriteResult copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                               unsigned newFileMode = kDefaultNewFileMode);

// Keeps a file that could not be used beside it, at `kept`, for its owner only (0600): the bytes
// `read` took of it (at most the reader's cap) are written there as writeFileAtomically does; a
// file larger than the cap is renamed there whole, so that keeping it takes no second copy of its
// size. A file the reader did not take for another reason (missing, a link, a FIFO, a device, a
// folder) is left where it is and not kept: not ok, with the reader's error and detail.
WriteResult keepAside(const std::filesystem::path& file, const std::filesystem::path& kept,
                      const ReadResult& read);

// A file written in pieces into a temporary file beside `path`. The target is untouched until
// `commit` renames the complete file over it; a writer that goes without committing (or that
// `abandon`s) removes its temporary file. Not copyable; one thread.
class AtomicFileWriter {
  public:
    // Creates the temporary file; `status()` says whether that worked.
    explicit AtomicFileWriter(std::filesystem::path path, unsigned newFileMode = kDefaultNewFileMode);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Ok while the temporary file is open and every write so far went through; else the first
    // failure.
    const WriteResult& status() const { return status_; }
    bool ok() const { return status_.ok; }

    // Appends bytes; false (and `status()` says why) when the write fails or the writer is not ok.
    bool write(std::string_view bytes);
    // Syncs and closes the temporary file, runs `beforeReplace`, and renames the file over the
    // target. After any failure the temporary file is gone and the target is as it was.
    WriteResult commit(const BeforeReplace& beforeReplace = {});
    // Removes the temporary file; the target stays as it was.
    void abandon();

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    RandomAccessFile file_;      // the temporary file
    std::uint64_t written_ = 0;  // bytes appended so far
    WriteResult status_;
};

}  // namespace file

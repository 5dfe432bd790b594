// Writing a "digital event" file: the head at creation, records at computed positions, and the
// final header at the end. Used by the monitor's recorder and merger and by the FTP tool's
// converters.
//
// Records are addressed by index (record i holds the second start time + i), never "at the
// end", so a failed write cannot shift later seconds:
//   - writing record i beyond the end first fills the records in between with fillers (code 1,
//     samples 0), in the same operation;
//   - writing at an index inside the file overwrites that record in place (a late second);
//   - when a write fails, the file is cut back to the length it had before the call, so no
//     partial record and no partial filler run stays, and recordCount() does not change. (An
//     overwrite in place that fails may leave that one record half written; it stays aligned.)
// The writer does not bound a gap: a caller that takes times from outside decides how far ahead
// it writes.
//
// The header's record count is the caller's: the recorder keeps 0 in the file while it records
// and finish() writes the final count (the records the file holds).
//
// A file made with createAside is written aside (RandomAccessFile::createAside): it takes its
// name only when finish() has written its header and made it durable; closed without finish(),
// or after a failure, it is removed and the name keeps what it held. The converters write so.
//
// Move-only; one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "formats/event_file_head.h"
#include "formats/event_second_record.h"
#include "platform/file/folder_below.h"
#include "platform/file/random_access_file.h"

namespace formats {

using EventFileStatus = file::FileStatus;

class EventFileWriter {
  public:
    // Creates (or empties) `path` and writes `head`. Refused, with nothing created, when the
    // head would not pass a reader's checks (validateEventFileHead). When the head cannot be
    // written whole, the file is removed.
    EventFileStatus create(const std::filesystem::path& path, const EventFileHead& head);
    // The same for the entry `name` of `folder`, a folder that others may write: created with
    // openat and O_NOFOLLOW (RandomAccessFile::openIn), so a name that is a symbolic link is
    // refused (error ELOOP), never written through. When the head cannot be written whole, the
    // file is removed if that name still is the file created.
    EventFileStatus createIn(const file::OpenFolder& folder, const std::string& name,
                             const EventFileHead& head);
    // As create, for the file `name` in `folder`, written aside (see above).
    EventFileStatus createAside(const file::OpenFolder& folder, const std::string& name,
                                const EventFileHead& head);
    bool isOpen() const { return file_.isOpen(); }
    const std::filesystem::path& path() const { return file_.path(); }

    const EventFileHeader& header() const { return head_.header; }
    const EventFileHead& head() const { return head_; }
    const EventFileLayout& layout() const { return layout_; }

    // Records the file holds (whole records after the head).
    std::uint64_t recordCount() const { return records_; }

    // Writes `records` (a whole number of records, at least one) as records index, index + 1, ...
    EventFileStatus writeRecords(std::uint64_t index, std::span<const std::uint8_t> records);
    EventFileStatus writeRecord(std::uint64_t index, const EventSecondRecord& record);
    // Starts writing records index .. index + count - 1 to the disk and making everything
    // written so far durable, without waiting for either (RandomAccessFile::startWriteback and
    // startSync): for a writer of a large file in big pieces. A failed sync is reported by
    // finish() or close(); the caller that needs the file on the disk still syncs it at the end.
    void startWriteback(std::uint64_t index, std::uint64_t count) {
        file_.startWriteback(layout_.recordOffset(index), count * layout_.recordBytes);
        file_.startSync();
    }

    // Writes `header` over the file's first 276 bytes and keeps it as the writer's header. The
    // station count must stay as it was.
    EventFileStatus rewriteHeader(const EventFileHeader& header);

    // The header's record count := recordCount(); rewrites the header and closes the file. The
    // file is closed even when the rewrite fails. A file made aside is then synced and takes its
    // name (RandomAccessFile::commit); after any failure it is removed.
    EventFileStatus finish();

    // Closes without touching the header; a file made aside is removed.
    EventFileStatus close() { return file_.close(); }
    // Closes and removes the entry `name` of `folder` if it still is this writer's file
    // (RandomAccessFile::closeAndRemoveFrom): for a file made with createIn that must not stay.
    void closeAndRemoveFrom(const file::OpenFolder& folder, const std::string& name) {
        file_.closeAndRemoveFrom(folder, name);
    }

  private:
    EventFileStatus refuse(std::string detail) const;
    // Checks the head and keeps it with its layout.
    EventFileStatus takeHead(const std::filesystem::path& path, const EventFileHead& head);
    // Writes the head into the file just opened; on failure the file is closed.
    EventFileStatus writeHead();

    file::RandomAccessFile file_;
    EventFileHead head_;
    EventFileLayout layout_;
    std::uint64_t records_ = 0;
};

}  // namespace formats

// Reading a "digital event" file: its head, checked before anything is trusted
// (parseEventFileHead), and its records by index at 64-bit offsets.
//
// Two ways to count the records:
//   - the header's count (what the monitor's text export uses). It is 0 while a file is being
//     recorded or after a crash; it is clamped to the records the file really holds, so no read
//     passes the end of the file;
//   - the file's length: the whole records after the head (what the FTP tool and the merger
//     use). A cut last record is not counted.
//
// Move-only; one thread at a time. The file stays open until the reader goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "formats/event_file_head.h"
#include "platform/file/random_access_file.h"

namespace formats {

enum class EventRecordCount {
    Header,  // the header's count, at most the records in the file (negative counts as 0)
    Length,  // the whole records in the file's length
};

struct EventFileProbe {
    EventFileKind kind = EventFileKind::NotMine;
    int error = 0;       // errno when the file could not be opened or read (kind is then NotMine)
    std::string detail;  // why not mine, broken or unreadable, with the path; empty for mine
    bool mine() const { return kind == EventFileKind::Mine; }
    // Why `path` cannot be read: the detail, or "<path>: not a "digital event" file" without one.
    std::string refusal(const std::filesystem::path& path) const;
};

class EventFileReader {
  public:
    // Opens `path` and reads its head. The reader is usable only when the result is mine.
    EventFileProbe open(const std::filesystem::path& path);
    bool isOpen() const { return file_.isOpen(); }

    const EventFileHead& head() const { return head_; }
    const EventFileLayout& layout() const { return layout_; }
    std::uint64_t fileLength() const { return fileLength_; }

    std::int32_t headerRecordCount() const { return head_.header.recordCount; }
    std::uint64_t recordsInLength() const { return layout_.recordsIn(fileLength_); }
    // True when the file ends inside a record (a recording cut off mid-write).
    bool hasPartialRecord() const;
    std::uint64_t recordCount(EventRecordCount rule) const;
    // A cleanly closed file: whole records only, and the header counts them all.
    bool closedCleanly() const;

    // Reads `count` records from record `first` into `out` (count x recordBytes bytes). False,
    // with the reason in `detail`, when they are not all in the file (also when the file shrank
    // since it was opened) or a read fails; `out` may then hold part of them.
    bool readRecords(std::uint64_t first, std::uint64_t count, std::span<std::uint8_t> out,
                     std::string* detail = nullptr) const;

    void close() { file_.close(); }

  private:
    file::RandomAccessFile file_;
    EventFileHead head_;
    EventFileLayout layout_;
    std::uint64_t fileLength_ = 0;
};

}  // namespace formats

/*
 * Creates an event file, places records at offsets computed from their index, and completes the
 * header at the end. Each way of creating first validates the head and derives the layout, then
 * opens the file and writes the head; record writes depend on that layout. The number of records
 * held is tracked in memory and moves only after a successful write, which makes it both the point
 * where gap filling starts and the length to return to after a failure. Finishing puts that number
 * into the header and closes the file.
 */
#include "formats/event_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/file/folder_below.h"

namespace formats {
namespace {

// Filler runs are written in pieces of about this size.
constexpr std::size_t kFillerChunkBytes = 256 * 1024;

}  // namespace

// Refusals carry EINVAL, while failures of the file layer pass through with their own status.
EventFileStatus EventFileWriter::refuse(std::string detail) const {
    EventFileStatus status;
    status.ok = false;
    status.error = EINVAL;
    status.detail = std::move(detail);
    return status;
}

EventFileStatus EventFileWriter::takeHead(const std::filesystem::path& path, const EventFileHead& head) {
    // An earlier file is closed before the new head is checked, so even a refused head ends the
    // previous session.
    if (file_.isOpen()) file_.close();
    records_ = 0;
    EventLayoutResult checked = validateEventFileHead(head);
    if (!checked.layout) return refuse("cannot write " + path.string() + ": " + checked.problem);
    head_ = head;
    // Moved out only after the check above; record sizes and offsets used later all come from this
    // validated layout.
    layout_ = std::move(*checked.layout);
    return {};
}

EventFileStatus EventFileWriter::writeHead() {
    EventFileStatus status = file_.writeAt(0, encodeEventFileHead(head_));
    if (!status) file_.close();
    return status;
}

EventFileStatus EventFileWriter::create(const std::filesystem::path& path, const EventFileHead& head) {
    if (auto status = takeHead(path, head); !status) return status;
    if (auto status = file_.open(path, file::RandomAccessFile::Mode::Create); !status) return status;
    if (auto status = writeHead(); !status) {
        std::error_code ignored;
        // The non-throwing overload is used so that a failed removal cannot hide the write error
        // being returned. The file is already closed here.
        std::filesystem::remove(path, ignored);
        return status;
    }
    return {};
}

EventFileStatus EventFileWriter::createIn(const file::OpenFolder& folder, const std::string& name,
                                          const EventFileHead& head) {
    if (auto status = takeHead(folder.path() / name, head); !status) return status;
    if (auto status = file_.openIn(folder, name, file::RandomAccessFile::Mode::Create); !status)
        return status;
    if (auto status = writeHead(); !status) {
        file_.closeAndRemoveFrom(folder, name);
        return status;
    }
    return {};
}

EventFileStatus EventFileWriter::createAside(const file::OpenFolder& folder, const std::string& name,
                                             const EventFileHead& head) {
    if (auto status = takeHead(folder.path() / name, head); !status) return status;
    if (auto status = file_.createAside(folder, name); !status) return status;
    return writeHead();  // a head that fails takes its temporary file with it
}

EventFileStatus EventFileWriter::writeRecords(std::uint64_t index, std::span<const std::uint8_t> records) {
    const std::uint64_t size = layout_.recordBytes;
    if (!file_.isOpen()) return refuse("no open file to write records to");
    if (records.empty() || records.size() % size != 0) {
        return refuse("cannot write " + path().string() + ": " + std::to_string(records.size()) +
                      " bytes are not whole records of " + std::to_string(size));
    }
    const std::uint64_t count = records.size() / size;
    // Offsets stay far inside 63 bits; an index beyond that is a caller's error, not a file.
    const std::uint64_t maxIndex = (std::numeric_limits<std::int64_t>::max() / 2 - layout_.headBytes) / size;
    // Compared by subtraction, since index + count could wrap for a huge index.
    if (index > maxIndex || count > maxIndex - index) {
        return refuse("cannot write " + path().string() + ": record " + std::to_string(index) +
                      " is out of reach");
    }

    // Taken from the record count before anything is written; it is the length to cut back to if a
    // write below fails.
    const std::uint64_t oldLength = layout_.recordOffset(records_);
    EventFileStatus status;
    // With 3 records held and index 10, records 3 to 9 become fillers. At 100000 bytes a record a
    // chunk holds 2, so they go out as 2, 2, 2 and 1.
    if (index > records_) {
        const std::vector<std::uint8_t> one = fillerRecord(layout_);
        // A record larger than the chunk size would give 0 here and the loop below would never
        // advance, hence at least 1.
        const std::uint64_t perChunk = std::max<std::uint64_t>(1, kFillerChunkBytes / size);
        std::vector<std::uint8_t> chunk;
        for (std::uint64_t i = 0; i < std::min(perChunk, index - records_); ++i) {
            chunk.insert(chunk.end(), one.begin(), one.end());
        }
        // Stops at the first failed write; the status then also skips the caller's records.
        for (std::uint64_t at = records_; status && at < index;) {
            const std::uint64_t n = std::min(perChunk, index - at);
            status =
                file_.writeAt(layout_.recordOffset(at),
                              std::span<const std::uint8_t>(chunk).first(static_cast<std::size_t>(n * size)));
            at += n;
        }
    }
    if (status) status = file_.writeAt(layout_.recordOffset(index), records);
    if (!status) {
        // Nothing of this call may stay beyond the old end: later seconds keep their places.
        if (index + count > records_) {
            // A failed cut only adds to the text; the error code stays that of the write.
            if (auto cut = file_.truncate(oldLength); !cut) status.detail += "; " + cut.detail;
        }
        return status;
    }
    // An overwrite must not lower the count: with 20 records held, writing record 5 leaves 20.
    records_ = std::max(records_, index + count);
    return {};
}

EventFileStatus EventFileWriter::writeRecord(std::uint64_t index, const EventSecondRecord& record) {
    const auto bytes = encodeEventSecondRecord(layout_, record);
    if (!bytes)
        return refuse("cannot write " + path().string() + ": the record does not fit the file's layout");
    return writeRecords(index, *bytes);
}

EventFileStatus EventFileWriter::rewriteHeader(const EventFileHeader& header) {
    if (!file_.isOpen()) return refuse("no open file to rewrite the header of");
    // Readers bound the head's size by the station count, and the records already stand after a
    // head of the old size.
    if (header.stationCount != head_.header.stationCount) {
        return refuse("cannot rewrite the header of " + path().string() + ": the station count changed");
    }
    if (auto status = file_.writeAt(0, encodeEventFileHeader(header)); !status) return status;
    // Kept only after the write succeeded, so a failed rewrite does not change the header in
    // memory.
    head_.header = header;
    return {};
}

EventFileStatus EventFileWriter::finish() {
    if (!file_.isOpen()) return refuse("no open file to finish");
    EventFileHeader header = head_.header;
    // The header field is a signed 32-bit number: 3000000000 records would be stored as
    // 2147483647.
    header.recordCount = static_cast<std::int32_t>(
        std::min<std::uint64_t>(records_, std::numeric_limits<std::int32_t>::max()));
    EventFileStatus status = rewriteHeader(header);
    // Commit, which gives a file made aside its name, runs only once the header is written;
    // otherwise the file is just closed. The header's failure is the one reported, ahead of the
    // close's.
    EventFileStatus closed = status ? file_.commit() : file_.close();
    return status ? closed : status;
}

}  // namespace formats

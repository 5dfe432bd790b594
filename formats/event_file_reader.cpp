/*
 * Opens an event file, reads its head in two steps and then serves whole records by index. A call
 * to open fills the head, the layout and the file length, and the later counting and reading work
 * from those stored values without asking the file for its length again. A result that is not mine
 * leaves the file closed, so readRecords refuses.
 */
#include "formats/event_file_reader.h"

#include <algorithm>
#include <vector>

namespace formats {
namespace {

// The kind keeps its default, NotMine; a caller tells an I/O failure from a foreign file by the
// error code.
EventFileProbe ioFailure(const file::FileStatus& status) {
    EventFileProbe probe;
    probe.error = status.error;
    probe.detail = status.detail;
    return probe;
}

}  // namespace

std::string EventFileProbe::refusal(const std::filesystem::path& path) const {
    return detail.empty() ? path.string() + ": " + std::string(describe(EventFileKind::NotMine)) : detail;
}

EventFileProbe EventFileReader::open(const std::filesystem::path& path) {
    // Cleared first, so a failed open cannot leave the head of an earlier file in place.
    head_ = {};
    layout_ = {};
    fileLength_ = 0;
    if (auto status = file_.open(path, file::RandomAccessFile::Mode::Read); !status) return ioFailure(status);
    if (auto status = file_.size(fileLength_); !status) {
        file_.close();
        return ioFailure(status);
    }

    // The header first; its station count (checked by the parser) bounds how much more of the
    // file the head can take, so a hostile count never sizes a read.
    std::vector<std::uint8_t> bytes(kEventHeaderBytes);
    std::size_t got = 0;
    if (auto status = file_.readAt(0, bytes, got); !status) {
        file_.close();
        return ioFailure(status);
    }
    // A file shorter than the header gives fewer bytes; the decoder must see only those really
    // read, not the zeros behind them.
    bytes.resize(got);
    if (const auto header = decodeEventFileHeader(bytes)) {
        // With a 276-byte header, a bound of 5000 and a file of 1000 bytes, want is 1000 and the
        // second read asks for 724.
        const std::uint64_t want = std::min(maxEventHeadBytes(header->stationCount), fileLength_);
        if (want > bytes.size()) {
            bytes.resize(static_cast<std::size_t>(want));
            // Taken after the resize, which may move the buffer.
            const std::span<std::uint8_t> rest = std::span<std::uint8_t>(bytes).subspan(kEventHeaderBytes);
            if (auto status = file_.readAt(kEventHeaderBytes, rest, got); !status) {
                file_.close();
                return ioFailure(status);
            }
            bytes.resize(kEventHeaderBytes + got);
        }
    }

    EventHeadResult parsed = parseEventFileHead(bytes, fileLength_);
    EventFileProbe probe;
    probe.kind = parsed.kind;
    if (parsed.kind != EventFileKind::Mine) {
        probe.detail = path.string() + ": " + parsed.detail;
        file_.close();
        return probe;
    }
    head_ = std::move(parsed.head);
    layout_ = std::move(parsed.layout);
    return probe;
}

bool EventFileReader::hasPartialRecord() const {
    // The first test keeps the unsigned subtraction from wrapping. With a 400-byte head and
    // 100-byte records, a length of 650 leaves 50 bytes over: partial.
    return fileLength_ > layout_.headBytes && (fileLength_ - layout_.headBytes) % layout_.recordBytes != 0;
}

std::uint64_t EventFileReader::recordCount(EventRecordCount rule) const {
    const std::uint64_t inLength = recordsInLength();
    if (rule == EventRecordCount::Length) return inLength;
    const std::int32_t header = head_.header.recordCount;
    // Negative counts are sorted out before the cast, which would turn them into huge values. A
    // header count of 10 with 7 records present gives 7.
    return header <= 0 ? 0 : std::min(static_cast<std::uint64_t>(header), inLength);
}

bool EventFileReader::closedCleanly() const {
    return fileLength_ >= layout_.headBytes && !hasPartialRecord() && head_.header.recordCount >= 0 &&
           static_cast<std::uint64_t>(head_.header.recordCount) == recordsInLength();
}

bool EventFileReader::readRecords(std::uint64_t first, std::uint64_t count, std::span<std::uint8_t> out,
                                  std::string* detail) const {
    auto fail = [&](std::string why) {
        if (detail) *detail = file_.path().string() + ": " + std::move(why);
        return false;
    };
    if (!file_.isOpen()) return fail("the file is not open");
    const std::uint64_t available = recordsInLength();
    // Subtracting avoids the overflow that first + count could have: of 10 records, first 8 and
    // count 5 fails because 5 > 2.
    if (first > available || count > available - first) {
        return fail("records " + std::to_string(first) + ".." + std::to_string(first + count) +
                    " are not in the file");
    }
    if (out.size() != count * layout_.recordBytes) return fail("the buffer does not fit the records");
    std::size_t got = 0;
    if (auto status = file_.readAt(layout_.recordOffset(first), out, got); !status)
        return fail(status.detail);
    if (got != out.size()) return fail("the file ended early (it shrank while open)");
    return true;
}

}  // namespace formats

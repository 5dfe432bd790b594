// Consecutive records of a "digital event" file gathered into large writes, written on a thread
// of the batch's own while the caller makes the next ones: the output of the converters, whose
// decoding then runs beside the copying of the records into the file.
//
// The caller makes the records of the next packet or second in place, in room(), as 32-bit words
// (a record is a whole number of them; in memory they are the record's little-endian bytes), and
// takes them in with add(). A batch of about 1 MiB is handed to the thread, which writes it with
// EventFileWriter::writeRecords and starts it on its way to the disk (startWriteback, which also
// has the file synced in the background), while the caller goes on in a second buffer. Records
// that do not follow the gathered ones (a gap or an overlap) begin a batch of their own, so every
// record still goes to its own index.
//
// A failed write is kept: no later batch is written, and every add() and flush() after it
// returns it. flush() hands over what is gathered and waits until every handed batch is written:
// only after it may the caller use the writer again (recordCount, finish, close). What flush()
// writes is not started on its way to the disk: it is the file's end, which the caller syncs or
// closes next, so a file that ends within its first batch is never synced in the background. The
// destructor waits for a handed batch too, and drops what was not handed over.
//
// One caller thread. Between add() and flush() the writer belongs to the batch's thread, apart
// from its layout, which both read. When no thread can be started, batches are written on the
// caller's thread as they are handed over.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "formats/event_file_writer.h"

namespace ftptool {

class RecordBatch {
  public:
    // `maxWords`: the most that one add() takes in.
    RecordBatch(formats::EventFileWriter& writer, std::size_t maxWords);
    ~RecordBatch();
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;

    // Room for the next records (maxWords), valid until the next add() or flush().
    std::span<std::int32_t> room();

    // Takes in the first `count` words of room() (whole records) as records index, index + 1, ...
    // The first failed write so far, if any.
    file::FileStatus add(std::uint64_t index, std::size_t count);

    // Writes what is gathered and waits for every write; the first failed write, if any.
    file::FileStatus flush();

  private:
    struct Buffer {
        std::vector<std::int32_t> words;
        std::size_t gathered = 0;  // words
        std::uint64_t first = 0;   // the index of the first gathered record
        bool last = false;         // handed over by flush()
    };

    // Hands the current buffer, when it holds records, to the thread and goes on in the other
    // one (waiting until the thread has written it). `last`: by flush().
    void handOver(bool last = false);
    file::FileStatus failure();
    void run();
    // Writes the handed buffer; `lock` holds mutex_ before and after.
    void writeHanded(std::unique_lock<std::mutex>& lock);

    formats::EventFileWriter& writer_;
    const std::size_t recordWords_;
    std::array<Buffer, 2> buffers_;
    int current_ = 0;  // the buffer the caller fills

    std::mutex mutex_;
    std::condition_variable changed_;
    int handed_ = -1;  // the buffer handed to the thread and not yet written, or -1
    bool stopping_ = false;
    file::FileStatus failure_;  // the first failed write; ok while none failed
    std::thread thread_;        // started by the first hand-over
};

}  // namespace ftptool

/*
 * Two buffers pass back and forth between the caller and a writer thread. add() gathers into the
 * one current_ names, handOver() publishes it in handed_, and writeHanded() sets handed_ back to
 * -1 when it is done with the batch. The mutex guards handed_, stopping_ and failure_, while the
 * buffers themselves go unlocked and change sides with handed_. One condition variable wakes both
 * sides, so each wait tests its own condition.
 */
#include "ftp-tool/convert/record_batch.h"

#include <cstring>
#include <system_error>

namespace ftptool {
namespace {

constexpr std::size_t kBatchWords = (1 << 20) / sizeof(std::int32_t);

}  // namespace

RecordBatch::RecordBatch(formats::EventFileWriter& writer, std::size_t maxWords)
    : writer_(writer), recordWords_(writer.layout().recordBytes / sizeof(std::int32_t)) {
    // add() leaves fewer than kBatchWords gathered, so the extra words keep room for one more full
    // add(): with 262143 gathered, room() still spans maxWords + 1.
    for (Buffer& buffer : buffers_) buffer.words.resize(kBatchWords + maxWords);
}

RecordBatch::~RecordBatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::span<std::int32_t> RecordBatch::room() {
    Buffer& buffer = buffers_[static_cast<std::size_t>(current_)];
    return std::span<std::int32_t>(buffer.words).subspan(buffer.gathered);
}

file::FileStatus RecordBatch::add(std::uint64_t index, std::size_t count) {
    Buffer* buffer = &buffers_[static_cast<std::size_t>(current_)];
    // With 3 records gathered from index 10, index 13 continues the batch, while 12 or 14 starts a
    // new one.
    if (buffer->gathered > 0 && index != buffer->first + buffer->gathered / recordWords_) {
        // The new records begin a batch of their own in the other buffer. The thread reads only
        // the gathered records of the buffer handed over, never the new ones after them.
        const std::int32_t* made = buffer->words.data() + buffer->gathered;
        handOver();
        buffer = &buffers_[static_cast<std::size_t>(current_)];
        std::memcpy(buffer->words.data(), made, count * sizeof(std::int32_t));
    }
    if (buffer->gathered == 0) buffer->first = index;
    buffer->gathered += count;
    if (buffer->gathered >= kBatchWords) handOver();
    return failure();
}

file::FileStatus RecordBatch::flush() {
    handOver(true);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handed_ < 0; });
    return failure_;
}

void RecordBatch::handOver(bool last) {
    Buffer& buffer = buffers_[static_cast<std::size_t>(current_)];
    if (buffer.gathered == 0) return;
    buffer.last = last;
    {
        std::unique_lock lock(mutex_);
        // Once this wait ends the other buffer is written too, which is why its count can be reset
        // below.
        changed_.wait(lock, [this] { return handed_ < 0; });
        handed_ = current_;
    }
    if (thread_.joinable()) {
        changed_.notify_all();
    } else {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had (the system's limit): this batch is written here and now.
            std::unique_lock lock(mutex_);
            writeHanded(lock);
        }
    }
    current_ = 1 - current_;
    buffers_[static_cast<std::size_t>(current_)].gathered = 0;
}

file::FileStatus RecordBatch::failure() {
    std::lock_guard lock(mutex_);
    return failure_;
}

void RecordBatch::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return handed_ >= 0 || stopping_; });
        // handed_ is tested rather than stopping_, so a batch still waiting at destruction is
        // written before the thread ends.
        if (handed_ < 0) return;
        writeHanded(lock);
    }
}

void RecordBatch::writeHanded(std::unique_lock<std::mutex>& lock) {
    const Buffer& buffer = buffers_[static_cast<std::size_t>(handed_)];
    const bool write = failure_.ok;
    // The write runs unlocked, so add() can gather and read failure_ meanwhile.
    lock.unlock();
    file::FileStatus status;
    if (write) {
        const std::span<const std::uint8_t> records(
            reinterpret_cast<const std::uint8_t*>(buffer.words.data()),
            buffer.gathered * sizeof(std::int32_t));
        status = writer_.writeRecords(buffer.first, records);
        if (status && !buffer.last) writer_.startWriteback(buffer.first, buffer.gathered / recordWords_);
    }
    lock.lock();
    if (!status && failure_) failure_ = std::move(status);
    // Cleared even when the batch was skipped or failed, or handOver() and flush() would wait
    // forever.
    handed_ = -1;
    changed_.notify_all();
}

}  // namespace ftptool

/*
 * Buffers a raw byte stream and cuts checked frames out of it. Input arrives through feed(), or is
 * written straight into writableSpace() and then announced with commit(); next() is then called
 * repeatedly, each call giving at most one frame or one error. Unconsumed bytes lie between pos_
 * and end_, and inFrame_ means that pos_ rests on a matched sync whose frame is still undecided.
 */
#include "protocol/frame_scanner.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes/le_reader.h"
#include "protocol/frame_crc16.h"

namespace monitor {
namespace {

std::uint16_t loadU16(const std::uint8_t* p) {
    return bytes::LeReader(std::span<const std::uint8_t>(p, 2)).u16();
}

}  // namespace

FrameScanner::FrameScanner(std::size_t capacity) : buffer_(std::max(capacity, kMinCapacity)) {}

// With pos_ at 300 and end_ at 340, the 40 pending bytes move to the front and end_ becomes 40.
// Spans from an earlier frame point into this buffer, so their contents may change here.
void FrameScanner::compact() {
    if (pos_ == 0) return;
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
}

std::span<std::uint8_t> FrameScanner::writableSpace() {
    // Move the unconsumed bytes to the front only when the tail is short, so that a steady
    // stream rarely copies.
    if (buffer_.size() - end_ < kFrameHeaderSize + kMaxFrameLength) {
        compact();
    }
    return std::span<std::uint8_t>(buffer_).subspan(end_);
}

// Clamped so that end_ cannot pass the buffer: with 10 bytes free, a count of 20 adds 10.
void FrameScanner::commit(std::size_t count) {
    end_ += std::min(count, buffer_.size() - end_);
}

std::size_t FrameScanner::feed(std::span<const std::uint8_t> data) {
    std::size_t taken = 0;
    while (taken < data.size()) {
        auto room = writableSpace();
        // No room even after compaction: the caller must drain frames with next() and offer the
        // rest again.
        if (room.empty()) break;
        const std::size_t n = std::min(room.size(), data.size() - taken);
        std::memcpy(room.data(), data.data() + taken, n);
        commit(n);
        taken += n;
    }
    return taken;
}

ScanResult FrameScanner::next() {
    ScanResult result;
    const std::uint8_t* const base = buffer_.data();
    if (!inFrame_) {
        // Look for the first sync byte, then compare the whole pattern.
        const std::size_t start = pos_;
        bool found = false;
        while (pos_ < end_) {
            const void* hit = std::memchr(base + pos_, kFrameSync[0], end_ - pos_);
            if (hit == nullptr) {
                pos_ = end_;
                break;
            }
            pos_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
            if (end_ - pos_ < kFrameSyncSize) break;  // a possible sync cut off: keep it
            if (std::memcmp(base + pos_, kFrameSync.data(), kFrameSyncSize) == 0) {
                found = true;
                break;
            }
            // Only one byte is given up, since the real sync may start inside the failed match.
            ++pos_;
        }
        result.skipped = pos_ - start;
        if (!found) return result;
        inFrame_ = true;
        result.syncFound = true;
    }

    // pos_ is at a matched sync.
    const std::size_t have = end_ - pos_;
    // Too few bytes yet; inFrame_ stays set, so the next call resumes here without searching
    // again.
    if (have < kFrameHeaderSize) return result;
    const std::uint8_t* frame = base + pos_;
    result.code = loadU16(frame + 4);
    result.length = loadU16(frame + 6);
    if (result.length < kMinFrameLength || result.length > kMaxFrameLength) {
        abandonFrame();
        result.status = ScanStatus::BadLength;
        return result;
    }
    const std::size_t total = kFrameHeaderSize + result.length;
    if (have < total) return result;

    const std::size_t crcAt = total - kFrameCrcSize;
    // The sync is left out of the checksum, which runs from the code to the end of the payload.
    if (FrameCrc16(frame + kFrameSyncSize, crcAt - kFrameSyncSize) != loadU16(frame + crcAt)) {
        abandonFrame();
        result.status = ScanStatus::BadCrc;
        return result;
    }
    inFrame_ = false;
    pos_ += total;
    result.status = ScanStatus::Frame;
    result.frame.code = result.code;
    result.frame.length = result.length;
    // The length field counts payload plus CRC, hence the subtraction. Both spans borrow from
    // buffer_, so use them before adding more input.
    result.frame.payload =
        std::span<const std::uint8_t>(frame + kFrameHeaderSize, result.length - kFrameCrcSize);
    result.frame.bytes = std::span<const std::uint8_t>(frame + kFrameSyncSize, total - kFrameSyncSize);
    return result;
}

// Steps over the sync alone, not the claimed length, so a genuine frame inside the rejected bytes
// can still be found.
void FrameScanner::abandonFrame() {
    if (inFrame_) {
        inFrame_ = false;
        pos_ += kFrameSyncSize;
    }
}

void FrameScanner::reset() {
    pos_ = end_ = 0;
    inFrame_ = false;
}

}  // namespace monitor

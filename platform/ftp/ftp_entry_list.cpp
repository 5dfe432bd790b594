#include "platform/ftp/ftp_entry_list.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ftp {
namespace {

// Variable-length numbers: seven bits a byte, the lowest first, the top bit set while more follow.
std::size_t numberBytes(std::uint64_t value) {
    return value < 0x80 ? 1 : (static_cast<std::size_t>(std::bit_width(value)) + 6) / 7;
}

char* writeNumber(char* to, std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) *to++ = static_cast<char>((value & 0x7F) | 0x80);
    *to++ = static_cast<char>(value);
    return to;
}

std::uint64_t readNumber(const char*& from) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*from++);
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return value;
    }
}

// A signed time as an unsigned number that stays short near zero either side.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
}

}  // namespace

FtpEntry FtpEntryView::entry() const {
    return FtpEntry{std::string(rawName), std::string(name), folder, link, size, modified};
}

FtpEntryView FtpEntryList::operator[](std::size_t index) const {
    const Record& r = record(index);
    const char* bytes = blocks_[r.at >> 16].get() + (r.at & 0xFFFF);
    FtpEntryView view;
    view.size = readNumber(bytes);
    if (r.timed) view.modified = unzigzag(readNumber(bytes));
    view.rawName = std::string_view(bytes, r.rawLength);
    view.name = view.rawName;
    if (r.converted) {
        bytes += r.rawLength;
        const std::uint64_t length = readNumber(bytes);
        view.name = std::string_view(bytes, length);
    }
    view.folder = r.folder;
    view.link = r.link;
    return view;
}

std::pair<std::uint32_t, char*> FtpEntryList::room(std::size_t bytes) {
    const auto newBlock = [&](std::size_t size) {
        if (blocks_.size() > 0xFFFF) throw std::length_error("FtpEntryList: too many entries");
        // Left uninitialised: pages a block does not use yet take no memory.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return blocks_.size() - 1;
    };
    if (bytes > kOwnBlockBytes) {
        const std::size_t block = newBlock(bytes);
        return {static_cast<std::uint32_t>(block << 16), blocks_[block].get()};
    }
    if (openBlock_ == SIZE_MAX || openUsed_ + bytes > kBlockBytes) {
        openBlock_ = newBlock(kBlockBytes);
        openUsed_ = 0;
    }
    const std::size_t offset = openUsed_;
    openUsed_ += bytes;
    return {static_cast<std::uint32_t>(openBlock_ << 16 | offset), blocks_[openBlock_].get() + offset};
}

void FtpEntryList::add(const FtpEntryView& entry) {
    if (entry.rawName.size() > kMaxRawLength) throw std::length_error("FtpEntryList: name too long");
    // The parser hands a name that is its own display text as the same view twice.
    const bool sameView =
        entry.name.data() == entry.rawName.data() && entry.name.size() == entry.rawName.size();
    const bool converted = !sameView && entry.name != entry.rawName;
    const std::uint64_t time = entry.modified ? zigzag(*entry.modified) : 0;
    // Never less than one byte (the size takes at least one), so an offset stays inside its block.
    std::size_t bytes = numberBytes(entry.size) + entry.rawName.size();
    if (entry.modified) bytes += numberBytes(time);
    if (converted) bytes += numberBytes(entry.name.size()) + entry.name.size();
    if (count_ == records_.size() * kRecordsPerChunk)
        records_.push_back(std::make_unique_for_overwrite<Record[]>(kRecordsPerChunk));
    const auto [position, start] = room(bytes);
    char* to = writeNumber(start, entry.size);
    if (entry.modified) to = writeNumber(to, time);
    if (!entry.rawName.empty()) std::memcpy(to, entry.rawName.data(), entry.rawName.size());
    to += entry.rawName.size();
    if (converted) {
        to = writeNumber(to, entry.name.size());
        if (!entry.name.empty()) std::memcpy(to, entry.name.data(), entry.name.size());
    }
    Record& r = record(count_);
    r.at = position;
    r.rawLength = static_cast<std::uint32_t>(entry.rawName.size()) & kMaxRawLength;
    r.folder = entry.folder;
    r.link = entry.link;
    r.timed = entry.modified.has_value();
    r.converted = converted;
    ++count_;
}

void FtpEntryList::keepIf(const std::function<bool(const FtpEntryView&)>& keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i)
        if (keep((*this)[i])) record(kept++) = record(i);
    count_ = kept;
}

FtpEntryList::FtpEntryList(FtpEntryList&& other) noexcept
    : records_(std::move(other.records_)),
      count_(std::exchange(other.count_, 0)),
      blocks_(std::move(other.blocks_)),
      openBlock_(std::exchange(other.openBlock_, SIZE_MAX)),
      openUsed_(std::exchange(other.openUsed_, 0)) {
    other.clear();
}

FtpEntryList& FtpEntryList::operator=(FtpEntryList&& other) noexcept {
    if (this != &other) {
        records_ = std::move(other.records_);
        count_ = std::exchange(other.count_, 0);
        blocks_ = std::move(other.blocks_);
        openBlock_ = std::exchange(other.openBlock_, SIZE_MAX);
        openUsed_ = std::exchange(other.openUsed_, 0);
        other.clear();
    }
    return *this;
}

void FtpEntryList::clear() {
    records_.clear();
    blocks_.clear();
    count_ = 0;
    openBlock_ = SIZE_MAX;
    openUsed_ = 0;
}

}  // namespace ftp

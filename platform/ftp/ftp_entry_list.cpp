#include "platform/ftp/ftp_entry_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ftp {

FtpEntry FtpEntryView::entry() const {
    return FtpEntry{std::string(rawName), std::string(name), folder, link, size, modified};
}

FtpEntryView FtpEntryList::operator[](std::size_t index) const {
    const Record& r = record(index);
    const char* const bytes = blocks_[r.name >> 16].get() + (r.name & 0xFFFF);
    FtpEntryView view;
    view.rawName = std::string_view(bytes, r.rawLength);
    view.name = view.rawName;
    if (r.converted) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes + r.rawLength, sizeof length);
        view.name = std::string_view(bytes + r.rawLength + sizeof length, length);
    }
    view.folder = r.folder;
    view.link = r.link;
    view.size = r.size;
    if (r.modified != kNoTime) view.modified = r.modified;
    return view;
}

std::pair<std::uint32_t, char*> FtpEntryList::nameRoom(std::size_t bytes) {
    const auto newBlock = [&](std::size_t size) {
        if (blocks_.size() > 0xFFFF) throw std::length_error("FtpEntryList: too many names");
        // Left uninitialised: pages a block does not use yet take no memory.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return blocks_.size() - 1;
    };
    if (bytes > kOwnBlockBytes) {
        const std::size_t block = newBlock(bytes);
        return {static_cast<std::uint32_t>(block << 16), blocks_[block].get()};
    }
    // An empty name takes a byte too, so that its offset stays inside the block.
    if (openBlock_ == SIZE_MAX || openUsed_ + std::max<std::size_t>(bytes, 1) > kBlockBytes) {
        openBlock_ = newBlock(kBlockBytes);
        openUsed_ = 0;
    }
    const std::size_t offset = openUsed_;
    openUsed_ += bytes;
    return {static_cast<std::uint32_t>(openBlock_ << 16 | offset), blocks_[openBlock_].get() + offset};
}

void FtpEntryList::add(const FtpEntryView& entry) {
    // The parser hands a name that is its own display text as the same view twice.
    const bool sameView =
        entry.name.data() == entry.rawName.data() && entry.name.size() == entry.rawName.size();
    const bool converted = !sameView && entry.name != entry.rawName;
    std::uint32_t shownLength = 0;
    if (entry.rawName.size() > kMaxRawLength || (converted && entry.name.size() > UINT32_MAX))
        throw std::length_error("FtpEntryList: name too long");
    if (converted) shownLength = static_cast<std::uint32_t>(entry.name.size());
    const std::size_t bytes = entry.rawName.size() + (converted ? sizeof shownLength + shownLength : 0);
    if (count_ == records_.size() * kRecordsPerChunk)
        records_.push_back(std::make_unique_for_overwrite<Record[]>(kRecordsPerChunk));
    const auto [position, to] = nameRoom(bytes);
    if (!entry.rawName.empty()) std::memcpy(to, entry.rawName.data(), entry.rawName.size());
    if (converted) {
        std::memcpy(to + entry.rawName.size(), &shownLength, sizeof shownLength);
        std::memcpy(to + entry.rawName.size() + sizeof shownLength, entry.name.data(), shownLength);
    }
    Record& r = record(count_);
    r.size = entry.size;
    r.modified = entry.modified.value_or(kNoTime);
    r.name = position;
    r.rawLength = static_cast<std::uint32_t>(entry.rawName.size()) & kMaxRawLength;
    r.folder = entry.folder;
    r.link = entry.link;
    r.converted = converted;
    ++count_;
}

void FtpEntryList::keepIf(const std::function<bool(const FtpEntryView&)>& keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i)
        if (keep((*this)[i])) record(kept++) = record(i);
    count_ = kept;
}

void FtpEntryList::clear() {
    records_.clear();
    blocks_.clear();
    count_ = 0;
    openBlock_ = SIZE_MAX;
    openUsed_ = 0;
}

}  // namespace ftp

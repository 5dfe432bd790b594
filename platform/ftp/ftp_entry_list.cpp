/*
 * Packs entries into shared byte blocks and rebuilds them as views on demand. An 8-byte record
 * holds a block number and an offset, and `operator[]` decodes the fields from there in the order
 * `addOther` wrote them, so writer and reader must change together. `addOther` takes the entries
 * the inline `add` passes on, and it alone starts record chunks and, through `newBlockFor`, byte
 * blocks. Filtering and moving work on records and ownership and leave the stored bytes where they
 * are.
 */
#include "platform/ftp/ftp_entry_list.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace ftp {
namespace {

// The display text's length, where an entry keeps one: a variable-length number, seven bits a
// byte, the lowest first, the top bit set while more follow.
std::size_t numberBytes(std::uint64_t value) {
    // Must agree with what `writeNumber` emits, since `addOther` reserves room by it. Zero has a
    // bit width of 0 and would come out as no bytes, hence the separate case; 300 has 9 bits, (9 +
    // 6) / 7 = 2 bytes.
    return value < 0x80 ? 1 : (static_cast<std::size_t>(std::bit_width(value)) + 6) / 7;
}

// 300 becomes 0xAC (its low seven bits, 0x2C, with the top bit set), then 0x02.
char* writeNumber(char* to, std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) *to++ = static_cast<char>((value & 0x7F) | 0x80);
    *to++ = static_cast<char>(value);
    return to;
}

// Moves the caller's pointer past the number, which leaves it at the display text.
std::uint64_t readNumber(const char*& from) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*from++);
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return value;
    }
}

std::uint64_t readWord(const char* from, unsigned length) {
    std::uint64_t value = 0;
    std::memcpy(&value, from, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    // A length of 0 is handled apart because shifting a 64-bit value by 64 is undefined. For
    // length 2 the shift is 48, which leaves the mask 0xFFFF.
    return length == 0 ? 0 : value & (~std::uint64_t{0} >> (64 - 8 * length));
}

// Undoes `zigzag`: the low bit carries the sign, so 4 gives 2 and 3 gives 1 ^ ~0 = -2.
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
    const auto lengths = static_cast<std::uint8_t>(*bytes++);
    const unsigned sizeLength = lengths & 0x0Fu;
    const unsigned timeLength = lengths >> 4;
    FtpEntryView view;
    view.size = readWord(bytes, sizeLength);
    bytes += sizeLength;
    // The flag, not the length, tells whether there is a time: time 0 is also stored in no bytes.
    if (r.timed) view.modified = unzigzag(readWord(bytes, timeLength));
    bytes += timeLength;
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

std::pair<std::uint32_t, char*> FtpEntryList::newBlockFor(std::size_t bytes) {
    // The block number has only the upper 16 bits of a position, so 0xFFFF is the last usable
    // index.
    if (blocks_.size() > 0xFFFF) throw std::length_error("FtpEntryList: too many entries");
    const bool own = bytes > kOwnBlockBytes;
    // Left uninitialised: pages a block does not use yet take no memory.
    const std::size_t size = (own ? bytes : kBlockBytes) + kSlackBytes;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    blockBytes_ += size;
    const std::size_t block = blocks_.size() - 1;
    // A block made for one large entry does not become the open one, so the room left in the open
    // block still gets used.
    if (!own) {
        openBlock_ = block;
        openAt_ = blocks_[block].get();
        openUsed_ = bytes;
    }
    return {static_cast<std::uint32_t>(block << 16), blocks_[block].get()};
}

void FtpEntryList::addOther(const FtpEntryView& entry) {
    if (entry.rawName.size() > kMaxRawLength) throw std::length_error("FtpEntryList: name too long");
    const bool sameView =
        entry.name.data() == entry.rawName.data() && entry.name.size() == entry.rawName.size();
    // Equal text held in different storage is also stored just once.
    const bool converted = !sameView && entry.name != entry.rawName;
    const std::uint64_t time = entry.modified ? zigzag(*entry.modified) : 0;
    const unsigned sizeLength = lengthOf(entry.size);
    const unsigned timeLength = lengthOf(time);  // 0 without a time
    // Never less than one byte (the lengths take one), so an offset stays inside its block.
    std::size_t bytes = 1 + sizeLength + timeLength + entry.rawName.size();
    if (converted) bytes += numberBytes(entry.name.size()) + entry.name.size();
    // Compared with the chunks held, not by remainder: after `keepIf` a chunk may already be there
    // for this index.
    if (count_ == records_.size() * kRecordsPerChunk)
        records_.push_back(std::make_unique_for_overwrite<Record[]>(kRecordsPerChunk));
    std::uint32_t position = 0;
    char* to = nullptr;
    // With no open block `openUsed_` equals `kBlockBytes`, so this fails for any entry and the
    // null `openAt_` is not touched.
    if (bytes <= kOwnBlockBytes && bytes <= kBlockBytes - openUsed_) {
        position = static_cast<std::uint32_t>(openBlock_ << 16 | openUsed_);
        to = openAt_ + openUsed_;
        openUsed_ += bytes;
    } else {
        std::tie(position, to) = newBlockFor(bytes);
    }
    to = writeFields(to, entry, time, sizeLength, timeLength);
    if (converted) {
        to = writeNumber(to, entry.name.size());
        if (!entry.name.empty()) std::memcpy(to, entry.name.data(), entry.name.size());
    }
    record(count_) = recordOf(position, entry, converted);
    // Counted last, so an exception from an allocation or a limit above leaves the entries as they
    // were.
    ++count_;
}

std::size_t FtpEntryList::memoryBytes() const {
    return records_.size() * kRecordsPerChunk * sizeof(Record) + blockBytes_;
}

// Compacts the records in place; `kept` never passes `i`, so no unread record is overwritten. The
// bytes of dropped entries stay in their blocks until `clear`.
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
      blockBytes_(std::exchange(other.blockBytes_, 0)),
      openBlock_(std::exchange(other.openBlock_, 0)),
      openAt_(std::exchange(other.openAt_, nullptr)),
      openUsed_(std::exchange(other.openUsed_, kBlockBytes)) {
    other.clear();
}

FtpEntryList& FtpEntryList::operator=(FtpEntryList&& other) noexcept {
    // Without this test, assigning a list to itself would end in `clear` and lose its entries.
    if (this != &other) {
        records_ = std::move(other.records_);
        count_ = std::exchange(other.count_, 0);
        blocks_ = std::move(other.blocks_);
        blockBytes_ = std::exchange(other.blockBytes_, 0);
        openBlock_ = std::exchange(other.openBlock_, 0);
        openAt_ = std::exchange(other.openAt_, nullptr);
        openUsed_ = std::exchange(other.openUsed_, kBlockBytes);
        other.clear();
    }
    return *this;
}

void FtpEntryList::clear() {
    records_.clear();
    blocks_.clear();
    blockBytes_ = 0;
    count_ = 0;
    openBlock_ = 0;
    openAt_ = nullptr;
    // Marks the open block as full, so that the next entry asks for a new one.
    openUsed_ = kBlockBytes;
}

}  // namespace ftp

// The entries of a folder listing, kept compactly: a folder of the recorder holds tens of
// thousands of files, and a listing is held while the tool shows or walks it.
//
// Each entry is a record of 8 bytes (where its bytes are, the name's length, the flags) and its
// bytes in blocks of 64 KiB: the lengths of its size and time (a byte), the size and the time
// without their leading zero bytes (a time only when there is one), the name's wire bytes, and the
// display text only when it differs from them.
// Records and bytes are kept in pieces that never move, so adding an entry never copies the
// others, and the names an entry's view shows stay valid until the list is cleared or destroyed
// (a moved list keeps them).
//
// One thread at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ftp/ftp_entry.h"

namespace ftp {

// One entry of an FtpEntryList: the fields of FtpEntry, the names as views into the list.
struct FtpEntryView {
    std::string_view rawName;  // the name's bytes as the server sent them
    std::string_view name;     // display text, UTF-8
    bool folder = false;
    bool link = false;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified;

    // The same entry with names of its own.
    FtpEntry entry() const;
};

class FtpEntryList {
  public:
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FtpEntryView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FtpEntryView;

        Iterator() = default;
        Iterator(const FtpEntryList* list, std::size_t index) : list_(list), index_(index) {}
        FtpEntryView operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

      private:
        const FtpEntryList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    FtpEntryList() = default;
    // A list moved from is left empty and can be filled again, as a vector is.
    FtpEntryList(FtpEntryList&& other) noexcept;
    FtpEntryList& operator=(FtpEntryList&& other) noexcept;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The entry at `index` (< size()).
    FtpEntryView operator[](std::size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

    // Adds an entry at the end, copying its names. Throws std::length_error past 65,536 blocks of
    // bytes (some 4 GiB) or for a wire name of 256 MiB or more.
    void add(const FtpEntryView& entry) {
        // Nearly every entry has a name that is its own display text (the parser hands it as the
        // same view twice), fits the open block and finds a record free in the last chunk: such
        // an entry is written here, with the caller's values at hand; any other by addOther.
        const std::uint64_t time = entry.modified ? zigzag(*entry.modified) : 0;
        const unsigned sizeLength = lengthOf(entry.size);
        const unsigned timeLength = lengthOf(time);
        const std::size_t bytes = 1 + sizeLength + timeLength + entry.rawName.size();
        if (entry.name.data() != entry.rawName.data() || entry.name.size() != entry.rawName.size() ||
            bytes > kOwnBlockBytes || bytes > kBlockBytes - openUsed_ || count_ % kRecordsPerChunk == 0) {
            addOther(entry);
            return;
        }
        const auto position = static_cast<std::uint32_t>(openBlock_ << 16 | openUsed_);
        writeFields(openAt_ + openUsed_, entry, time, sizeLength, timeLength);
        openUsed_ += bytes;
        record(count_) = recordOf(position, entry, false);
        ++count_;
    }
    void add(const FtpEntry& entry) {
        add(FtpEntryView{entry.rawName, entry.name, entry.folder, entry.link, entry.size, entry.modified});
    }
    // The bytes the list has taken for its entries: its records and its blocks, used or not yet.
    std::size_t memoryBytes() const;
    // Keeps only the entries `keep` is true for, in their order.
    void keepIf(const std::function<bool(const FtpEntryView&)>& keep);
    void clear();

  private:
    // The entry's bytes, from `at` on: a byte with the length of the size (low four bits) and of
    // the time (high four bits); the size and, when `timed`, the time (zigzag), each in as many
    // bytes as its length, lowest first; the wire name (`rawLength` bytes); when `converted`, the
    // display text's length as a variable-length number and the text.
    struct Record {
        std::uint32_t at;  // block << 16 | offset in the block
        std::uint32_t rawLength : 28;
        std::uint32_t folder : 1;
        std::uint32_t link : 1;
        std::uint32_t timed : 1;
        std::uint32_t converted : 1;
    };
    static_assert(sizeof(Record) == 8);

    static constexpr std::uint32_t kMaxRawLength = (1u << 28) - 1;
    static constexpr std::size_t kRecordsPerChunk = 8192;
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    // Entries of more bytes than this get a block of their own, so that a normal block ends at
    // most this much short of full.
    static constexpr std::size_t kOwnBlockBytes = 16 * 1024;

    // Every block has this many bytes more than its entries use, so that a field can be read and
    // written as a word of 8 bytes wherever it starts.
    static constexpr std::size_t kSlackBytes = 8;

    // The bytes a number takes without its leading zero bytes (0 for 0).
    static unsigned lengthOf(std::uint64_t value) {
        return static_cast<unsigned>(std::bit_width(value) + 7) / 8;
    }
    // A signed time as an unsigned number that stays short near zero either side.
    static std::uint64_t zigzag(std::int64_t value) {
        return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
    }
    // The size and the time are written as 8 bytes, lowest first, of which the entry keeps only
    // its length; the bytes past it are written over by what follows. Reading takes 8 bytes and
    // keeps the length's. Either way 8 bytes from the field's start are within the block
    // (kSlackBytes).
    static void writeWord(char* to, std::uint64_t value) {
        if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
        std::memcpy(to, &value, sizeof value);
    }
    // Copies `count` bytes; names are mostly short, and a short copy here is quicker than a call.
    static void copyBytes(char* to, const char* from, std::size_t count) {
        if (count >= 8 && count <= 16) {
            // Two words that overlap in the middle.
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + count - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + count - 8, &tail, 8);
        } else if (count != 0) {
            std::memcpy(to, from, count);
        }
    }
    // Writes an entry's bytes up to its wire name from `to` on (`time` the zigzag of its time, 0
    // for none) and returns where they end.
    static char* writeFields(char* to, const FtpEntryView& entry, std::uint64_t time, unsigned sizeLength,
                             unsigned timeLength) {
        *to++ = static_cast<char>(sizeLength | timeLength << 4);
        writeWord(to, entry.size);
        to += sizeLength;
        writeWord(to, time);
        to += timeLength;
        copyBytes(to, entry.rawName.data(), entry.rawName.size());
        return to + entry.rawName.size();
    }
    static Record recordOf(std::uint32_t position, const FtpEntryView& entry, bool converted) {
        Record r;
        r.at = position;
        r.rawLength = static_cast<std::uint32_t>(entry.rawName.size()) & kMaxRawLength;
        r.folder = entry.folder;
        r.link = entry.link;
        r.timed = entry.modified.has_value();
        r.converted = converted;
        return r;
    }
    // `add` for an entry that does not go the common way.
    void addOther(const FtpEntryView& entry);
    // Room for `bytes` bytes in a new block: the position (block << 16) and where to write.
    std::pair<std::uint32_t, char*> newBlockFor(std::size_t bytes);
    Record& record(std::size_t index) { return records_[index / kRecordsPerChunk][index % kRecordsPerChunk]; }
    const Record& record(std::size_t index) const {
        return records_[index / kRecordsPerChunk][index % kRecordsPerChunk];
    }

    std::vector<std::unique_ptr<Record[]>> records_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockBytes_ = 0;  // the bytes of all blocks
    // The block entries are being added to and the bytes used in it; a full one when there is
    // none yet.
    std::size_t openBlock_ = 0;
    char* openAt_ = nullptr;
    std::size_t openUsed_ = kBlockBytes;
};

}  // namespace ftp

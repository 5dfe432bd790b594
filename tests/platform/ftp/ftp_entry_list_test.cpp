#include "platform/ftp/ftp_entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ftp::FtpEntry;
using ftp::FtpEntryList;

void expectSame(const ftp::FtpEntryView& got, const FtpEntry& want) {
    EXPECT_EQ(got.rawName, want.rawName);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.folder, want.folder);
    EXPECT_EQ(got.link, want.link);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.modified, want.modified);
}

// Entries of every kind of name and field the store packs; each reads back as it went in.
std::vector<FtpEntry> oddEntries() {
    return {
        {"a.dat", "a.dat", false, false, 1234, 1718452800},
        {"evt", "evt", true, false, 0, std::nullopt},
        {"loop", "loop", false, true, 6, -62135596800},  // a link, a time before 1970
        // GBK bytes beside their display text.
        {"\xca\xfd\xbe\xdd.dat", "数据.dat", false, false, 4, 0},
        // Bytes a display text would not hold: NUL, CR, 0xFF; the text differs in length.
        {std::string("a\0b\r\xff", 5), "a?b?\xef\xbf\xbd", false, false, 1, 60},
        // Sizes and times at the ends of their range and where their stored form grows a byte.
        {"huge", "huge", false, false, UINT64_MAX, INT64_MIN},
        {"late", "late", false, false, 5000000000ull, INT64_MAX},
        {"127", "127", false, false, 127, -64},
        {"128", "128", false, false, 128, 63},
        {"16383", "16383", false, false, 16383, 64},
        {"16384", "16384", false, false, 16384, -65},
        {"zero", "zero", false, false, 0, -1},
        // Where a size or a time takes one byte more.
        {"255", "255", false, false, 255, 127},
        {"256", "256", false, false, 256, 128},
        {"65536", "65536", false, false, 65536, -32769},
        {"2^32", "2^32", false, false, 1ull << 32, INT64_C(1) << 31},
        {"2^56", "2^56", false, false, 1ull << 56, -(INT64_C(1) << 55) - 1},
        {"", "", false, false, 0, std::nullopt},  // an empty name
        {"", "shown", false, false, 0, std::nullopt},
        // Names about the size of a block, and past it (a block of their own).
        {std::string(16 * 1024, 'n'), std::string(16 * 1024, 'n'), false, false, 7, 1},
        {std::string(16 * 1024 + 1, 'o'), std::string(16 * 1024 + 1, 'o'), false, false, 8, 2},
        {std::string(64 * 1024 - 1, 'p'), std::string(64 * 1024 - 1, 'p'), false, false, 9, 3},
        {std::string(200 * 1024, 'q'), std::string(100, 'r'), true, false, 0, 4},
        {"after", "after", false, false, 10, 5},
    };
}

TEST(FtpEntryList, EntriesReadBackAsTheyWereAdded) {
    const std::vector<FtpEntry> entries = oddEntries();
    FtpEntryList list;
    for (const FtpEntry& e : entries) list.add(e);
    ASSERT_EQ(list.size(), entries.size());
    std::size_t i = 0;
    for (const ftp::FtpEntryView e : list) {
        SCOPED_TRACE(i);
        expectSame(e, entries[i]);
        const FtpEntry copy = e.entry();
        expectSame(list[i], copy);
        ++i;
    }
    EXPECT_EQ(i, entries.size());
}

// Enough entries to fill many record chunks and name blocks; the views of the first entries stay
// valid while more are added.
TEST(FtpEntryList, ManyEntriesKeepTheirFieldsAndTheirNamesStayPut) {
    constexpr std::size_t kCount = 30000;
    const auto nameOf = [](std::size_t i) { return std::to_string(i) + std::string(i % 40, 'x') + ".dat"; };
    FtpEntryList list;
    list.add(FtpEntry{"first", "first", false, false, 1, 1});
    const std::string_view first = list[0].rawName;
    for (std::size_t i = 1; i < kCount; ++i) {
        const std::string name = nameOf(i);
        list.add(FtpEntry{name, name, i % 7 == 0, i % 11 == 0, i * 1000, static_cast<std::int64_t>(i) * 60});
    }
    ASSERT_EQ(list.size(), kCount);
    EXPECT_EQ(first, "first");
    EXPECT_EQ(first.data(), list[0].rawName.data());
    for (std::size_t i = 1; i < kCount; ++i) {
        const std::string name = nameOf(i);
        const ftp::FtpEntryView e = list[i];
        ASSERT_EQ(e.rawName, name) << i;
        ASSERT_EQ(e.name, name) << i;
        ASSERT_EQ(e.folder, i % 7 == 0) << i;
        ASSERT_EQ(e.link, i % 11 == 0) << i;
        ASSERT_EQ(e.size, i * 1000) << i;
        ASSERT_EQ(e.modified, static_cast<std::int64_t>(i) * 60) << i;
    }
}

TEST(FtpEntryList, KeepIfKeepsTheChosenEntriesInOrderAndClearEmpties) {
    const std::vector<FtpEntry> entries = oddEntries();
    FtpEntryList list;
    for (const FtpEntry& e : entries) list.add(e);
    list.keepIf([](const ftp::FtpEntryView& e) { return !e.folder && e.size % 2 == 0; });
    std::vector<FtpEntry> kept;
    for (const FtpEntry& e : entries)
        if (!e.folder && e.size % 2 == 0) kept.push_back(e);
    ASSERT_EQ(list.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(list[i], kept[i]);
    }

    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.add(entries[0]);
    ASSERT_EQ(list.size(), 1u);
    expectSame(list[0], entries[0]);
}

// A list handed on by a move keeps its entries where they went; the list it left is empty and
// takes new entries, by construction and by assignment alike.
TEST(FtpEntryList, AListMovedFromIsEmptyAndCanBeFilledAgain) {
    const std::vector<FtpEntry> entries = oddEntries();
    const auto expectRefillable = [&](FtpEntryList& left) {
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(left.begin(), left.end());
        left.add(entries[0]);
        ASSERT_EQ(left.size(), 1u);
        expectSame(left[0], entries[0]);
    };
    FtpEntryList from;
    for (const FtpEntry& e : entries) from.add(e);

    FtpEntryList constructed(std::move(from));
    expectRefillable(from);
    FtpEntryList assigned;
    assigned.add(entries[1]);
    assigned = std::move(constructed);
    expectRefillable(constructed);

    ASSERT_EQ(assigned.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(assigned[i], entries[i]);
    }
}

// The memory a list reports is its records and blocks: about its entries' bytes, nothing once
// cleared or moved from.
TEST(FtpEntryList, MemoryBytesFollowTheEntries) {
    FtpEntryList list;
    EXPECT_EQ(list.memoryBytes(), 0u);
    constexpr std::size_t kCount = 30000;
    const std::string name(20, 'n');
    for (std::size_t i = 0; i < kCount; ++i)
        list.add(FtpEntry{name, name, false, false, 7000000, 1700000000});
    // Each entry: a record of 8 bytes, a byte of lengths, 3 of size, 4 of time and the name.
    const std::size_t used = kCount * (8 + 1 + 3 + 4 + name.size());
    EXPECT_GE(list.memoryBytes(), used);
    EXPECT_LE(list.memoryBytes(), used + 8192 * 8 + 2 * 64 * 1024);

    FtpEntryList moved(std::move(list));
    EXPECT_EQ(list.memoryBytes(), 0u);
    EXPECT_GE(moved.memoryBytes(), used);
    moved.clear();
    EXPECT_EQ(moved.memoryBytes(), 0u);
}

}  // namespace

#include "platform/ftp/listing_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ftp::parseListing;
using ftp::parseListingLine;

// 2024-06-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1718452800;

std::int64_t utc(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return static_cast<std::int64_t>(timegm(&t));
}

struct LineCase {
    const char* line;
    const char* name;
    bool folder;
    bool link;
    std::uint64_t size;
    std::int64_t modified;
};

TEST(ListingParser, ReadsUnixAndDosLines) {
    const LineCase cases[] = {
        // pyftpdlib's layout: recent files with a time, old ones with a year.
        {"-rw-r--r--   1 root     root         1234 Mar 07 09:05 a.dat", "a.dat", false, false, 1234,
         utc(2024, 3, 7, 9, 5)},
        {"-rw-r--r--   1 root     root      7045120 Sep 02  2021 music.mp3", "music.mp3", false, false,
         7045120, utc(2021, 9, 2, 0, 0)},
        {"drwxr-xr-x   2 root     root         4096 Jun 14 23:59 evt", "evt", true, false, 0,
         utc(2024, 6, 14, 23, 59)},
        // A date after today (by more than a day) lies in last year.
        {"-rw-r--r--   1 root     root           10 Dec 24 18:30 xmas.txt", "xmas.txt", false, false, 10,
         utc(2023, 12, 24, 18, 30)},
        // Names with spaces, leading ones included; no group column.
        {"-rw-r--r-- 1 ftp 99 Jan  3 10:00 my file  name.txt", "my file  name.txt", false, false, 99,
         utc(2024, 1, 3, 10, 0)},
        {"-rw-r--r--   1 root     root            5 Jan 03 10:00  lead", " lead", false, false, 5,
         utc(2024, 1, 3, 10, 0)},
        // Symbolic links: the name before the arrow, never a folder.
        {"lrwxrwxrwx   1 root     root            6 Jun 01 08:00 loop -> ../evt", "loop", false, true, 6,
         utc(2024, 6, 1, 8, 0)},
        // A name that looks like a path is kept as the server sent it (the caller refuses it).
        {"-rw-r--r--   1 root     root            3 Jun 01 08:00 ../evil", "../evil", false, false, 3,
         utc(2024, 6, 1, 8, 0)},
        // Files of 4 GB and more.
        {"-rw-r--r--   1 root     root   5000000000 Jun 01 08:00 huge.bin", "huge.bin", false, false,
         5000000000ull, utc(2024, 6, 1, 8, 0)},
        // DOS/IIS lines.
        {"03-07-21  09:05AM       <DIR>          evt", "evt", true, false, 0, utc(2021, 3, 7, 9, 5)},
        {"03-07-21  12:15PM                 1234 a b.dat", "a b.dat", false, false, 1234,
         utc(2021, 3, 7, 12, 15)},
        {"11-30-1999  12:01AM                 7 old.txt", "old.txt", false, false, 7,
         utc(1999, 11, 30, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = parseListingLine(c.line, kNow);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->rawName, c.name);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->folder, c.folder);
        EXPECT_EQ(entry->link, c.link);
        EXPECT_EQ(entry->size, c.size);
        ASSERT_TRUE(entry->modified.has_value());
        EXPECT_EQ(*entry->modified, c.modified);
    }
}

// Lines are read in blocks of characters: fields read the same wherever they fall, across every
// block boundary and past the first 64 characters.
TEST(ListingParser, FieldsReadTheSameWhereverTheyFallInTheLine) {
    for (std::size_t pad = 0; pad <= 80; ++pad) {
        SCOPED_TRACE(pad);
        const std::string blanks(pad, pad % 2 == 0 ? ' ' : '\t');
        for (const std::string& line :
             {"-rw-r--r-- 1 a" + blanks + " b 1234 Mar 07 09:05 x  y.dat",
              "-rw-r--r-- 1 " + std::string(pad + 1, 'o') + " b 1234 Mar 07 09:05 x  y.dat",
              "-rw-r--r-- 1 a b" + blanks + " 1234 Mar" + blanks + " 07 09:05 x  y.dat",
              "03-07-24" + blanks + " 09:05AM" + blanks + " 1234 x  y.dat"}) {
            SCOPED_TRACE(line);
            const auto entry = parseListingLine(line, kNow);
            ASSERT_TRUE(entry.has_value());
            EXPECT_EQ(entry->rawName, "x  y.dat");
            EXPECT_EQ(entry->size, 1234u);
            EXPECT_EQ(entry->modified, utc(2024, 3, 7, 9, 5));
        }
    }
}

TEST(ListingParser, SkipsLinesInNeitherLayout) {
    for (const char* line :
         {"", "total 24", "garbage", "-rw-r--r-- 1 root root 12 Mar 07 09:05",
          "-rw-r--r-- 1 root root xx Mar 07 09:05 name", "13-45-21  09:05AM  <DIR>  x",
          "03-07-21  13:05PM  12  x", "03-07-21  09:05AM  <DIR>", "?rw-r--r-- 1 a b 1 Mar 07 09:05 n"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(parseListingLine(line, kNow).has_value());
    }
}

TEST(ListingParser, DatesWithoutAYearTakeTheMostRecentOneThatExists) {
    struct Case {
        const char* when;  // month, day and time of the line
        std::int64_t now;
        std::int64_t modified;
    };
    const Case cases[] = {
        // 29 February in a year that is not a leap year: the last leap year's.
        {"Feb 29 10:00", utc(2025, 6, 15, 12, 0), utc(2024, 2, 29, 10, 0)},
        {"Feb 29 10:00", utc(2023, 1, 2, 0, 0), utc(2020, 2, 29, 10, 0)},
        // In a leap year, but still ahead: four years back.
        {"Feb 29 10:00", utc(2024, 1, 10, 0, 0), utc(2020, 2, 29, 10, 0)},
        {"Feb 29 10:00", utc(2024, 3, 1, 0, 0), utc(2024, 2, 29, 10, 0)},
        // 2100 is no leap year: eight years back.
        {"Feb 29 10:00", utc(2101, 1, 5, 0, 0), utc(2096, 2, 29, 10, 0)},
        // A day ahead is still this year.
        {"Jun 16 11:00", kNow, utc(2024, 6, 16, 11, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const auto entry = parseListingLine(std::string("-rw-r--r-- 1 a b 4 ") + c.when + " n", c.now);
        ASSERT_TRUE(entry.has_value());
        ASSERT_TRUE(entry->modified.has_value());
        EXPECT_EQ(*entry->modified, c.modified);
    }
}

TEST(ListingParser, ImpossibleDatesLeaveTheTimeUnknown) {
    for (const char* line : {// Years beyond the calendar's range.
                             "-rw-r--r-- 1 a b 4 Jan  1 67556 n", "-rw-r--r-- 1 a b 4 Jan  1 32768 n",
                             "-rw-r--r-- 1 a b 4 Jan  1 2147483647 n",
                             // Days that no year has, and clock times past the day.
                             "-rw-r--r-- 1 a b 4 Feb 30 10:00 n", "-rw-r--r-- 1 a b 4 Apr 31  2024 n",
                             "-rw-r--r-- 1 a b 4 Mar  7 24:00 n",
                             // Days no month has, also where a day counted in one byte would wrap
                             // round to one that exists (263 = 256 + 7).
                             "-rw-r--r-- 1 a b 4 Mar 263  2024 n", "-rw-r--r-- 1 a b 4 Mar 263 10:00 n"}) {
        SCOPED_TRACE(line);
        const auto entry = parseListingLine(line, kNow);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->rawName, "n");
        EXPECT_FALSE(entry->modified.has_value());
    }
}

TEST(ListingParser, KeepsGbkNameBytesBesideTheirText) {
    // "数据.dat" in GBK.
    const std::string raw = "\xca\xfd\xbe\xdd.dat";
    const auto entry = parseListingLine("-rw-r--r-- 1 a b 4 Mar 07 09:05 " + raw, kNow);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->rawName, raw);
    EXPECT_EQ(entry->name, "数据.dat");

    const auto utf8 = parseListingLine("-rw-r--r-- 1 a b 4 Mar 07 09:05 数据.dat", kNow);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(utf8->name, "数据.dat");
}

TEST(ListingParser, ListingKeepsOrderAndDropsDotEntries) {
    const std::string text =
        "total 3\r\n"
        "drwxr-xr-x   2 root root 4096 Jun 01 08:00 .\r\n"
        "drwxr-xr-x   2 root root 4096 Jun 01 08:00 ..\r\n"
        "-rw-r--r--   1 root root    1 Jun 01 08:00 b\r\n"
        "drwxr-xr-x   2 root root 4096 Jun 01 08:00 a\r\n"
        "-rw-r--r--   1 root root    2 Jun 01 08:00 c";  // no line end on the last line
    const auto entries = parseListing(text, kNow);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_EQ(entries[1].name, "a");
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[2].name, "c");
    EXPECT_EQ(entries[2].size, 2u);
}

// A listing read as it arrives, in pieces cut anywhere (inside a line, between CR and LF, at a
// line end), gives the entries of the whole text.
TEST(ListingParser, PiecesCutAnywhereGiveTheEntriesOfTheWholeText) {
    const std::string text =
        "-rw-r--r--   1 root root    1 Jun 01 08:00 first name\r\n"
        "drwxr-xr-x   2 root root 4096 Jun 01 08:00 a\r\n"
        "\r\n"
        "03-07-21  09:05AM       <DIR>          dos\r\n"
        "-rw-r--r--   1 root root    2 Jan 02  2020 c";  // no line end on the last line
    const auto whole = parseListing(text, kNow);
    ASSERT_EQ(whole.size(), 4u);
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        ftp::FtpEntryList entries;
        ftp::ListingReader reader(entries, kNow);
        for (std::size_t at = 0; at < text.size(); at += piece)
            reader.add(std::string_view(text).substr(at, piece));
        reader.finish();
        ASSERT_EQ(entries.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(entries[i].rawName, whole[i].rawName);
            EXPECT_EQ(entries[i].folder, whole[i].folder);
            EXPECT_EQ(entries[i].size, whole[i].size);
            EXPECT_EQ(entries[i].modified, whole[i].modified);
        }
    }
}

// Sizes, days and years of every length read as their digits, and a token with anything else in
// it is no number, wherever that is.
TEST(ListingParser, NumbersOfEveryLengthReadAsTheirDigits) {
    const std::string digits = "18446744073709551615";  // the largest size there is
    for (std::size_t length = 1; length <= digits.size(); ++length) {
        const std::string size = digits.substr(0, length);
        SCOPED_TRACE(size);
        const auto entry = parseListingLine("-rw-r--r-- 1 a b " + size + " Mar  7  2024 n", kNow);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->size, std::stoull(size));
        for (std::size_t at = 0; at < length; ++at) {
            std::string bad = size;
            bad[at] = at % 2 == 0 ? ':' : '/';  // the characters either side of the digits
            EXPECT_FALSE(parseListingLine("-rw-r--r-- 1 a b " + bad + " Mar  7  2024 n", kNow).has_value())
                << bad;
        }
    }
    EXPECT_FALSE(parseListingLine("-rw-r--r-- 1 a b 18446744073709551616 Mar  7  2024 n", kNow).has_value());
    struct Case {
        const char* when;
        std::optional<std::int64_t> modified;
    };
    const Case cases[] = {
        {"Mar 7 2024", utc(2024, 3, 7, 0, 0)},
        {"Mar 07 2024", utc(2024, 3, 7, 0, 0)},
        {"Mar 007 2024", utc(2024, 3, 7, 0, 0)},
        {"Mar 7 02024", utc(2024, 3, 7, 0, 0)},
        {"Mar 7 20:24", utc(2024, 3, 7, 20, 24)},
        {"Mar 7 2:4", utc(2024, 3, 7, 2, 4)},
        {"Mar 7 20a4", std::nullopt},
        {"Mar 7 2024x", std::nullopt},
        {"Mar 7 1970", utc(1970, 3, 7, 0, 0)},
        {"Mar 7 9", utc(9, 3, 7, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const auto entry = parseListingLine(std::string("-rw-r--r-- 1 a b 4 ") + c.when + " n", kNow);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->modified, c.modified);
    }
    // A day that is no number: the line is in no layout.
    EXPECT_FALSE(parseListingLine("-rw-r--r-- 1 a b 4 Mar 7x 2024 n", kNow).has_value());
}

// Lines of a listing whose blanks fall where the line before had its own read as they read alone:
// a month that is no month any more, a token that now runs past the first 64 characters, a line
// that ends where the one before went on.
TEST(ListingParser, LinesWithTheLastLinesColumnsReadAsTheyReadAlone) {
    const std::string pad(40, 'x');
    const std::vector<std::vector<std::string>> runs = {
        {"-rw-r--r-- 1 a b 4 Mar 07 09:05 n", "-rw-r--r-- 1 a b 4 Maz 07 09:05 n",
         "-rw-r--r-- 1 a b 4 Mar 0x 09:05 n", "-rw-r--r-- 1 a Mar 4 Mar 07 09:05 n",
         "drw-r--r-- 1 a b 4 Jun 30 09:05 n", "-rw-r--r--\t1\ta\tb\t4\tMar\t07\t09:05\tn"},
        {"-rw-r--r-- 1 " + pad + " 4 Mar 07 09:05 long name", "-rw-r--r-- 1 " + pad + " 4 Mar 07 09:05 l",
         "-rw-r--r-- 1 " + pad + " 4 Mar 07 09:0", "-rw-r--r-- 1 " + pad + " 4 Mar 07 09:05" + pad},
        {"-rw-r--r-- 1 a b 1234 Mar 07 09:05 " + pad, "-rw-r--r-- 1 a b 1234 Mar 07 09:05 " + pad + pad,
         "-rw-r--r-- 1 a b 1234 Mar 07 09:05 " + pad.substr(0, 20)},
        // Aligned columns that change under the same blanks: a new size, date or time, a size
        // that runs into the month, no month, a line cut inside its time, a folder.
        {"-rw-r--r-- 1 0 0 7000000 Jan 12  2020 a", "-rw-r--r-- 1 0 0 7000001 Jan 12  2020 b",
         "-rw-r--r-- 1 0 0 7000002 Feb 28  2021 c", "-rw-r--r-- 1 0 0 7000003 Feb 28 09:05 d",
         "-rw-r--r-- 1 0 0 7000004 Jan112  2020 e", "-rw-r--r-- 1 0 0 7000005 Xyz 12  2020 f",
         "-rw-r--r-- 1 0 0 70000x6 Jan 12  2020 g", "drw-r--r-- 1 0 0 7000007 Jan 12  2020 h",
         "-rw-r--r-- 1 0 0 7000008 Jan 12  2"},
        {"-rw-r--r-- 1 5 Jan 9999999999 Feb  3 2020 a", "-rw-r--r-- 1 5 Jan 0000000123 Feb  3 2020 b"},
        {"lrwxrwxrwx 1 0 0 571 Jan 12 22:48 a -> b", "lrwxrwxrwx 1 0 0 5712Jan 12 22:48 c",
         "lrwxrwxrwx 1 0 0 572 Jan 12 22:48 d -> e"},
    };
    for (const auto& run : runs) {
        std::string text;
        std::vector<ftp::FtpEntry> alone;
        for (const std::string& line : run) {
            text += line + "\n";
            if (auto e = parseListingLine(line, kNow)) alone.push_back(std::move(*e));
        }
        SCOPED_TRACE(text);
        const auto entries = parseListing(text, kNow);
        ASSERT_EQ(entries.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(entries[i].rawName, alone[i].rawName) << i;
            EXPECT_EQ(entries[i].folder, alone[i].folder) << i;
            EXPECT_EQ(entries[i].size, alone[i].size) << i;
            EXPECT_EQ(entries[i].modified, alone[i].modified) << i;
        }
    }
}

}  // namespace

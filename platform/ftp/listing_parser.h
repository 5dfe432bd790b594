// Reading the text of a LIST reply into entries. Two layouts are understood:
// - Unix `ls -l` lines: "-rw-r--r-- 1 owner group 1234 Mar  7 09:05 name", with "HH:MM" for
//   recent files (the year is inferred from `now`) or a year for old ones, names with spaces,
//   symbolic links "name -> target", and an optional group column;
// - DOS/IIS lines: "03-07-21  09:05AM  <DIR>  name" or "... 1234 name".
// A "total N" line, blank lines and lines in neither layout are skipped. Times are read as UTC;
// a line whose date does not exist (29 February of a year that has none, a year beyond 32767)
// is an entry without a time.
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ftp/ftp_entry.h"
#include "platform/ftp/ftp_entry_list.h"

namespace ftp {

// One line (without its line end). `now` (seconds since 1970, UTC) places a Unix time without
// a year at the most recent such date that is not more than a day after `now`: within the last
// twelve months, or for 29 February in the last leap year.
std::optional<FtpEntry> parseListingLine(std::string_view line, std::int64_t now);

// Every entry of a listing's text (lines ended by CR LF or LF), in listing order, "." and ".."
// left out.
FtpEntryList parseListing(std::string_view listing, std::int64_t now);

// A token of a line: the offsets of its first character and of the character just past it.
struct ListingToken {
    std::size_t start;
    std::size_t end;
};

// What a listing's reader keeps from one line to the next: the time the listing is read at
// (seconds since 1970 and their year, UTC), and what the last lines had that the next ones often
// share (their date, their columns).
struct ListingMemory {
    explicit ListingMemory(std::int64_t readAt);

    std::int64_t now;
    int year;
    // The last date worked out, and its days since 1970.
    int lastYear = 0;
    int lastMonth = -1;  // -1: none yet
    int lastDay = 0;
    std::int64_t lastDays = 0;
    // The first eight tokens of the last Unix line, where they were decided by its blank bits
    // alone: every line with the same bits, window and length past it has the same ones.
    struct Layout {
        bool known = false;
        std::uint64_t blanks = 0;
        std::size_t window = 0;
        bool longer = false;
        std::size_t count = 0;
        std::array<ListingToken, 8> tokens{};
    } layout;
    // A Unix line read before whose fields lie among its first 64 bytes: those bytes up to the
    // blank after its time, where its size and its time are, and what its date gave. See
    // readRepeated in listing_parser.cpp.
    struct Repeat {
        bool known = false;
        std::array<char, 64> bytes{};
        std::size_t sizeStart = 0;
        std::size_t sizeEnd = 0;
        std::size_t monthStart = 0;  // its three letters
        std::size_t dayStart = 0;
        std::size_t dayEnd = 0;
        std::size_t whenStart = 0;
        std::size_t whenEnd = 0;
        std::uint64_t fixed = 0;  // bit i: byte i is before the size, or between the size and the time
        std::uint64_t date = 0;   // bit i: byte i is the month's, the day's or a blank between them
        std::uint64_t when = 0;   // bit i: byte i is the time's or the blank after it
        int month = 0;
        int day = 0;
        std::optional<std::int64_t> modified;
    } repeat;
};

// Reads a listing's text as it arrives, in pieces of any size, into entries as parseListing
// does: each line is read as soon as it is complete, so the whole text is never held (only a
// line cut by the end of a piece waits for the next). One listing per object; one thread.
class ListingReader {
  public:
    ListingReader(FtpEntryList& entries, std::int64_t now);

    void add(std::string_view piece);
    // Reads the last line when the text did not end with a line end.
    void finish();

  private:
    void addLine(std::string_view line);

    FtpEntryList& entries_;
    ListingMemory memory_;
    std::string partial_;  // the start of a line the next piece completes
};

}  // namespace ftp

#include "platform/ftp/listing_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/ftp/remote_name.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ftp {
namespace {

struct Token {
    std::string_view text;
    std::size_t end;  // offset in the line just past the token
};

// The characters of `chars` as a table indexed by byte: a line is checked character by
// character, and a listing has many lines.
using CharTable = std::array<bool, 256>;
constexpr CharTable charTable(std::string_view chars) {
    CharTable table{};
    for (char c : chars) table[static_cast<std::uint8_t>(c)] = true;
    return table;
}

constexpr CharTable kBlank = charTable(" \t");

bool blank(char c) {
    return kBlank[static_cast<std::uint8_t>(c)];
}

// Reads a line's first blank-separated tokens into `out` (at most N of them) and returns how
// many there are; no allocation. Where the processor compares 16 characters at once, the blanks
// among the line's first 64 characters are found that way, one bit each, and the tokens there are
// read from those bits; the rest of the line is read character by character.
template <std::size_t N>
std::size_t readTokens(std::string_view line, std::array<Token, N>& out) {
    std::size_t count = 0;
    std::size_t at = 0;  // where the reading character by character goes on
#if defined(__SSE2__)
    const std::size_t window = std::min<std::size_t>(line.size(), 64) / 16 * 16;
    if (window > 0) {
        // Bit i: character i is a blank. Past the window every bit counts as one.
        std::uint64_t blanks = window < 64 ? ~std::uint64_t{0} << window : 0;
        for (std::size_t i = 0; i < window; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
            const __m128i isBlank = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                                 _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')));
            blanks |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isBlank))} << i;
        }
        // A token starts at a character that is no blank, at the line's start or after a blank,
        // and ends at the blank after it; starts and ends alternate.
        const std::uint64_t before = blanks << 1 | 1;
        std::uint64_t starts = ~blanks & before;
        std::uint64_t ends = blanks & ~before;
        at = window;
        while (count < N && starts != 0) {
            const auto start = static_cast<std::size_t>(std::countr_zero(starts));
            const auto end = static_cast<std::size_t>(std::countr_zero(ends));  // 64 when none
            if (end >= window && window < line.size()) {
                at = start;  // the token may run on past the window
                break;
            }
            out[count++] = {std::string_view(line.data() + start, end - start), end};
            starts &= starts - 1;
            ends &= ends - 1;
        }
    }
#endif
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin + at;
    while (count < N) {
        while (p != end && blank(*p)) ++p;
        if (p == end) break;
        const char* const start = p;
        while (p != end && !blank(*p)) ++p;
        out[count++] = {std::string_view(start, static_cast<std::size_t>(p - start)),
                        static_cast<std::size_t>(p - begin)};
    }
    return count;
}

// The value of a run of decimal digits; nullopt when `s` is empty, holds anything else or does
// not fit in T. One pass, no locale.
template <typename T>
std::optional<T> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    T value = 0;
    // Up to digits10 digits always fit: only longer runs are checked for overflow.
    if (s.size() <= std::numeric_limits<T>::digits10) {
        for (const char c : s) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
            if (digit > 9) return std::nullopt;
            value = static_cast<T>(value * 10 + static_cast<T>(digit));
        }
        return value;
    }
    for (const char c : s) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
        if (digit > 9 || __builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
    }
    return value;
}

// The three letters of a month's name in lower case as one number.
constexpr std::uint32_t monthKey(char a, char b, char c) {
    constexpr auto lower = [](char x) {
        return static_cast<std::uint8_t>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x);
    };
    return std::uint32_t{lower(a)} << 16 | std::uint32_t{lower(b)} << 8 | lower(c);
}

// The month of a three-letter English name in any case (1..12), 0 for anything else.
int monthNumber(std::string_view s) {
    static constexpr std::array<std::uint32_t, 12> kMonths = {
        monthKey('j', 'a', 'n'), monthKey('f', 'e', 'b'), monthKey('m', 'a', 'r'), monthKey('a', 'p', 'r'),
        monthKey('m', 'a', 'y'), monthKey('j', 'u', 'n'), monthKey('j', 'u', 'l'), monthKey('a', 'u', 'g'),
        monthKey('s', 'e', 'p'), monthKey('o', 'c', 't'), monthKey('n', 'o', 'v'), monthKey('d', 'e', 'c')};
    if (s.size() != 3) return 0;
    const std::uint32_t wanted = monthKey(s[0], s[1], s[2]);
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (kMonths[m] == wanted) return static_cast<int>(m) + 1;
    return 0;
}

// Seconds since 1970 of a UTC date and time, or nullopt when the date does not exist. A year
// outside the calendar's range (a line may carry any digits there) is no date either.
std::optional<std::int64_t> utcSeconds(int year, int month, int day, int hour, int minute) {
    using namespace std::chrono;
    if (year < static_cast<int>(year::min()) || year > static_cast<int>(year::max())) return std::nullopt;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    return static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60;
}

int utcYear(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_days days{std::chrono::days(seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400)};
    return static_cast<int>(year_month_day(days).year());
}

// The time a listing is read at: seconds since 1970 and their year (UTC), the year worked out
// once for all of the listing's lines.
struct ReadTime {
    std::int64_t now;
    int year;
};

// A date given without a year: the most recent one that is not more than a day after `now`.
// 29 February goes back to the last leap year; any other date to this year or the last.
std::optional<std::int64_t> recentDate(int month, int day, int hour, int minute, const ReadTime& time) {
    const std::int64_t now = time.now;
    const int thisYear = time.year;
    // Leap years are at most eight years apart (2096, 2104), so nine years always hold one.
    for (int year = thisYear; year > thisYear - 9; --year) {
        const auto when = utcSeconds(year, month, day, hour, minute);
        if (when && *when <= now + 86400) return when;
        if (!when && (month != 2 || day != 29)) return std::nullopt;
    }
    return std::nullopt;
}

// "HH:MM" into hour and minute.
bool clockTime(std::string_view s, int& hour, int& minute) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (s.size() == 5 && s[2] == ':' && digit(s[0]) && digit(s[1]) && digit(s[3]) && digit(s[4])) {
        // "HH:MM", as nearly every listing writes it.
        hour = (s[0] - '0') * 10 + (s[1] - '0');
        minute = (s[3] - '0') * 10 + (s[4] - '0');
        return true;
    }
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) return false;
    const auto h = number<int>(s.substr(0, colon));
    const auto m = number<int>(s.substr(colon + 1));
    if (!h || !m) return false;
    hour = *h;
    minute = *m;
    return true;
}

// A line's fields; the name is a view into the line.
struct Parsed {
    std::string_view rawName;
    bool folder = false;
    bool link = false;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified;
};

std::optional<Parsed> parseUnix(std::string_view line, const ReadTime& time) {
    static constexpr CharTable kType = charTable("-dlbcps");
    static constexpr CharTable kPermission = charTable("-rwxsStTl");
    const char type = line[0];
    if (!kType[static_cast<std::uint8_t>(type)] || line.size() < 10) return std::nullopt;
    for (std::size_t i = 1; i < 10; ++i)
        if (!kPermission[static_cast<std::uint8_t>(line[i])]) return std::nullopt;
    // The date is three tokens (month, day, time or year) after the size; owner and group may
    // both be there or only one of them, so look for the month. The name after the date is
    // taken from the line as it stands (it may hold blanks): eight tokens reach the date.
    std::array<Token, 8> t;
    const std::size_t count = readTokens(line, t);
    for (std::size_t i = 3; i + 2 < count; ++i) {
        const int month = monthNumber(t[i].text);
        if (month == 0) continue;
        const auto size = number<std::uint64_t>(t[i - 1].text);
        const auto day = number<int>(t[i + 1].text);
        if (!size || !day) continue;
        const Token& when = t[i + 2];
        if (when.end >= line.size()) return std::nullopt;  // no name
        Parsed entry;
        std::string_view name = line.substr(when.end + 1);
        if (type == 'l') {
            entry.link = true;
            const std::size_t arrow = name.find(" -> ");
            if (arrow != std::string_view::npos) name = name.substr(0, arrow);
        }
        if (name.empty()) return std::nullopt;
        entry.rawName = name;
        entry.folder = type == 'd';
        entry.size = entry.folder ? 0 : *size;
        int hour = 0;
        int minute = 0;
        if (clockTime(when.text, hour, minute)) {
            entry.modified = recentDate(month, *day, hour, minute, time);
        } else if (const auto year = number<int>(when.text)) {
            entry.modified = utcSeconds(*year, month, *day, 0, 0);
        }
        return entry;
    }
    return std::nullopt;
}

std::optional<Parsed> parseDos(std::string_view line) {
    std::array<Token, 3> t;
    if (readTokens(line, t) < 3 || t[2].end >= line.size()) return std::nullopt;
    // Date "MM-DD-YY" or "MM-DD-YYYY".
    const std::string_view date = t[0].text;
    if (date.size() != 8 && date.size() != 10) return std::nullopt;
    if (date[2] != '-' || date[5] != '-') return std::nullopt;
    const auto month = number<int>(date.substr(0, 2));
    const auto day = number<int>(date.substr(3, 2));
    auto year = number<int>(date.substr(6));
    if (!month || !day || !year) return std::nullopt;
    if (date.size() == 8) *year += *year < 70 ? 2000 : 1900;
    // Time "HH:MMAM", "HH:MMPM" or "HH:MM".
    std::string_view clock = t[1].text;
    int pm = -1;
    if (clock.size() > 2) {
        const std::string_view suffix = clock.substr(clock.size() - 2);
        if (suffix == "AM" || suffix == "am") pm = 0;
        if (suffix == "PM" || suffix == "pm") pm = 1;
        if (pm >= 0) clock.remove_suffix(2);
    }
    int hour = 0;
    int minute = 0;
    if (!clockTime(clock, hour, minute)) return std::nullopt;
    if (pm >= 0) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    Parsed entry;
    if (t[2].text == "<DIR>") {
        entry.folder = true;
    } else if (const auto size = number<std::uint64_t>(t[2].text)) {
        entry.size = *size;
    } else {
        return std::nullopt;
    }
    std::size_t nameStart = t[2].end;
    while (nameStart < line.size() && line[nameStart] == ' ') ++nameStart;
    if (nameStart == line.size()) return std::nullopt;
    // The date and time are what marks the layout: a line with an impossible one is not a DOS line.
    entry.modified = utcSeconds(*year, *month, *day, hour, minute);
    if (!entry.modified) return std::nullopt;
    entry.rawName = line.substr(nameStart);
    return entry;
}

std::optional<Parsed> parseLine(std::string_view line, const ReadTime& time) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    if (line[0] >= '0' && line[0] <= '9') return parseDos(line);
    return parseUnix(line, time);
}

}  // namespace

std::optional<FtpEntry> parseListingLine(std::string_view line, std::int64_t now) {
    const auto parsed = parseLine(line, ReadTime{now, utcYear(now)});
    if (!parsed) return std::nullopt;
    return FtpEntry{std::string(parsed->rawName),
                    displayName(parsed->rawName),
                    parsed->folder,
                    parsed->link,
                    parsed->size,
                    parsed->modified};
}

FtpEntryList parseListing(std::string_view listing, std::int64_t now) {
    FtpEntryList entries;
    ListingReader reader(entries, now);
    reader.add(listing);
    reader.finish();
    return entries;
}

void ListingReader::addLine(std::string_view line) {
    const auto parsed = parseLine(line, ReadTime{now_, year_});
    if (!parsed || parsed->rawName == "." || parsed->rawName == "..") return;
    FtpEntryView entry{parsed->rawName, parsed->rawName, parsed->folder,
                       parsed->link,    parsed->size,    parsed->modified};
    // Nearly every name is ASCII: it is its own display text, and nothing is converted or copied.
    if (isValidUtf8(entry.rawName)) {
        entries_.add(entry);
        return;
    }
    const std::string shown = displayName(entry.rawName);
    entry.name = shown;
    entries_.add(entry);
}

ListingReader::ListingReader(FtpEntryList& entries, std::int64_t now)
    : entries_(entries), now_(now), year_(utcYear(now)) {}

void ListingReader::add(std::string_view piece) {
    if (!partial_.empty()) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            partial_.append(piece);
            return;
        }
        partial_.append(piece.substr(0, end));
        addLine(partial_);
        partial_.clear();
        piece.remove_prefix(end + 1);
    }
    for (std::size_t end; (end = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(end + 1))
        addLine(piece.substr(0, end));
    partial_.assign(piece);
}

void ListingReader::finish() {
    if (!partial_.empty()) addLine(partial_);
    partial_.clear();
}

}  // namespace ftp

#include "platform/ftp/listing_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/ftp/remote_name.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ftp {
namespace {

using Token = ListingToken;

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

// Bit i of a line's blank bits: character i is a blank, for the line's first 64 characters (or
// all of a shorter line; the bits past its end may say anything).
constexpr std::size_t kBitsWindow = 64;

#if defined(__SSE2__)
__m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit i set when byte i of the 16 of `v` has its top bit set (is a match of a comparison).
std::uint64_t maskOf(__m128i v) {
    return static_cast<std::uint16_t>(_mm_movemask_epi8(v));
}

std::uint64_t newlineBits(__m128i chunk) {
    return maskOf(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
}
#endif

// The blank bits of a line: 16 characters at a time where the processor compares that many at
// once, the rest one by one.
std::uint64_t blankBits(std::string_view line) {
    const std::size_t window = std::min(line.size(), kBitsWindow);
    std::uint64_t bits = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= window; i += 16) {
        const __m128i chunk = load16(line.data() + i);
        bits |= maskOf(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                    _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))))
                << i;
    }
#endif
    for (; i < window; ++i) bits |= std::uint64_t{blank(line[i])} << i;
    return bits;
}

// Bit i set when character i of the line is byte i of `kept` (64 bytes), for the line's first 64
// characters (or all of a shorter line; the bits past its end are clear).
std::uint64_t sameBits(std::string_view line, const char* kept) {
    const std::size_t window = std::min(line.size(), kBitsWindow);
    std::uint64_t bits = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= window; i += 16)
        bits |= maskOf(_mm_cmpeq_epi8(load16(line.data() + i), load16(kept + i))) << i;
#endif
    for (; i < window; ++i) bits |= std::uint64_t{line[i] == kept[i]} << i;
    return bits;
}

// Bits `from` to `to` - 1 set (from < 64, to <= 64).
std::uint64_t bitRange(std::size_t from, std::size_t to) {
    const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return below & ~((std::uint64_t{1} << from) - 1);
}

// A line's blank bits made ready for reading its tokens: past the window (the line's first 64
// characters, or all of a shorter line) every bit counts as a blank.
struct WindowBits {
    std::uint64_t bits;
    std::size_t window;
    bool longer;  // the line goes on past the window

    WindowBits(std::string_view line, std::uint64_t blanks)
        : bits(blanks), window(std::min(line.size(), kBitsWindow)), longer(window < line.size()) {
        if (window < kBitsWindow) bits |= ~std::uint64_t{0} << window;
    }
};

// Reads a line's first blank-separated tokens into `out` (at most N of them) and returns how
// many there are; no allocation. The tokens among the line's first 64 characters are read from
// its blank bits; the rest of the line is read character by character. `fromBits` tells whether
// the bits alone decided the tokens, so that another line with the same bits has the same ones.
template <std::size_t N>
std::size_t readTokens(std::string_view line, const WindowBits& blanks, std::array<Token, N>& out,
                       bool& fromBits) {
    std::size_t count = 0;
    const std::size_t window = blanks.window;
    // A token starts at a character that is no blank, at the line's start or after a blank, and
    // ends at the blank after it; starts and ends alternate.
    const std::uint64_t before = blanks.bits << 1 | 1;
    std::uint64_t starts = ~blanks.bits & before;
    std::uint64_t ends = blanks.bits & ~before;
    std::size_t at = window;  // where the reading character by character goes on
    while (count < N && starts != 0) {
        const auto start = static_cast<std::size_t>(std::countr_zero(starts));
        const auto end = static_cast<std::size_t>(std::countr_zero(ends));  // 64 when none
        if (end >= window && blanks.longer) {
            at = start;  // the token may run on past the window
            break;
        }
        out[count++] = {start, end};
        starts &= starts - 1;
        ends &= ends - 1;
    }
    fromBits = count == N || (at == window && !blanks.longer);
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin + at;
    while (count < N) {
        while (p != end && blank(*p)) ++p;
        if (p == end) break;
        const char* const start = p;
        while (p != end && !blank(*p)) ++p;
        out[count++] = {static_cast<std::size_t>(start - begin), static_cast<std::size_t>(p - begin)};
    }
    return count;
}

// The value of a run of decimal digits into `value`; false when `s` is empty, holds anything else
// or does not fit in T. One pass, no locale.
template <typename T>
bool readNumber(std::string_view s, T& value) {
    if (s.empty()) return false;
    T v = 0;
    // Up to digits10 digits always fit: only longer runs are checked for overflow.
    if (s.size() <= std::numeric_limits<T>::digits10) {
        for (const char c : s) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
            if (digit > 9) return false;
            v = static_cast<T>(v * 10 + static_cast<T>(digit));
        }
        value = v;
        return true;
    }
    for (const char c : s) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
        if (digit > 9 || __builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, digit, &v))
            return false;
    }
    value = v;
    return true;
}

// The value of the `count` characters just before `end` when they are all digits, else -1; the
// 8 characters before `end` (4 for fourDigitsBefore) must be readable. They are read as one word,
// the characters before the digits taken as zeros, and checked and added up all at once: every
// byte is 0x30 to 0x39 when its high half is 3 and adding 6 leaves it 3; then neighbouring digits
// are joined into pairs, and pairs into fours.
std::int64_t eightDigitsBefore(const char* end, std::size_t count) {  // 1 to 8 digits
    std::uint64_t word = 0;
    std::memcpy(&word, end - 8, sizeof word);
    const std::uint64_t kept = ~std::uint64_t{0} << (8 * (8 - count));
    word = (word & kept) | (0x3030303030303030u & ~kept);
    if (((word & 0xF0F0F0F0F0F0F0F0u) | (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) !=
        0x3333333333333333u)
        return -1;
    word -= 0x3030303030303030u;
    word = word * 10 + (word >> 8);
    word = ((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
           32;
    return static_cast<std::int64_t>(word);
}

std::int64_t fourDigitsBefore(const char* end, std::size_t count) {  // 1 to 4 digits
    std::uint32_t word = 0;
    std::memcpy(&word, end - 4, sizeof word);
    const std::uint32_t kept = ~std::uint32_t{0} << (8 * (4 - count));
    word = (word & kept) | (0x30303030u & ~kept);
    if (((word & 0xF0F0F0F0u) | (((word + 0x06060606u) & 0xF0F0F0F0u) >> 4)) != 0x33333333u) return -1;
    word -= 0x30303030u;
    word = word * 10 + (word >> 8);
    return static_cast<std::int64_t>((word & 0xFF) * 100 + ((word >> 16) & 0xFF));
}

// readNumber for a token of a line of which the 8 characters before the token's end can be read.
template <typename T>
inline bool readNumberInLine(std::string_view s, T& value) {
    std::int64_t v = 0;
    if constexpr (std::endian::native != std::endian::little) {
        return readNumber(s, value);
    } else if (s.size() - 1 < 4) {
        v = fourDigitsBefore(s.data() + s.size(), s.size());
    } else if (s.size() - 1 < 8) {
        v = eightDigitsBefore(s.data() + s.size(), s.size());
    } else {
        return readNumber(s, value);  // empty, or longer than any day or year
    }
    if (v < 0) return false;
    value = static_cast<T>(v);  // 8 digits fit in any T used here
    return true;
}

// The three letters of a month's name in lower case as one number. Setting bit 5 lowers a capital
// letter and leaves a small one as it is; a byte that is no letter never turns into one.
constexpr std::uint32_t monthKey(char a, char b, char c) {
    constexpr auto lower = [](char x) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(x) | 0x20);
    };
    return lower(a) << 16 | lower(b) << 8 | lower(c);
}

// The months by a hash of their key: the top four bits of the key times a number chosen so that
// the twelve keys fall into twelve different places of sixteen.
constexpr std::uint32_t kMonthHash = 0x1D21D7;
constexpr std::size_t monthSlot(std::uint32_t key) {
    return static_cast<std::uint32_t>(key * kMonthHash) >> 28;
}
struct MonthSlot {
    std::uint32_t key = 0;  // 0: no month here (no month's key is 0)
    int month = 0;
};
constexpr std::array<MonthSlot, 16> monthTable() {
    constexpr std::string_view kNames = "janfebmaraprmayjunjulaugsepoctnovdec";
    std::array<MonthSlot, 16> table{};
    for (int m = 0; m < 12; ++m) {
        const std::uint32_t key = monthKey(kNames[3 * m], kNames[3 * m + 1], kNames[3 * m + 2]);
        table[monthSlot(key)] = {key, m + 1};
    }
    return table;
}
constexpr std::array<MonthSlot, 16> kMonthTable = monthTable();
constexpr bool monthsApart() {
    int found = 0;
    for (const MonthSlot& slot : kMonthTable) found += slot.month != 0 ? 1 : 0;
    return found == 12;
}
static_assert(monthsApart(), "two months share a place of the month table");

// The month of a three-letter English name in any case (1..12), 0 for anything else.
int monthNumber(std::string_view s) {
    if (s.size() != 3) return 0;
    const std::uint32_t key = monthKey(s[0], s[1], s[2]);
    const MonthSlot& slot = kMonthTable[monthSlot(key)];
    return slot.key == key ? slot.month : 0;
}

// The first year and the last of the calendar a date may have (those of std::chrono::year).
constexpr int kFirstYear = -32767;
constexpr int kLastYear = 32767;

bool leapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, or nullopt when the date
// does not exist. A year outside the calendar's range (a line may carry any digits there) is no
// date either.
std::optional<std::int64_t> civilDays(int year, int month, int day) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > kMonthDays[month - 1] && !(month == 2 && day == 29 && leapYear(year))) return std::nullopt;
    // Counted in eras of 400 years from 1 March 0000, so that the leap day ends a year.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

int utcYear(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_days days{std::chrono::days(seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400)};
    return static_cast<int>(year_month_day(days).year());
}

}  // namespace

ListingMemory::ListingMemory(std::int64_t readAt) : now(readAt), year(utcYear(readAt)) {}

namespace {

// Seconds since 1970 of a UTC date and time, or nullopt when the date does not exist or the
// time is past the day. The days of the last date are kept in `memory`: the lines of a listing
// often share their date.
std::optional<std::int64_t> utcSeconds(ListingMemory& memory, int year, int month, int day, int hour,
                                       int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    if (year != memory.lastYear || month != memory.lastMonth || day != memory.lastDay) {
        const std::optional<std::int64_t> days = civilDays(year, month, day);
        if (!days) return std::nullopt;
        memory.lastYear = year;
        memory.lastMonth = month;
        memory.lastDay = day;
        memory.lastDays = *days;
    }
    return memory.lastDays * 86400 + hour * 3600 + minute * 60;
}

// A date given without a year: the most recent one that is not more than a day after `now`.
// 29 February goes back to the last leap year; any other date to this year or the last.
std::optional<std::int64_t> recentDate(int month, int day, int hour, int minute, ListingMemory& memory) {
    const std::int64_t now = memory.now;
    const int thisYear = memory.year;
    // Leap years are at most eight years apart (2096, 2104), so nine years always hold one.
    for (int year = thisYear; year > thisYear - 9; --year) {
        const auto when = utcSeconds(memory, year, month, day, hour, minute);
        if (when && *when <= now + 86400) return when;
        if (!when && (month != 2 || day != 29)) return std::nullopt;
    }
    return std::nullopt;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// "HH:MM", as nearly every listing writes a time, into hour and minute.
bool twoDigitClock(std::string_view s, int& hour, int& minute) {
    if (s.size() != 5 || s[2] != ':' || !digit(s[0]) || !digit(s[1]) || !digit(s[3]) || !digit(s[4]))
        return false;
    hour = (s[0] - '0') * 10 + (s[1] - '0');
    minute = (s[3] - '0') * 10 + (s[4] - '0');
    return true;
}

// "H:M" with any number of digits either side into hour and minute.
bool clockTime(std::string_view s, int& hour, int& minute) {
    if (twoDigitClock(s, hour, minute)) return true;
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) return false;
    return readNumber(s.substr(0, colon), hour) && readNumber(s.substr(colon + 1), minute);
}

// The time of a Unix line's date from its last token: a clock time ("HH:MM") for recent files, a
// year for old ones; a token that is neither leaves the time unknown. A year has no colon and a
// clock time has one. `when` is a token of a line (see readNumberInLine).
std::optional<std::int64_t> unixTime(std::string_view when, int month, int day, ListingMemory& memory) {
    int hour = 0;
    int minute = 0;
    int year = 0;
    if (twoDigitClock(when, hour, minute)) return recentDate(month, day, hour, minute, memory);
    if (readNumberInLine(when, year)) return utcSeconds(memory, year, month, day, 0, 0);
    if (clockTime(when, hour, minute)) return recentDate(month, day, hour, minute, memory);
    return std::nullopt;
}

// The name of a Unix line of type `type` whose date ends with `when`: the rest of the line as it
// stands (it may hold blanks), a link's without its " -> target". False when there is none.
inline bool unixName(std::string_view line, char type, const Token& when, FtpEntryView& entry) {
    if (when.end >= line.size()) return false;
    std::string_view name(line.data() + when.end + 1, line.size() - when.end - 1);
    if (type == 'l') {
        entry.link = true;
        const std::size_t arrow = name.find(" -> ");
        if (arrow != std::string_view::npos) name = name.substr(0, arrow);
    }
    if (name.empty()) return false;
    entry.rawName = name;
    entry.folder = type == 'd';
    return true;
}

// The first checks of a Unix line: its type and its permissions.
bool unixStart(std::string_view line) {
    static constexpr CharTable kType = charTable("-dlbcps");
    static constexpr CharTable kPermission = charTable("-rwxsStTl");
    if (!kType[static_cast<std::uint8_t>(line[0])] || line.size() < 10) return false;
    bool permitted = true;
    for (std::size_t i = 1; i < 10; ++i) permitted &= kPermission[static_cast<std::uint8_t>(line[i])];
    return permitted;
}

// The date is three tokens (month, day, time or year) after the size; owner and group may both be
// there or only one of them, so look for the month. The name after the date is taken from the
// line as it stands (it may hold blanks): eight tokens reach the date.
// Servers align their columns, so that a line's tokens are often where the last line's were:
// those are taken again when the line's blanks are where the last line's were (`layout`).
bool parseUnix(std::string_view line, const WindowBits& bits, ListingMemory& memory, FtpEntryView& entry) {
    if (!unixStart(line)) return false;
    ListingMemory::Layout& layout = memory.layout;
    if (!layout.known || layout.blanks != bits.bits || layout.window != bits.window ||
        layout.longer != bits.longer) {
        bool fromBits = false;
        layout.count = readTokens(line, bits, layout.tokens, fromBits);
        layout.known = fromBits;
        layout.blanks = bits.bits;
        layout.window = bits.window;
        layout.longer = bits.longer;
    }
    const std::array<Token, 8>& t = layout.tokens;
    const auto text = [&](const Token& token) {
        return std::string_view(line.data() + token.start, token.end - token.start);
    };
    // Every token from the second on ends past the 10 type and permission characters, so the 8
    // characters before its end can be read as one.
    for (std::size_t i = 3; i + 2 < layout.count; ++i) {
        const int month = monthNumber(text(t[i]));
        if (month == 0) continue;
        std::uint64_t size = 0;
        int day = 0;
        if (!readNumberInLine(text(t[i - 1]), size) || !readNumberInLine(text(t[i + 1]), day)) continue;
        const Token& when = t[i + 2];
        if (!unixName(line, line[0], when, entry)) return false;
        entry.size = entry.folder ? 0 : size;
        entry.modified = unixTime(text(when), month, day, memory);
        // Kept for the lines after it (see readRepeated) when its fields and the blank after its
        // time lie among its first 64 bytes, unless a month just before its size could make
        // another size stop the search there.
        ListingMemory::Repeat& repeat = memory.repeat;
        if (when.end < repeat.bytes.size() && (i < 5 || monthNumber(text(t[i - 2])) == 0)) {
            repeat.known = true;
            std::memcpy(repeat.bytes.data(), line.data(), when.end + 1);
            repeat.sizeStart = t[i - 1].start;
            repeat.sizeEnd = t[i - 1].end;
            repeat.whenStart = when.start;
            repeat.whenEnd = when.end;
            repeat.monthStart = t[i].start;
            repeat.dayStart = t[i + 1].start;
            repeat.dayEnd = t[i + 1].end;
            repeat.fixed = bitRange(0, t[i - 1].start) | bitRange(t[i - 1].end, when.start);
            repeat.date = bitRange(t[i].start, t[i + 1].end);
            repeat.when = bitRange(when.start, when.end + 1);
            repeat.month = month;
            repeat.day = day;
            repeat.modified = entry.modified;
        }
        return true;
    }
    return false;
}

enum class Repeated { Entry, NoEntry, No };

// Most lines of a listing differ from the last one only in their size, time and name, and now and
// then their date. A line with the repeated line's bytes before its size and between its size and
// its date and time, whose size is digits where the repeated line's was, whose month and day are
// tokens where the repeated line's were (the same bytes, or the same blanks) and whose time is a
// token where the repeated line's was has the repeated line's first tokens: up to the size the
// same, the size itself (digits are no blanks, and the bytes around it are the same blanks), the
// month, the day and the time. parseUnix's search fails for it wherever it failed for the
// repeated line before the size's token, then at the size (digits are no month), and stops at
// the month when it is one and the day is a number. No when the line is not such a line.
[[gnu::always_inline]] inline Repeated readRepeated(std::string_view line, std::uint64_t same,
                                                    ListingMemory& memory, FtpEntryView& entry) {
    ListingMemory::Repeat& repeat = memory.repeat;
    // The bits compared lie within the line: the bytes past its end prove nothing.
    if (!repeat.known || line.size() <= repeat.whenEnd) return Repeated::No;
    const std::uint64_t differ = repeat.fixed & ~same;
    const bool sameDate = differ == 0;
    int month = repeat.month;
    int day = repeat.day;
    if (!sameDate) {
        // The month's three letters and the day where the repeated line had them, blanks between.
        const std::uint64_t dateBlanks = bitRange(repeat.monthStart + 3, repeat.dayStart);
        if ((differ & ~repeat.date) != 0 || ((blankBits(line) ^ dateBlanks) & repeat.date) != 0)
            return Repeated::No;
        month = monthNumber(std::string_view(line.data() + repeat.monthStart, 3));
        if (month == 0 ||
            !readNumberInLine(
                std::string_view(line.data() + repeat.dayStart, repeat.dayEnd - repeat.dayStart), day))
            return Repeated::No;
    }
    std::uint64_t size = 0;
    if (!readNumberInLine(std::string_view(line.data() + repeat.sizeStart, repeat.sizeEnd - repeat.sizeStart),
                          size))
        return Repeated::No;
    const std::string_view when(line.data() + repeat.whenStart, repeat.whenEnd - repeat.whenStart);
    const bool sameWhen = (repeat.when & ~same) == 0;
    if (!sameWhen && (!blank(line[repeat.whenEnd]) || std::any_of(when.begin(), when.end(), blank)))
        return Repeated::No;
    if (!unixName(line, line[0], Token{repeat.whenStart, repeat.whenEnd}, entry)) return Repeated::NoEntry;
    entry.size = entry.folder ? 0 : size;
    if (!sameDate || !sameWhen) {
        repeat.month = month;
        repeat.day = day;
        repeat.modified = unixTime(when, month, day, memory);
        std::memcpy(repeat.bytes.data() + repeat.monthStart, line.data() + repeat.monthStart,
                    repeat.whenEnd + 1 - repeat.monthStart);
    }
    entry.modified = repeat.modified;
    return Repeated::Entry;
}

bool parseDos(std::string_view line, std::uint64_t blanks, ListingMemory& memory, FtpEntryView& entry) {
    std::array<Token, 3> t;
    bool fromBits = false;
    if (readTokens(line, WindowBits(line, blanks), t, fromBits) < 3 || t[2].end >= line.size()) return false;
    const auto text = [&](const Token& token) {
        return std::string_view(line.data() + token.start, token.end - token.start);
    };
    // Date "MM-DD-YY" or "MM-DD-YYYY".
    const std::string_view date = text(t[0]);
    if (date.size() != 8 && date.size() != 10) return false;
    if (date[2] != '-' || date[5] != '-') return false;
    int month = 0;
    int day = 0;
    int year = 0;
    if (!readNumber(date.substr(0, 2), month) || !readNumber(date.substr(3, 2), day) ||
        !readNumber(date.substr(6), year))
        return false;
    if (date.size() == 8) year += year < 70 ? 2000 : 1900;
    // Time "HH:MMAM", "HH:MMPM" or "HH:MM".
    std::string_view clock = text(t[1]);
    int pm = -1;
    if (clock.size() > 2) {
        const std::string_view suffix = clock.substr(clock.size() - 2);
        if (suffix == "AM" || suffix == "am") pm = 0;
        if (suffix == "PM" || suffix == "pm") pm = 1;
        if (pm >= 0) clock.remove_suffix(2);
    }
    int hour = 0;
    int minute = 0;
    if (!clockTime(clock, hour, minute)) return false;
    if (pm >= 0) {
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    if (text(t[2]) == "<DIR>") {
        entry.folder = true;
    } else if (!readNumber(text(t[2]), entry.size)) {
        return false;
    }
    std::size_t nameStart = t[2].end;
    while (nameStart < line.size() && line[nameStart] == ' ') ++nameStart;
    if (nameStart == line.size()) return false;
    // The date and time are what marks the layout: a line with an impossible one is not a DOS line.
    entry.modified = utcSeconds(memory, year, month, day, hour, minute);
    if (!entry.modified) return false;
    entry.rawName = line.substr(nameStart);
    return true;
}

// A line without the line ends at its end.
std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// A line other than a repeated one (without its line end, not empty).
bool parseOtherLine(std::string_view line, ListingMemory& memory, FtpEntryView& entry) {
    const std::uint64_t blanks = blankBits(line);
    if (digit(line[0])) return parseDos(line, blanks, memory, entry);
    return parseUnix(line, WindowBits(line, blanks), memory, entry);
}

// Adds an entry whose name is no UTF-8, with its display text. Out of line: such names are rare,
// and the loop over repeated lines stays small.
[[gnu::noinline]] void addConverted(const FtpEntryView& entry, FtpEntryList& entries) {
    FtpEntryView converted = entry;
    const std::string shown = displayName(entry.rawName);
    converted.name = shown;
    entries.add(converted);
}

// Adds a line's entry to `entries`, "." and ".." left out.
[[gnu::always_inline]] inline void keepEntry(FtpEntryView& entry, FtpEntryList& entries) {
    const std::string_view raw = entry.rawName;
    if (raw[0] == '.' && (raw.size() == 1 || (raw.size() == 2 && raw[1] == '.'))) return;  // "." and ".."
    // Nearly every name is ASCII: it is its own display text, and nothing is converted or copied.
    entry.name = raw;
    if (isValidUtf8(raw)) {
        entries.add(entry);
        return;
    }
    addConverted(entry, entries);
}

// Reads a line other than a repeated one into `entries`. Out of line, for the same reason.
[[gnu::noinline]] void readOtherLine(std::string_view line, ListingMemory& memory, FtpEntryList& entries) {
    FtpEntryView entry;
    if (parseOtherLine(line, memory, entry)) keepEntry(entry, entries);
}

// Reads a line into `entries`: bit i of `same` set when character i of the line is byte i of the
// repeated line (ListingMemory::Repeat), for its first 64 characters (the bits past its end may
// say anything). Written out where it is called (as is readRepeated): a listing's lines pass here
// one after the other, and a call for each would cost as much as a repeated line's own work.
[[gnu::always_inline]] inline void readLine(std::string_view line, std::uint64_t same, ListingMemory& memory,
                                            FtpEntryList& entries) {
    line = withoutLineEnd(line);
    if (line.empty()) return;
    FtpEntryView entry;
    switch (readRepeated(line, same, memory, entry)) {
        case Repeated::Entry:
            keepEntry(entry, entries);
            return;
        case Repeated::NoEntry:
            return;
        case Repeated::No:
            readOtherLine(line, memory, entries);
            return;
    }
}

}  // namespace

std::optional<FtpEntry> parseListingLine(std::string_view line, std::int64_t now) {
    FtpEntryView parsed;
    ListingMemory memory(now);
    line = withoutLineEnd(line);
    if (line.empty() || !parseOtherLine(line, memory, parsed)) return std::nullopt;
    return FtpEntry{std::string(parsed.rawName),
                    displayName(parsed.rawName),
                    parsed.folder,
                    parsed.link,
                    parsed.size,
                    parsed.modified};
}

FtpEntryList parseListing(std::string_view listing, std::int64_t now) {
    FtpEntryList entries;
    ListingReader reader(entries, now);
    reader.add(listing);
    reader.finish();
    return entries;
}

ListingReader::ListingReader(FtpEntryList& entries, std::int64_t now) : entries_(entries), memory_(now) {}

void ListingReader::addLine(std::string_view line) {
    readLine(line, sameBits(line, memory_.repeat.bytes.data()), memory_, entries_);
}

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
    const char* p = piece.data();
    const char* const end = p + piece.size();
#if defined(__SSE2__)
    // While 64 characters or more are left, a line's first 64 are read once, 16 at a time: the
    // bytes it shares with the repeated line and, when it ends among them, its end.
    const char* const kept = memory_.repeat.bytes.data();
    while (end - p >= static_cast<std::ptrdiff_t>(kBitsWindow)) {
        std::uint64_t newlines = 0;
        std::uint64_t same = 0;
        for (std::size_t i = 0; i < kBitsWindow; i += 16) {
            const __m128i chunk = load16(p + i);
            newlines |= newlineBits(chunk) << i;
            same |= maskOf(_mm_cmpeq_epi8(chunk, load16(kept + i))) << i;
        }
        const char* lineEnd = p + std::countr_zero(newlines);
        if (newlines == 0) {
            // A longer line: its end 16 characters at a time, the last few one by one.
            const char* q = p + kBitsWindow;
            std::uint64_t found = 0;
            for (; end - q >= 16; q += 16)
                if ((found = newlineBits(load16(q))) != 0) break;
            lineEnd = found != 0
                          ? q + std::countr_zero(found)
                          : static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
            if (lineEnd == nullptr) break;  // the rest waits for the next piece
        }
        readLine(std::string_view(p, static_cast<std::size_t>(lineEnd - p)), same, memory_, entries_);
        p = lineEnd + 1;
    }
#endif
    while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        addLine(std::string_view(p, static_cast<std::size_t>(static_cast<const char*>(found) - p)));
        p = static_cast<const char*>(found) + 1;
    }
    partial_.assign(p, end);
}

void ListingReader::finish() {
    if (!partial_.empty()) addLine(partial_);
    partial_.clear();
}

}  // namespace ftp

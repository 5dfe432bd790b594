#include "platform/ftp/listing_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/ftp/remote_name.h"

namespace ftp {
namespace {

struct Token {
    std::string_view text;
    std::size_t end = 0;  // offset in the line just past the token
};

// The first blank-separated tokens of a line, at most kMax of them (fewer when the line is
// shorter); no allocation.
struct Tokens {
    static constexpr std::size_t kMax = 8;
    std::array<Token, kMax> token;
    std::size_t count = 0;
    std::size_t size() const { return count; }
    const Token& operator[](std::size_t i) const { return token[i]; }
};

bool blank(char c) {
    return c == ' ' || c == '\t';
}

Tokens tokens(std::string_view line, std::size_t wanted) {
    Tokens out;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin;
    while (out.count < std::min(wanted, Tokens::kMax)) {
        while (p != end && blank(*p)) ++p;
        if (p == end) break;
        const char* const start = p;
        while (p != end && !blank(*p)) ++p;
        out.token[out.count++] = {std::string_view(start, static_cast<std::size_t>(p - start)),
                                  static_cast<std::size_t>(p - begin)};
    }
    return out;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

template <typename T>
std::optional<T> number(std::string_view s) {
    if (!allDigits(s)) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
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

// A date given without a year: the most recent one that is not more than a day after `now`.
// 29 February goes back to the last leap year; any other date to this year or the last.
std::optional<std::int64_t> recentDate(int month, int day, int hour, int minute, std::int64_t now) {
    const int thisYear = utcYear(now);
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

void setName(FtpEntry& entry, std::string_view raw) {
    entry.rawName.assign(raw);
    entry.name = displayName(raw);
}

std::optional<FtpEntry> parseUnix(std::string_view line, std::int64_t now) {
    // The characters a type and a permission may be, as tables (a line is checked character by
    // character, a listing has many lines).
    constexpr auto table = [](std::string_view allowed) {
        std::array<bool, 256> t{};
        for (char c : allowed) t[static_cast<std::uint8_t>(c)] = true;
        return t;
    };
    static constexpr std::array<bool, 256> kType = table("-dlbcps");
    static constexpr std::array<bool, 256> kPermission = table("-rwxsStTl");
    const char type = line[0];
    if (!kType[static_cast<std::uint8_t>(type)] || line.size() < 10) return std::nullopt;
    for (std::size_t i = 1; i < 10; ++i)
        if (!kPermission[static_cast<std::uint8_t>(line[i])]) return std::nullopt;
    // The date is three tokens (month, day, time or year) after the size; owner and group may
    // both be there or only one of them, so look for the month. The name after the date is
    // taken from the line as it stands (it may hold blanks): eight tokens reach the date.
    const Tokens t = tokens(line, 8);
    for (std::size_t i = 3; i + 2 < t.size(); ++i) {
        const int month = monthNumber(t[i].text);
        if (month == 0) continue;
        const auto size = number<std::uint64_t>(t[i - 1].text);
        const auto day = number<int>(t[i + 1].text);
        if (!size || !day) continue;
        const Token& when = t[i + 2];
        if (when.end >= line.size()) return std::nullopt;  // no name
        FtpEntry entry;
        std::string_view name = line.substr(when.end + 1);
        if (type == 'l') {
            entry.link = true;
            const std::size_t arrow = name.find(" -> ");
            if (arrow != std::string_view::npos) name = name.substr(0, arrow);
        }
        if (name.empty()) return std::nullopt;
        setName(entry, name);
        entry.folder = type == 'd';
        entry.size = entry.folder ? 0 : *size;
        int hour = 0;
        int minute = 0;
        if (clockTime(when.text, hour, minute)) {
            entry.modified = recentDate(month, *day, hour, minute, now);
        } else if (const auto year = number<int>(when.text)) {
            entry.modified = utcSeconds(*year, month, *day, 0, 0);
        }
        return entry;
    }
    return std::nullopt;
}

std::optional<FtpEntry> parseDos(std::string_view line) {
    const Tokens t = tokens(line, 3);
    if (t.size() < 3 || t[2].end >= line.size()) return std::nullopt;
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
    FtpEntry entry;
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
    setName(entry, line.substr(nameStart));
    return entry;
}

}  // namespace

std::optional<FtpEntry> parseListingLine(std::string_view line, std::int64_t now) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    if (line[0] >= '0' && line[0] <= '9') return parseDos(line);
    return parseUnix(line, now);
}

std::vector<FtpEntry> parseListing(std::string_view listing, std::int64_t now) {
    std::vector<FtpEntry> entries;
    ListingReader reader(entries, now);
    reader.add(listing);
    reader.finish();
    return entries;
}

void ListingReader::addLine(std::string_view line) {
    auto entry = parseListingLine(line, now_);
    if (entry && entry->rawName != "." && entry->rawName != "..") entries_.push_back(std::move(*entry));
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
    for (std::size_t end; (end = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(end + 1))
        addLine(piece.substr(0, end));
    partial_.assign(piece);
}

void ListingReader::finish() {
    if (!partial_.empty()) addLine(partial_);
    partial_.clear();
}

}  // namespace ftp

// The FTP listing parser on any bytes. The first 4 bytes give the clock ("now", 2000 to 2136)
// and the next 16 describe one Unix line that the target writes itself (month, day, a clock
// time or a year, the size); the rest is a listing as a server might send it.
// Properties:
//   - the made line reads back its size and name, and its date as the calendar has it: a year
//     form on that day (none when the day or the year does not exist), a clock time on the most
//     recent such day that is not more than a day after now (29 February in the last leap year);
//   - the whole listing gives what its lines give one by one, "." and ".." left out;
//   - a raw name that is unsafe as a local name ("", ".", "..", a "/" or a NUL in it) never
//     becomes a name the download takes as a plain child of its folder;
//   - a file's size is the value of one of its line's number tokens, and a line made from an
//     entry reads back the same entry.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ftp-tool/engine/local_path.h"
#include "fuzz_check.h"
#include "platform/ftp/listing_parser.h"
#include "platform/ftp/remote_name.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date (valid dates only).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool leapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool dateExists(std::int64_t y, int m, int d) {
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    return d <= kLength[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
}

std::int64_t yearOf(std::int64_t seconds) {
    // Walk from 1970: the clock lies between 2000 and 2136.
    std::int64_t y = 1970;
    while (daysFromCivil(y + 1, 1, 1) * kDay <= seconds) ++y;
    return y;
}

struct MadeLine {
    std::string text;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified;  // what the calendar says
};

MadeLine makeLine(const std::uint8_t* b, std::int64_t now) {
    MadeLine made;
    const int month = 1 + b[0] % 12;
    const int day = b[1] % 32;
    const int hour = b[2] % 25;
    const int minute = b[3] % 61;
    const bool clock = (b[4] & 1) != 0;
    const std::int64_t year = (b[5] | b[6] << 8 | (b[7] & 0x7F) << 16) % 100000;
    for (int i = 0; i < 8; ++i) made.size = made.size << 8 | b[8 + i];
    char when[16];
    if (clock) {
        std::snprintf(when, sizeof when, "%02d:%02d", hour, minute);
        if (hour <= 23 && minute <= 59) {
            const std::int64_t thisYear = yearOf(now);
            for (std::int64_t y = thisYear; y >= thisYear - 8; --y) {
                if (!dateExists(y, month, day)) continue;
                const std::int64_t t = daysFromCivil(y, month, day) * kDay + hour * 3600 + minute * 60;
                if (t <= now + kDay) {
                    made.modified = t;
                    break;
                }
            }
        }
    } else {
        std::snprintf(when, sizeof when, "%lld", static_cast<long long>(year));
        if (year <= 32767 && dateExists(year, month, day))
            made.modified = daysFromCivil(year, month, day) * kDay;
    }
    made.text = "-rw-r--r--   1 owner    group " + std::to_string(made.size) + " " + kMonths[month - 1] +
                " " + std::to_string(day) + " " + when + " f";
    return made;
}

bool sameEntry(const ftp::FtpEntry& a, const ftp::FtpEntry& b) {
    return a.rawName == b.rawName && a.name == b.name && a.folder == b.folder && a.link == b.link &&
           a.size == b.size && a.modified == b.modified;
}

bool rawNameUnsafe(std::string_view raw) {
    return raw.empty() || raw == "." || raw == ".." || raw.find('/') != std::string_view::npos ||
           raw.find('\0') != std::string_view::npos;
}

// True when one blank-separated token of `line` is digits whose value is `size`.
bool lineHoldsSize(std::string_view line, std::uint64_t size) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        const std::string_view token = line.substr(start, i - start);
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (!token.empty() && ec == std::errc() && end == token.data() + token.size() && value == size)
            return true;
    }
    return false;
}

void checkEntry(const ftp::FtpEntry& e, std::string_view line) {
    if (rawNameUnsafe(e.rawName)) FUZZ_CHECK(!ftptool::localChildPath("/downloads", e.name).has_value());
    if (ftp::isValidUtf8(e.rawName)) FUZZ_CHECK(e.name == e.rawName);
    if (e.folder) {
        FUZZ_CHECK(e.size == 0 && !e.link);
        return;
    }
    FUZZ_CHECK(lineHoldsSize(line, e.size));
    // An entry written as a plain Unix line reads back the same size and name. Not a name that
    // ends in CR (a link's, whose CR stood before " -> "): at the end of the line made here, a CR
    // is the line end's.
    if (e.rawName.ends_with('\r')) return;
    const std::string again = std::string(e.link ? "l" : "-") + "rw-r--r-- 1 o g " + std::to_string(e.size) +
                              " Jan  1  2020 " + e.rawName;
    const std::optional<ftp::FtpEntry> back = ftp::parseListingLine(again, 0);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->size == e.size);
    // A link's name was already cut before " -> ", so it holds none.
    FUZZ_CHECK(back->rawName == e.rawName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 20) return 0;
    const std::int64_t now = 946684800 + static_cast<std::int64_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                                                   static_cast<std::uint32_t>(data[3]) << 24);
    const MadeLine made = makeLine(data + 4, now);
    const std::optional<ftp::FtpEntry> entry = ftp::parseListingLine(made.text, now);
    FUZZ_CHECK(entry.has_value());
    FUZZ_CHECK(entry->rawName == "f" && !entry->folder && entry->size == made.size);
    FUZZ_CHECK(entry->modified == made.modified);

    const std::string_view listing(reinterpret_cast<const char*>(data + 20), size - 20);
    const ftp::FtpEntryList whole = ftp::parseListing(listing, now);
    std::vector<ftp::FtpEntry> byLine;
    for (std::string_view rest = listing; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::optional<ftp::FtpEntry> e = ftp::parseListingLine(line, now);
        if (!e) continue;
        checkEntry(*e, line);
        if (e->rawName != "." && e->rawName != "..") byLine.push_back(*e);
    }
    FUZZ_CHECK(whole.size() == byLine.size());
    for (std::size_t i = 0; i < whole.size(); ++i) FUZZ_CHECK(sameEntry(whole[i].entry(), byLine[i]));
    return 0;
}

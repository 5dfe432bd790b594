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

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ftp/ftp_entry.h"

namespace ftp {

// One line (without its line end). `now` (seconds since 1970, UTC) places a Unix time without
// a year at the most recent such date that is not more than a day after `now`: within the last
// twelve months, or for 29 February in the last leap year.
std::optional<FtpEntry> parseListingLine(std::string_view line, std::int64_t now);

// Every entry of a listing's text (lines ended by CR LF or LF), in listing order, "." and ".."
// left out.
std::vector<FtpEntry> parseListing(std::string_view listing, std::int64_t now);

}  // namespace ftp

// The small configuration files of the monitor's "cfg" folder that switch features on or off,
// and the line splitting the configuration readers share.
//
// Files are GBK text with CR LF or LF line ends. A missing or unreadable file leaves its values
// at 0. Plain functions without state: any thread may call them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// "<appFolder>/cfg": every configuration file of the monitor lives here.
std::filesystem::path configFolder(const std::filesystem::path& appFolder);

// The largest configuration file read; a larger one is refused.
inline constexpr std::size_t kMaxConfigFileBytes = 1 << 20;

// The lines of a text file, without their line ends (LF or CR LF); a line is cut at a NUL byte.
// Empty when the file does not exist, cannot be read, is larger than kMaxConfigFileBytes or is
// not a regular file (a FIFO or device in its place is refused at once, never waited on; a
// symbolic link is followed): each but a missing file is named on `console`.
std::optional<std::vector<std::string>> readConfigLines(const std::filesystem::path& file,
                                                        std::ostream& console = std::cerr);

// The fields of a line, separated by blanks (space, tab, CR, vertical tab, form feed). GBK
// bytes are safe to split this way: no byte of a double-byte character is a blank.
std::vector<std::string_view> splitConfigFields(std::string_view line);

// "cfg/model.cfg": the first line that is not blank holds a word and a whole number. When the
// word is "DUVADARID" the model flag is that number, otherwise (or without the file, or when
// the number does not parse) 0.
std::int32_t ReadModelFlag(const std::filesystem::path& appFolder);

struct MenuConfig {
    std::int32_t calibrationFlag = 0;  // 1 when the CALIBRATION number is not 0, else 0
    std::int32_t angleSwitch = 0;      // the TV-MODE number
};

// "cfg/menu.cfg": blank-separated tokens over all lines; "CALIBRATION" and "TV-MODE" are each
// followed by a whole number; other tokens are skipped. A keyword whose next token is not a
// number leaves its value unchanged (that token is then read as an ordinary token). When a
// keyword appears more than once, the last number wins.
MenuConfig ReadMenuConfig(const std::filesystem::path& appFolder);

}  // namespace monitor

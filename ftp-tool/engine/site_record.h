// One FTP site of the tool's site list: host, port, user and password, as the site manager shows
// them and the site file "lg" stores them (site_file.h).
//
// The file's fields hold at most 19 units of UTF-16 for the host and 9 each for the user and the
// password, each followed by a zero unit. A text that does not fit is refused, never cut: a cut
// host names another host. Plain value; texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ftp-tool/engine/ftp_transfer_state.h"

namespace ftptool {

inline constexpr std::size_t kHostMaxUnits = 19;
inline constexpr std::size_t kUserMaxUnits = 9;
inline constexpr std::size_t kPasswordMaxUnits = 9;
inline constexpr std::int32_t kDefaultFtpPort = 21;

struct SiteRecord {
    std::string host;
    std::int32_t port = kDefaultFtpPort;
    std::string user;
    std::string password;
    // A stored password that this user's key cannot open (another user's or machine's key, a
    // damaged value): the password stays empty and the stored text is written back as it is, so
    // that no rewrite of the file loses it, until a new password is entered.
    std::string keptPassword;

    SiteLogin login() const { return {host, port, user, password}; }
    friend bool operator==(const SiteRecord&, const SiteRecord&) = default;
};

enum class SiteField { Host, Port, User, Password };

struct SiteProblem {
    SiteField field;
    std::size_t maxUnits = 0;  // the field's limit when the text is too long, else 0
    std::string reason;        // names the field, never holds the password
};

// True when `text` can be stored in a field of `maxUnits` units: it fits, is valid UTF-8 and holds
// no control character.
bool fitsSiteField(std::string_view text, std::size_t maxUnits);
bool validPort(std::int64_t port);

// Why `site` cannot be stored as it is, or nullopt when it can. The kept password is not checked
// here (the store checks it is a protected text).
std::optional<SiteProblem> siteRecordProblem(const SiteRecord& site);

}  // namespace ftptool

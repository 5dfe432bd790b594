// The FTP tool's site file "lg" in the program's folder: the sites of the site manager.
//
// Layout. Records of 84 bytes: host (20 UTF-16LE units) at 0, port (i32) at 40, user (10 units)
// at 44, password (10 units) at 64; every text ends with a zero unit inside its field and the
// rest of the field is zero. A record with an empty host and an empty user ends the list (so does
// the end of the file). Older files hold the password in clear in its field; they are still read.
// This program writes the records with the password field zero, then one all-zero record (where
// older readers stop: they see the sites without passwords), then the password trailer:
//   "LGPW1" NUL, u32 count (the number of records), and per record: u16 length, then that many
//   bytes of the protected password text (platform/protect; the secret is the password's UTF-8
//   bytes); length 0 for a site without a password.
//
// Reading never goes past a field or the file. What it refuses is reported as a problem and the
// rest is still read: a record whose text has no terminator in its field, is not valid UTF-16 or
// holds a control character, or whose port is not 1..65535 (the record is left out: a host cut to
// its field would name another host); a short record at the end; bytes after the end record that
// are not a sound trailer; a file larger than kMaxSiteFileBytes (nothing read); a FIFO, device,
// folder or symbolic link in the file's place (refused at once, never waited on or followed). A
// file with any problem is kept as "lg.bad" at once, so that nothing it held is lost to the next
// write: the bytes read are written there, and a file larger than any site file is renamed there
// whole, so that keeping it takes no second copy of its size. A symbolic link is not kept (the
// next write replaces the link; what it names stays as it is).
//
// Writing goes to a temporary file in the same folder that is renamed over "lg" (mode 0600); a
// failed write leaves the old file as it was. A file that was read with problems and could not be
// kept aside then is kept before it is replaced, or not replaced. Nothing is written when a site does not fit
// its fields or a password cannot be protected: a password is never written in the clear.
//
// Thread: one thread at a time (the interface thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ftp-tool/engine/site_record.h"
#include "platform/protect/secret_protector.h"

namespace ftptool {

inline constexpr std::size_t kSiteRecordBytes = 84;
inline constexpr std::size_t kMaxSiteFileBytes = 1 << 20;
inline constexpr std::string_view kPasswordTrailerMark{"LGPW1\0", 6};
// The longest protected password text the trailer holds.
inline constexpr std::size_t kMaxStoredPasswordBytes = 512;

// One site as the file holds it, before its password is opened.
struct StoredSite {
    std::string host;
    std::int32_t port = kDefaultFtpPort;
    std::string user;
    std::string plainPassword;      // an older file's password field
    std::string protectedPassword;  // the trailer's protected text
    friend bool operator==(const StoredSite&, const StoredSite&) = default;
};

struct SiteFileContents {
    std::vector<StoredSite> sites;
    std::vector<std::string> problems;  // empty for a sound file; never holds a password
};

// Reads the file's bytes by the rules above. Pure.
SiteFileContents parseSiteFile(std::span<const std::uint8_t> bytes);
// The bytes of a file holding `sites` in the layout this program writes; every site must pass
// `siteRecordProblem` (without its password), have no plain password and a protected password
// that `SecretProtector::isProtectedText` accepts or none. Empty when one does not. Pure.
std::string encodeSiteFile(std::span<const StoredSite> sites);

struct SiteFileReport {
    std::vector<std::string> problems;
    std::filesystem::path kept;   // the copy of a file with problems, empty when none was made
    int unreadablePasswords = 0;  // protected passwords this user's key could not open
    bool damaged() const { return !problems.empty(); }
};

struct SiteWriteResult {
    bool ok = false;
    std::string detail;  // why not, with the path; never holds a password
};

// "<programFolder>/lg".
std::filesystem::path siteFilePath(const std::filesystem::path& programFolder);

class SiteFile {
  public:
    // `protector` must outlive this object.
    SiteFile(std::filesystem::path file, protect::SecretProtector& protector);

    // The sites of the file; none when it does not exist or cannot be read (which `report` says,
    // apart from a missing file).
    std::vector<SiteRecord> read(SiteFileReport& report);
    // Replaces the file with `sites`, in order.
    SiteWriteResult write(const std::vector<SiteRecord>& sites);
    // Adds `site` after the sites the file holds; a site with the same host, port and user is
    // kept once: its record takes `site`'s password instead, and an identical one is left alone.
    SiteWriteResult append(const SiteRecord& site);

    const std::filesystem::path& path() const { return file_; }
    std::filesystem::path keptPath() const;  // "lg.bad"

  private:
    std::filesystem::path file_;
    protect::SecretProtector& protector_;
    // The last read found problems and no copy of the file could be kept: a write must keep one
    // before it replaces the file, or not replace it.
    bool keepBeforeReplace_ = false;
};

}  // namespace ftptool

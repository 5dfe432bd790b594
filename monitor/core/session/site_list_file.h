// The monitor's site list file "qksitelst.xml" (in the "cfg" folder of the monitor's folder).
//
// Layout, CR LF line ends, the texts in GBK (the file declares iso-8859-1, so each GBK byte is
// one character to the parser):
//   <?xml version="1.0" encoding="iso-8859-1"?>
//   <ROOT>
//   <ORVA id="0" name=".." protocol="1" ip_addr=".." cmd_port="5001" user=".." password=".."
//         ch_sum="3" sens_sum="1" bfreq_chn="0">            (one line in the file)
//   <DATAFMT chn_id="1" samp="100" phase="2" data_cnt="20"></DATAFMT>   (entries in use)
//   </ORVA>
//   </ROOT>
// id is the position in the list and is ignored when read. `& < > " '`, TAB, CR, LF and DEL in a
// value are written as character references, so any storable text reads back the same. The
// password is stored protected (platform/protect); a plain password in an older file is read as
// it stands and is protected at the next write. Server-mode sites keep the instrument's
// expected address in ip_addr; their user and password are neither written nor read.
//
// Reading applies these rules; a site or DATAFMT element that breaks them is skipped with a
// note on the console:
//   site: name non-empty, at most kSiteNameMaxBytes (GBK) and one folder name under the data
//         folder (siteNamePathProblem, data_directories.h), protocol 1 or 2, sens_sum >= 1,
//         ch_sum >= sens_sum, cmd_port 1..65535, at least one child element;
//         ip_addr, user and password are cut to kSiteTextMaxBytes;
//   DATAFMT: 1 <= chn_id <= 12, 1 <= samp <= kMaxSamplesPerSecond, phase 1 or 2,
//         1 <= data_cnt <= samp; it goes to entry chn_id - 1, a later one with the same chn_id
//         wins; blocks per second = samp / data_cnt rounded up.
// The file and its backup are read without waiting (platform/file/regular_file.h): a FIFO,
// device or folder in their place, or a symbolic link (the writer never leaves one there), is
// refused at once and named on the console, never followed or waited on.
// A load fails whole, leaving the caller's list as it was, when the file is missing, cannot be
// read, is not well-formed or is not a site list, or when the password key cannot be used
// (a key file that is refused, unreadable...). An existing file that fails to load is kept as
// "qksitelst.xml.bad" at once (lastError().kept), so the user can be told where it is: the bytes
// that were read are written there, and a file larger than any list (kMaxXmlFileBytes) is
// renamed there whole, so that keeping it never takes a second copy of its size. A FIFO, device
// or folder in the file's place is not kept, and no write replaces it. A stored password that
// this user's key cannot open (another user's key, another configuration folder, a damaged value) leaves that
// password empty and is kept in `SiteLinkRecord::keptPassword`; the writer writes it back byte for byte until
// a new password is entered for the site, so no rewrite loses it.
//
// Writing goes to a temporary file in the same folder, which is synced and renamed over the
// old file; a failed write leaves the old file as it was. Before the rename the old file is
// copied to "qksitelst.xml.bak" when this object loaded it (or wrote it) successfully, and to
// "qksitelst.xml.bad" otherwise (kept as a failed load keeps it: a file too large for a list is
// renamed aside), so a file that failed to load, or was never loaded, is never
// lost to a list that does not hold its sites. A symbolic link in its place is replaced, and what
// it names is left as it is. A backup that reads whole is replaced only when
// every site it holds is in the old file or was deleted (or renamed) by a write of this object:
// after a damaged list, the good backup outlives the new, shorter lists until the user restores
// it or deletes its sites. A list is written only when every site passes
// `checkSiteRecord`, and every password could be protected: nothing is ever written in the clear.
//
// Console texts and error details name sites and fields, never a password's value.
// Thread: GUI thread (one object per file).
#pragma once

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/config/site_link_record.h"
#include "platform/file/atomic_file.h"
#include "platform/file/regular_file.h"
#include "platform/protect/secret_protector.h"

namespace monitor {

enum class SiteListErrorCode {
    None,
    NotFound,        // load: the file does not exist
    Unreadable,      // load: the parser reported an error (cannot open, truncated, malformed)
    NotASiteList,    // load: a well-formed file whose document element is not ROOT
    KeyUnavailable,  // load: the password key cannot be used, so no password could be read
    InvalidSite,     // write: a site would not read back the same (see checkSiteRecord)
    CannotProtect,   // write: a password could not be protected
    CannotWrite,     // write: the temporary file, the copy of the old file or the rename failed
};

struct SiteListError {
    SiteListErrorCode code = SiteListErrorCode::None;
    std::string detail;  // human-readable; empty when code is None
    // A load that failed on an existing file: the copy kept aside ("qksitelst.xml.bad"), or
    // empty when the copy could not be made.
    std::filesystem::path kept;
    // Why, in the user's words, for the box that tells it, when the reader can say more than
    // that the file is damaged: KeyUnavailable (kKeyFileOpenText or kKeyFileUnusableText with the
    // key file filled in), or a file that was not read at all (kNotAFileText, kLinkText,
    // kTooLargeText); empty otherwise.
    std::string reason;
};

// Why a site list was not read at all.
inline constexpr std::string_view kNotAFileText = "它不是普通文件（可能是管道、设备或文件夹），没有读取。";
inline constexpr std::string_view kLinkText = "它是一个符号链接，没有读取。";
inline constexpr std::string_view kTooLargeText = "它大于1 MB，不是台站连接参数文件。";

// Why the stored passwords cannot be read, for the box at start-up. A key file that others may
// read: its path and mode (such as "0644"), and what to do, since the passwords may have been read.
inline constexpr std::string_view kKeyFileOpenText =
    "密钥文件%s的权限是%s，其他用户也能读取它，已保存的密码可能已被他人读取。"
    "请删除这个密钥文件（下次保存时会生成新的密钥），然后重新输入各台站的密码。";
// Any other key file that cannot be used: its path and the cause.
inline constexpr std::string_view kKeyFileUnusableText = "密钥文件%s不能使用：%s";

// "<monitorFolder>/cfg/qksitelst.xml".
std::filesystem::path siteListPath(const std::filesystem::path& monitorFolder);

// Why `record` cannot be stored so that it reads back as it is, or nullopt when it can: the
// reader's rules above, plus: in-use entry i has chn_id i + 1, texts convert to GBK and back
// unchanged and hold no control character other than TAB, CR and LF. The connection manager
// checks a site with this before it saves. The reason never holds the password.
std::optional<std::string> checkSiteRecord(const SiteLinkRecord& record);

class SiteListFile {
  public:
    // `protector` and `console` must outlive this object.
    SiteListFile(std::filesystem::path file, protect::SecretProtector& protector,
                 std::ostream& console = std::cerr);

    // Reads the file. 1: `list` now holds exactly the sites read (possibly none). 0: `list` is
    // left untouched and lastError() says why.
    int LoadSiteList(SiteList& list);

    // Rewrites the file with `list` (in list order). 1 written; 0 not written, the file on disk
    // as it was, and lastError() says why (the caller shows string 104).
    int WriteSiteList(const SiteList& list);

    // Reads the backup ("qksitelst.xml.bak") by the same rules. 1: `list` holds its sites; 0:
    // it is missing or does not read whole, and `list` is untouched. Nothing on disk changes.
    int LoadBackup(SiteList& list);
    // After a failed load: makes the backup the site list again. The file that failed stays kept
    // aside ("qksitelst.xml.bad"), the backup stays, and the list is written from the backup's
    // sites. 1: `list` holds them; 0: nothing changed and lastError() says why.
    int RestoreBackup(SiteList& list);

    const SiteListError& lastError() const { return lastError_; }
    const std::filesystem::path& path() const { return file_; }
    std::filesystem::path backupPath() const;  // "qksitelst.xml.bak"
    std::filesystem::path keptPath() const;    // "qksitelst.xml.bad"

  private:
    enum class DiskState { Unknown, Failed, Good };

    int fail(SiteListErrorCode code, std::string detail);
    // A failed load: the state, the error, and the existing file kept aside (keepAside). 0.
    int failedLoad(SiteListError error, const file::ReadResult& read);
    // Keeps the file that `read` read (or refused) as "qksitelst.xml.bad": the bytes read are
    // written there; a file too large to read is renamed there; anything else is not kept.
    file::WriteResult keepAside(const file::ReadResult& read);

    // Reads `path` by the reader's rules into `out` (untouched on failure); code None when read.
    // `read`, when given, receives the file as it was read (its bytes, or why it was not).
    SiteListError readSites(const std::filesystem::path& path, SiteList& out,
                            file::ReadResult* read = nullptr);
    // Whether the old file may take the backup's place (see the header comment).
    bool mayReplaceBackup();

    std::filesystem::path file_;
    protect::SecretProtector& protector_;
    std::ostream& console_;
    DiskState disk_ = DiskState::Unknown;
    std::vector<std::string> diskSites_;  // names of the list this object last loaded or wrote
    std::set<std::string> deletedSites_;  // names that a write of this object left out
    SiteListError lastError_;
};

}  // namespace monitor

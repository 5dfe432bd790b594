// SiteStore: the session's list of instrument sites and what comes with reading it: the site list
// file (read once per document), the restore of its backup when the list is damaged, and the
// passwords stored there that this user's key cannot open (named once after reading, asked for
// before such a site connects).
//
// The connection manager edits the list and writes the file itself (it is given the list through
// the document). Boxes and the password question go through the `DocumentUi` it is given. GUI
// thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/config/site_link_record.h"

namespace monitor {

class DocumentUi;
class SiteListFile;

// The box after loading a site list whose stored passwords of some sites this user's key cannot
// open; the site names follow, one a line.
inline constexpr std::string_view kPasswordsUnreadableText =
    "以下台站保存的密码无法在当前用户下读取（可能由其他用户或在其他配置目录下保存），"
    "连接时将要求输入密码；在连接管理中输入新密码并更新即可保存：";
// The box after a site list that exists could not be loaded: the file, then the copy kept aside
// (kSiteListNotKeptText when none could be made). The sites then start empty.
inline constexpr std::string_view kSiteListDamagedText = "台站连接参数文件已损坏，不能读取：";
inline constexpr std::string_view kSiteListKeyUnusableText = "保存密码的密钥不能使用，台站连接参数未读取：";
inline constexpr std::string_view kSiteListKeptText = "原文件已另存为：";
inline constexpr std::string_view kSiteListNotKeptText = "原文件未能另存，请自行备份后再修改连接。";
// Added to that box, which then asks Yes/No, when the backup of the list reads whole: the
// backup's path and its number of sites follow. Yes makes the backup the site list again.
inline constexpr std::string_view kSiteListBackupGoodText = "上次保存的备份完好，可以恢复：";
inline constexpr std::string_view kSiteListBackupSitesText = "个台站。是否用备份恢复台站连接参数？";
// The box when restoring the backup failed; the reason follows. The sites then start empty.
inline constexpr std::string_view kSiteListNotRestoredText = "未能用备份恢复台站连接参数：";
// The question before connecting such a site: "%s" is the site's name.
inline constexpr std::string_view kEnterPasswordText = "台站%s保存的密码无法读取，请输入登录密码：";

class SiteStore {
  public:
    // `ui` must outlive the store; `file` too (may be null: no site list file).
    SiteStore(DocumentUi& ui, SiteListFile* file);
    SiteStore(const SiteStore&) = delete;
    SiteStore& operator=(const SiteStore&) = delete;

    // Reads the site list file, once (a second call does not read it again and appends nothing):
    // a list that exists but could not be read is named in a box, which offers to restore the
    // backup when the list is damaged and the backup reads whole; then the sites whose stored
    // passwords cannot be read here are named in one box.
    void load();

    SiteList& sites() { return sites_; }
    const SiteList& sites() const { return sites_; }
    // Whether `site` is an entry of the list now.
    bool contains(const CQKSitelinkObj* site) const;

    // The password to log in to `site` with. Nothing to ask (nullopt in `entered`) when its stored
    // password can be read; otherwise the user is asked for it (kEnterPasswordText). False when
    // the user gave none: then the site cannot log in.
    bool loginPassword(const SiteLinkRecord& site, std::optional<std::string>& entered);

  private:
    void tellNotRead();
    void tellUnreadablePasswords();

    DocumentUi& ui_;
    SiteListFile* file_;
    bool read_ = false;
    SiteList sites_;
};

}  // namespace monitor

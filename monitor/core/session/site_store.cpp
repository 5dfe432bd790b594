#include "monitor/core/session/site_store.h"

#include <algorithm>
#include <iostream>

#include "monitor/core/session/document_ui.h"
#include "monitor/core/session/site_list_file.h"
#include "platform/text/printf_format.h"

namespace monitor {

SiteStore::SiteStore(DocumentUi& ui, SiteListFile* file) : ui_(ui), file_(file) {}

void SiteStore::load() {
    // Read once per document: a second new-document step must not append the file's sites again.
    if (read_ || file_ == nullptr) return;
    read_ = true;
    if (file_->LoadSiteList(sites_) == 0) {
        std::cerr << "site list not read: " << file_->lastError().detail << '\n';
        tellNotRead();
    }
    tellUnreadablePasswords();
}

void SiteStore::tellNotRead() {
    const SiteListError& error = file_->lastError();
    if (error.code == SiteListErrorCode::NotFound) return;  // a first start: nothing to tell
    std::string text(error.code == SiteListErrorCode::KeyUnavailable ? kSiteListKeyUnusableText
                                                                     : kSiteListDamagedText);
    text += "\n" + file_->path().string() + "\n";
    if (!error.reason.empty()) text += error.reason + "\n";
    if (error.kept.empty()) {
        text += kSiteListNotKeptText;
    } else {
        text += std::string(kSiteListKeptText) + "\n" + error.kept.string();
    }
    // A damaged list beside a backup that reads whole: the user chooses; the backup stays either way.
    SiteList backup;
    const bool damaged =
        error.code == SiteListErrorCode::Unreadable || error.code == SiteListErrorCode::NotASiteList;
    if (!damaged || file_->LoadBackup(backup) == 0) {
        ui_.messageBox(0, text, BoxButtons::Ok);
        return;
    }
    text += "\n" + std::string(kSiteListBackupGoodText) + "\n" + file_->backupPath().string() + "\n" +
            std::to_string(backup.size()) + std::string(kSiteListBackupSitesText);
    if (ui_.messageBox(0, text, BoxButtons::YesNo) != BoxAnswer::Yes) return;
    if (file_->RestoreBackup(sites_) == 0) {
        ui_.messageBox(0, std::string(kSiteListNotRestoredText) + "\n" + file_->lastError().detail,
                       BoxButtons::Ok);
    }
}

void SiteStore::tellUnreadablePasswords() {
    std::string names;
    for (const auto& site : sites_) {
        if (site->record.passwordUnreadable()) names += "\n" + site->record.name;
    }
    if (!names.empty()) ui_.messageBox(0, std::string(kPasswordsUnreadableText) + names, BoxButtons::Ok);
}

bool SiteStore::contains(const CQKSitelinkObj* site) const {
    return std::any_of(sites_.begin(), sites_.end(), [site](const auto& s) { return s.get() == site; });
}

bool SiteStore::loginPassword(const SiteLinkRecord& site, std::optional<std::string>& entered) {
    entered.reset();
    if (!site.passwordUnreadable()) return true;
    // A login with an empty password would only be refused: ask for the one that cannot be read.
    entered = ui_.askPassword(
        site.name,
        text::formatPrintf(kEnterPasswordText, {site.name}).value_or(std::string(kEnterPasswordText)));
    return entered && !entered->empty();
}

}  // namespace monitor

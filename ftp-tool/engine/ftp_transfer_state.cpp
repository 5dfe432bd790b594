/*
 * Holds the data that the interface thread and a run's worker exchange, apart from the atomics in
 * the header. Setters move a value in under one mutex and getters return a copy, so no reference
 * to guarded data leaves the lock. Each call locks on its own: two getters in a row may see
 * different moments. The mutex is not recursive, so a method holding it must not call another that
 * locks it.
 */
#include "ftp-tool/engine/ftp_transfer_state.h"

#include "platform/protect/secret_memory.h"

namespace ftptool {

void FtpTransferState::setJob(TransferJob job) {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
}

TransferJob FtpTransferState::job() const {
    std::lock_guard lock(mutex_);
    return job_;
}

// Copies just the options, sparing the caller a copy of the job's whole item list.
ConvertOptions FtpTransferState::convertOptions() const {
    std::lock_guard lock(mutex_);
    return job_.convert;
}

void FtpTransferState::setStatusText(std::string text) {
    std::lock_guard lock(mutex_);
    statusText_ = std::move(text);
}

std::string FtpTransferState::statusText() const {
    std::lock_guard lock(mutex_);
    return statusText_;
}

void FtpTransferState::appendResult(TransferResult result) {
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(result));
}

std::vector<TransferResult> FtpTransferState::results() const {
    std::lock_guard lock(mutex_);
    return results_;
}

// The job and the status text are left as they are; a new run replaces them through their own
// setters.
void FtpTransferState::clearRun() {
    std::lock_guard lock(mutex_);
    results_.clear();
    tally_ = {};
}

void FtpTransferState::countDone() {
    std::lock_guard lock(mutex_);
    ++tally_.done;
}

void FtpTransferState::countSkipped() {
    std::lock_guard lock(mutex_);
    ++tally_.skipped;
}

void FtpTransferState::countFailed(std::string displayName) {
    std::lock_guard lock(mutex_);
    tally_.failed.push_back(std::move(displayName));
}

void FtpTransferState::countLeftOnServer(std::string remotePath) {
    std::lock_guard lock(mutex_);
    tally_.leftOnServer.push_back(std::move(remotePath));
}

// Leaves the done count alone, since the download itself succeeded. Three files fetched with one
// failed conversion give done 3 and one name here, and allDone() is then false.
void FtpTransferState::countConvertFailed(std::string displayName) {
    std::lock_guard lock(mutex_);
    tally_.convertFailed.push_back(std::move(displayName));
}

RunTally FtpTransferState::tally() const {
    std::lock_guard lock(mutex_);
    return tally_;
}

void FtpTransferState::setHostText(std::string host) {
    std::lock_guard lock(mutex_);
    hostText_ = std::move(host);
}

std::string FtpTransferState::hostText() const {
    std::lock_guard lock(mutex_);
    return hostText_;
}

void FtpTransferState::setSavedSite(std::optional<SiteLogin> site) {
    std::lock_guard lock(mutex_);
    // Wiping must come before the assignment, which may release or reuse the old string's memory
    // while the password is still in it.
    if (savedSite_) protect::wipe(savedSite_->password);  // the replaced password goes for good
    savedSite_ = std::move(site);
}

// The copy includes the password, so the caller has to wipe it after use, as DisconnectSite does.
std::optional<SiteLogin> FtpTransferState::savedSite() const {
    std::lock_guard lock(mutex_);
    return savedSite_;
}

}  // namespace ftptool

#include "ftp-tool/engine/transfer_driver.h"

#include <vector>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/transfer_workers.h"

namespace ftptool {

TransferDriver::TransferDriver(CFtpSession& session, TransferUi& ui) : session_(session), ui_(ui) {}

TransferDriver::~TransferDriver() {
    shutdown();
}

bool TransferDriver::start(TransferDirection direction) {
    if (active_ || worker_.joinable()) return false;
    FtpTransferState& state = session_.state();
    direction_ = direction;
    cancelled_ = false;
    state.phase = RunPhase::Running;
    state.setStatusText({});
    state.progressPos = 0;
    if (FileView* view = session_.fileView()) view->setEnabled(false);

    channel_.open();
    workerEnded_ = false;
    active_ = true;
    worker_ = std::thread([this, direction] {
        if (direction == TransferDirection::Download) {
            DownloadThreadProc(session_, channel_);
        } else {
            UploadThreadProc(session_, channel_);
        }
        workerEnded_ = true;
    });
    return true;
}

TransferDriver::Tick TransferDriver::poll() {
    if (active_) channel_.presentPending(ui_);
    const FtpTransferState& state = session_.state();
    Tick tick;
    tick.statusText = state.statusText();
    tick.progressPos = state.progressPos;
    tick.workerEnded = workerEnded_;
    tick.dialogOpen = active_ && !cancelled_ && state.runGoing() && !tick.workerEnded;
    return tick;
}

bool TransferDriver::canCancel() const {
    return active_ && session_.state().phase.load() == RunPhase::Running;
}

void TransferDriver::cancel() {
    if (!active_) return;
    FtpTransferState& state = session_.state();
    cancelled_ = true;
    state.phase = RunPhase::Cancelled;
    channel_.close();
    session_.client().wake();
}

void TransferDriver::join() {
    if (worker_.joinable()) worker_.join();
}

std::string TransferDriver::endText(const RunTally& tally) const {
    const bool download = direction_ == TransferDirection::Download;
    if (tally.allDone() && tally.leftOnServer.empty())
        return formatString(download ? kDownloadDoneString : kUploadDoneString, {});
    const auto failed = static_cast<int>(tally.failed.size());
    // A download run that converts counts the failed downloads and the failed conversions apart.
    std::string text =
        download && session_.state().convertOptions().any()
            ? formatString(kDownloadConvertEndedString,
                           {tally.done, tally.skipped, failed, static_cast<int>(tally.convertFailed.size())})
            : formatString(download ? kDownloadEndedString : kUploadEndedString,
                           {tally.done, tally.skipped, failed});
    // The failed files by name, the failed downloads first; a long list is cut, the counts above
    // stay whole.
    std::vector<std::string> names = tally.failed;
    names.insert(names.end(), tally.convertFailed.begin(), tally.convertFailed.end());
    constexpr std::size_t kNamesShown = 20;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += "\n" + names[i];
    if (names.size() > kNamesShown) text += "\n...";
    // Every partial file still on the server, so that the user can delete it.
    for (const std::string& path : tally.leftOnServer)
        text += "\n" + formatString(kLeftOnServerString, {path});
    return text;
}

void TransferDriver::finish() {
    if (!active_) return;
    join();
    active_ = false;
    FtpTransferState& state = session_.state();
    state.phase = RunPhase::Idle;
    const bool download = direction_ == TransferDirection::Download;
    // Whatever the worker handed over last (message pane lines) comes before the run's end.
    channel_.presentPending(ui_);
    if (cancelled_)
        ui_.showLogMessage(formatString(download ? kDownloadCancelledString : kUploadCancelledString, {}));
    if (!state.connected) ui_.showLogMessage(formatString(kSiteClosedString, {state.hostText()}));
    // The end box after a run that went to its end on a sound connection, and after any run
    // that left a partial file on the server, which the user must hear of.
    const RunTally tally = state.tally();
    if ((state.connected && !cancelled_) || !tally.leftOnServer.empty()) {
        const int id = download ? kDownloadDoneString : kUploadDoneString;
        ui_.showMessage(id, endText(tally));
    }
    FileView* view = session_.fileView();
    if (view == nullptr) return;
    view->setEnabled(true);
    view->listAgainAfterRun(direction_);
}

void TransferDriver::shutdown() {
    if (!active_ && !worker_.joinable()) return;
    cancel();
    channel_.close();
    join();
    active_ = false;
    session_.state().phase = RunPhase::Idle;
}

}  // namespace ftptool

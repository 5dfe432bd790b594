#include "ftp-tool/engine/transfer_driver.h"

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
    if (direction == TransferDirection::Download) {
        state.downloadFinished = false;
        state.downloadRunning = true;
    } else {
        state.uploadFinished = false;
        state.uploadRunning = true;
    }
    state.transferIdle = false;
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
    const bool finished = direction_ == TransferDirection::Download ? state.downloadFinished.load()
                                                                    : state.uploadFinished.load();
    tick.dialogOpen = active_ && !cancelled_ && !finished && state.connected && !tick.workerEnded;
    return tick;
}

bool TransferDriver::canCancel() const {
    const FtpTransferState& state = session_.state();
    return active_ && !(state.uploadFinished && state.downloadFinished);
}

void TransferDriver::cancel() {
    if (!active_) return;
    FtpTransferState& state = session_.state();
    cancelled_ = true;
    state.uploadRunning = false;
    state.downloadRunning = false;
    state.uploadFinished = true;
    state.downloadFinished = true;
    channel_.close();
    session_.client().wake();
}

void TransferDriver::join() {
    if (worker_.joinable()) worker_.join();
}

void TransferDriver::finish() {
    if (!active_) return;
    join();
    active_ = false;
    FtpTransferState& state = session_.state();
    state.transferIdle = true;
    const bool download = direction_ == TransferDirection::Download;
    // Whatever the worker handed over last (a message pane line) comes before the run's end.
    channel_.presentPending(ui_);
    if (cancelled_)
        ui_.showLogMessage(formatString(download ? kDownloadCancelledString : kUploadCancelledString, {}));
    if (!state.connected) {
        ui_.showLogMessage(formatString(kSiteClosedString, {state.hostText()}));
    } else if (!cancelled_) {
        const int done = download ? kDownloadDoneString : kUploadDoneString;
        ui_.showMessage(done, formatString(done, {}));
    }
    FileView* view = session_.fileView();
    if (view == nullptr) return;
    view->setEnabled(true);
    for (const TransferResult& result : state.results()) {
        if (download) {
            view->AddToLocalList(result, result.sizeText);
        } else {
            view->AddToRemoteList(result, result.sizeText);
        }
    }
}

void TransferDriver::shutdown() {
    if (!active_ && !worker_.joinable()) return;
    cancel();
    channel_.close();
    join();
    active_ = false;
    session_.state().transferIdle = true;
}

}  // namespace ftptool

// The interface thread's side of a transfer run, without the windows: what RunDownload and
// RunUpload do around the progress dialog (ftp-tool/ui/transfer_run.h).
//
// A run: `start` puts the state's phase to Running, empties the status text, disables the view
// and starts one worker; the interface thread then calls `poll` every 200 ms, which shows the
// worker's questions, boxes and pane lines and tells what the dialog shows; once `poll` reports
// the worker ended, `finish` joins it, reports the end and has the view list again the folder the
// run wrote into.
//
// What holds at every step:
// - never two workers: `start` refuses while the previous one has not been finished;
// - a worker is never killed: a cancel (or the program's end) stops it between blocks, wakes any
//   wait of the FTP client and answers a question it is waiting on with No;
// - the phase is Idle again only after the worker has ended, so that no other command uses the
//   connection while the worker still may;
// - the view lists its folder again only after the worker has ended, exactly once;
// - a cancelled run says so in the message pane, never with the completion box; a run that lost
//   the connection writes message 159 with the host;
// - the completion box says done (155, 156) only when every file of the run was done (and, when
//   the run converts, converted); otherwise it counts the files done, skipped and failed (a run
//   that converts: failed to download and failed to convert) and names the failed ones;
// - a run that left a partly uploaded file on the server (it could not be deleted) ends with the
//   completion box naming it, cancelled or not, connected or not.
//
// Interface thread only. The session, the user interface and the view must outlive the driver.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/transfer_operations.h"
#include "ftp-tool/engine/worker_ui_channel.h"

namespace ftptool {

class TransferDriver {
  public:
    // How often the interface thread polls a run.
    static constexpr int kPollIntervalMs = 200;

    // `ui` is the interface thread's user interface (real boxes); the worker reaches it through
    // the driver's channel.
    TransferDriver(CFtpSession& session, TransferUi& ui);
    // Stops a run that is still going and waits for its worker (see `shutdown`).
    ~TransferDriver();
    TransferDriver(const TransferDriver&) = delete;
    TransferDriver& operator=(const TransferDriver&) = delete;

    // Starts a run in one direction with the job the view set. False, with nothing changed, when
    // a run has not been finished yet.
    bool start(TransferDirection direction);

    struct Tick {
        std::string statusText;
        int progressPos = 0;
        bool dialogOpen = false;   // the progress dialog stays shown
        bool workerEnded = false;  // time for `finish`
    };
    // One poll: shows what the worker waits to show, and reports.
    Tick poll();

    // Whether the cancel button acts: a run is going (not ended, not cancelled).
    bool canCancel() const;
    // Stops the run (the user confirmed the cancel): the phase Cancelled, the worker woken. The
    // dialog closes; polling goes on until the worker has ended.
    void cancel();
    // Once `poll` reported the worker ended: joins it, sets the phase Idle, writes the
    // cancellation or the lost connection to the message pane, shows the completion box (see
    // above), enables the view and has it list its folder again.
    void finish();
    // For the program's end, without polling: stops the run, waits for the worker, sets the
    // phase Idle; no message, nothing handed to the view.
    void shutdown();

    bool active() const { return active_; }
    bool cancelled() const { return cancelled_; }
    bool workerEnded() const { return workerEnded_.load(); }
    TransferDirection direction() const { return direction_; }

  private:
    void join();
    // The completion box's text for the run's tally.
    std::string endText(const RunTally& tally) const;

    CFtpSession& session_;
    TransferUi& ui_;
    WorkerUiChannel channel_;
    std::thread worker_;
    std::atomic<bool> workerEnded_{true};
    bool active_ = false;
    bool cancelled_ = false;
    TransferDirection direction_ = TransferDirection::Download;
};

}  // namespace ftptool

// The one transfer state of the FTP tool, shared by the interface thread and a transfer run's
// worker thread.
//
// A run is one value, `phase`: Idle → Running (the driver, before it starts the worker) → Ended
// (the worker, when it has walked its items) or Cancelled (the user, or the program's end) →
// Idle again once the worker has ended and been joined (the driver), so that nothing else uses
// the connection while the worker still may (see transfer_driver.h). `connected` and the
// progress position are atomics too; the job, the texts, the results and the tally are guarded
// by a mutex and handed out as copies. `results` and the tally are read only after the worker
// has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ftp-tool/engine/convert_options.h"
#include "ftp-tool/engine/transfer_result.h"

namespace ftptool {

// A remote item's name: the server's bytes (sent back as they are) and the display text.
struct RemoteName {
    std::string bytes;
    std::string text;  // UTF-8; also the local name of a downloaded item
};

enum class TransferDirection { Download, Upload };

// One item of a run: a file, or (downloads only) a folder.
struct TransferItem {
    // Download: the remote item's name. Upload: `text` is the local file's name (UTF-8) and
    // `bytes` its name on the wire.
    RemoteName name;
    std::int32_t listIndex = 0;     // the item's row in the list it came from
    std::int64_t expectedSize = 0;  // bytes, for the progress bar
    bool folder = false;

    bool operator==(const TransferItem&) const = default;
};

// What the view fills in before it starts a run.
struct TransferJob {
    std::string localFolder;   // UTF-8 path of the local folder
    std::string remoteFolder;  // remote folder (bytes), ending in "/"
    std::vector<TransferItem> items;
    ConvertOptions convert;  // downloads only
};

enum class RunPhase { Idle, Running, Ended, Cancelled };

// What a run came to, file by file (files inside a downloaded folder included).
struct RunTally {
    int done = 0;
    // Not transferred on purpose: a name that cannot be used here, or a file the user chose not
    // to overwrite.
    int skipped = 0;
    // Display names of the files that failed: refused, cut short or not written.
    std::vector<std::string> failed;
    // Remote paths (display text) of partly uploaded files that could not be deleted and are
    // still on the server.
    std::vector<std::string> leftOnServer;
    // Display names of the files downloaded whole (counted done) whose conversion failed.
    std::vector<std::string> convertFailed;

    bool allDone() const { return skipped == 0 && failed.empty() && convertFailed.empty(); }
};

// The login of the site with which the site manager connected (used to reconnect).
struct SiteLogin {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
};

class FtpTransferState {
  public:
    std::atomic<bool> connected{false};  // an FTP connection is open
    std::atomic<RunPhase> phase{RunPhase::Idle};
    // Position of the progress bar in its range 0..100 (the worker writes, the dialog polls).
    std::atomic<int> progressPos{0};

    // No run is active (the frame's commands need this).
    bool transferIdle() const { return phase.load() == RunPhase::Idle; }
    // The run goes on: not ended, not cancelled, still connected (the worker checks this between
    // blocks and items).
    bool runGoing() const { return phase.load() == RunPhase::Running && connected.load(); }

    void setJob(TransferJob job);
    TransferJob job() const;
    ConvertOptions convertOptions() const;

    // The progress dialog's status text (the worker writes, the dialog polls).
    void setStatusText(std::string text);
    std::string statusText() const;

    void appendResult(TransferResult result);
    std::vector<TransferResult> results() const;

    // The run's tally; `clearRun` empties it and the results before a run.
    void clearRun();
    void countDone();
    void countSkipped();
    void countFailed(std::string displayName);
    void countLeftOnServer(std::string remotePath);
    void countConvertFailed(std::string displayName);
    RunTally tally() const;

    // Host of the last successful connection; empty after a failed one.
    void setHostText(std::string host);
    std::string hostText() const;

    void setSavedSite(std::optional<SiteLogin> site);
    std::optional<SiteLogin> savedSite() const;

  private:
    mutable std::mutex mutex_;
    TransferJob job_;
    std::string statusText_;
    std::vector<TransferResult> results_;
    RunTally tally_;
    std::string hostText_;
    std::optional<SiteLogin> savedSite_;
};

}  // namespace ftptool

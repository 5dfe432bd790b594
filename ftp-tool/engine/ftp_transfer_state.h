// The one transfer state of the FTP tool, shared by the interface thread and a transfer run's
// worker thread.
//
// Flags are atomics: each is written by one side and polled by the other (the worker per block
// and per item, the interface thread every 200 ms). The lists, texts and results are guarded by
// a mutex and handed out as copies. Ordering the flags relies on:
// - the driver sets its running flag and clears its finished flag before it starts the worker;
// - the worker sets its finished flag before it clears its running flag;
// - a cancel clears both running flags and sets both finished flags; `transferIdle` is set again
//   only once the worker has ended, so that nothing else uses the connection while it still
//   may (see transfer_driver.h).
// `results` is handed to the view only after the worker has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ftp-tool/engine/transfer_result.h"

namespace ftptool {

// A remote item's name: the server's bytes (sent back as they are) and the display text.
struct RemoteName {
    std::string bytes;
    std::string text;  // UTF-8; also the local name of a downloaded item
};

// The conversion options of a download (the download dialog sets them).
struct ConvertOptions {
    std::int32_t convertEvt = 0;
    std::int32_t convertSac = 0;
    std::int32_t convertText = 0;
    std::string outputFolder;  // UTF-8 path

    bool any() const { return convertEvt != 0 || convertSac != 0 || convertText != 0; }
};

// What the view fills in before it starts a run.
struct TransferJob {
    std::string localFolder;   // UTF-8 path of the local folder
    std::string remoteFolder;  // remote folder (bytes), ending in "/"
    std::vector<RemoteName> downloadNames;
    std::vector<std::int32_t> downloadIndexes;
    std::vector<std::int32_t> downloadKinds;  // item data of each download item: 1 marks a folder
    std::vector<std::string> uploadNames;     // UTF-8 names of local files
    std::vector<std::int32_t> uploadIndexes;
    std::vector<std::int64_t> transferSizes;  // expected size in bytes of each item
    ConvertOptions convert;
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
    std::atomic<bool> connected{false};        // an FTP connection is open
    std::atomic<bool> transferIdle{true};      // no transfer run is active
    std::atomic<bool> downloadRunning{false};  // a download run is active
    std::atomic<bool> uploadRunning{false};    // an upload run is active
    std::atomic<bool> downloadFinished{true};  // the download run has ended
    std::atomic<bool> uploadFinished{true};    // the upload run has ended
    // Position of the progress bar in its range 0..100 (the worker writes, the dialog polls).
    std::atomic<int> progressPos{0};

    void setJob(TransferJob job);
    TransferJob job() const;
    ConvertOptions convertOptions() const;

    // The progress dialog's status text (the worker writes, the dialog polls).
    void setStatusText(std::string text);
    std::string statusText() const;

    void appendResult(TransferResult result);
    void clearResults();
    std::vector<TransferResult> results() const;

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
    std::string hostText_;
    std::optional<SiteLogin> savedSite_;
};

}  // namespace ftptool

// The operations that move one file down, one file up, or a whole remote folder down. The
// transfer workers run them (transfer_workers.h).
//
// Each ends in a status of its own: a cancelled, short or failed transfer is never reported as
// done, never recorded in the results and never converted.
// - A download goes into a temporary file beside the target, which replaces the target only when
//   the transfer is done: the server's final reply was positive and the byte count agrees with
//   the size the server gave. Otherwise the temporary file goes and an existing file stays as it
//   was. A file of 0 bytes leaves no local file (an existing one the user agreed to overwrite is
//   removed) and is not recorded.
// - Names from the server never take a path out of the chosen folder (local_path.h); a folder
//   download does not walk into symbolic links, nor into a local folder that is a link, and
//   stops at `kMaxFolderDepth` levels below the folder chosen.
// - The operations stop between blocks when their run is stopped: `transferIdle` set, the run's
//   running flag cleared or its finished flag set (a cancel), or `connected` cleared.
// - A failed connection clears `connected` when the control connection is gone; a transfer that
//   failed on a connection that is still sound leaves it set, and the run goes on.
//
// Worker thread (or any one thread that owns the session's client for the time).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/transfer_ui.h"

namespace ftptool {

enum class TransferDirection { Download, Upload };

enum class TransferStatus {
    Done,       // moved completely (or, for a folder, walked to its end)
    Declined,   // the user answered No to overwriting
    Cancelled,  // the run was stopped
    Refused,    // the server refused the file
    Failed,     // the connection failed, the transfer was cut short, or the local file failed
};

struct TransferOutcome {
    TransferStatus status = TransferStatus::Failed;
    std::uint64_t bytes = 0;  // bytes moved

    bool done() const { return status == TransferStatus::Done; }
};

// What an operation works with: the session (state, client, converter), the user interface of the
// thread it runs on, and the run it belongs to.
struct TransferContext {
    CFtpSession& session;
    TransferUi& ui;
    TransferDirection direction = TransferDirection::Download;
};

inline constexpr int kMaxFolderDepth = 32;

// True when the context's run has been stopped (see above).
bool runStopped(CFtpSession& session, TransferDirection direction);

// Downloads `remotePath` into `localPath`. `expectedSize` drives the progress bar. The file is
// recorded (list index, size text) when it was new and `noRecord` is false.
TransferOutcome DownloadOneFile(TransferContext& context, const std::string& remotePath,
                                const std::filesystem::path& localPath, const std::string& displayName,
                                std::int32_t listIndex, std::int64_t expectedSize, bool noRecord);

// Uploads `localPath` to `remotePath`, after asking when the remote file exists (a listing of
// its folder tells). Recorded when the remote file was new.
TransferOutcome UploadOneFile(TransferContext& context, const std::filesystem::path& localPath,
                              const std::string& remotePath, const std::string& displayName,
                              std::int32_t listIndex, std::int64_t expectedSize);

// Downloads the files of `remoteFolder` into `localFolder` (asked first when it exists, else
// made), then its sub-folders depth first in listing order. Files inside are never recorded;
// each completed one is converted when a conversion option is set. `depth` counts the levels
// below the folder the user chose.
TransferStatus DownloadFolder(TransferContext& context, const std::string& remoteFolder,
                              const std::filesystem::path& localFolder, int depth = 0);

// Appends {list index, size text} to the run's results.
void RecordTransferResult(FtpTransferState& state, std::int32_t listIndex, std::string sizeText);

// `folder` + `name` for remote paths: exactly one "/" between them.
std::string remoteChildPath(const std::string& folder, const std::string& name);

}  // namespace ftptool

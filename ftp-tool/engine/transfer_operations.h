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
// - An upload deletes on the server only what it wrote there. A STOR the server refused (no 1xx
//   reply to it) wrote nothing: the server's file under the name, if any, stays as it was. Once
//   the server accepted the STOR, an upload that does not end done (cancelled, cut short, or the
//   local file failed) leaves no partial file under the name: it is deleted, after logging in
//   again when the control connection went with the transfer (over an existing remote file the
//   server had already replaced it). A partial file that cannot be deleted is named in the run's
//   tally as left on the server.
// - Only a regular file is uploaded: the local file is opened without waiting and without
//   following a link (platform/file/regular_file.h); anything else (a FIFO, a device, a socket, a link)
//   is skipped with a line in the message pane that names it.
// - Names from the server never take a path out of the chosen folder (local_path.h); a name that
//   cannot be used (not a plain local name, or holding a control character that no FTP command
//   can carry) is skipped with a line in the message pane, and the run goes on. A folder
//   download does not walk into symbolic links, nor into a local folder that is a link, and
//   stops at `kMaxFolderDepth` levels below the folder chosen.
// - Failures are shown in a box that names the file in the tool's own words, the FTP client's
//   text after them.
// - Every file is counted in the run's tally (done, skipped, failed), files inside a downloaded
//   folder included; a file downloaded whole whose conversion fails counts as done and as a
//   failed conversion.
// - The operations stop between blocks when their run no longer goes on (`runGoing`: cancelled,
//   ended, or `connected` cleared).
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

enum class TransferStatus {
    Done,       // moved completely (or, for a folder, walked to its end)
    Declined,   // the user answered No to overwriting
    Skipped,    // not a file that can be uploaded (not a regular file); named in the message pane
    Cancelled,  // the run was stopped
    Refused,    // the server refused the file
    Failed,     // the connection failed, the transfer was cut short, or the local file failed
};

struct TransferOutcome {
    TransferStatus status = TransferStatus::Failed;
    std::uint64_t bytes = 0;  // bytes moved

    bool done() const { return status == TransferStatus::Done; }
};

// What an operation works with: the session (state, client, converter), the user interface of
// the thread it runs on, and whether the run converts its completed downloads (beginConversion).
struct TransferContext {
    CFtpSession& session;
    TransferUi& ui;
    bool convert = false;
};

inline constexpr int kMaxFolderDepth = 32;

// True when the session's run no longer goes on (see above).
bool runStopped(CFtpSession& session);

// At the start of a download run: when `options` (the run's, from its job) choose any output and
// the session has a converter, hands them to it and returns true: the run converts.
bool beginConversion(CFtpSession& session, const ConvertOptions& options);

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

// Counts a file's outcome in the run's tally: done, skipped (declined or skipped), failed
// (refused or failed); a cancelled file is not counted.
void CountOutcome(FtpTransferState& state, const TransferOutcome& outcome, const std::string& displayName);

// Downloads one item of a run, counts it in the tally and, when it completed and the run
// converts, converts it (a failed conversion counted apart, its lines in the message pane): the
// one rule for a file of its own and for one inside a folder. `noRecord`: as for
// DownloadOneFile.
TransferOutcome DownloadAndConvert(TransferContext& context, const std::string& remotePath,
                                   const std::filesystem::path& localPath, const std::string& displayName,
                                   std::int32_t listIndex, std::int64_t expectedSize, bool noRecord);

// Skips a name that cannot be used (see above): true, with the line in the message pane and the
// tally counted, when `localName` is not a plain local name or `remoteName` holds a control
// character.
bool SkipUnusableName(TransferContext& context, const std::string& remoteName, const std::string& localName);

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

/*
 * Walks a download or upload job on the worker thread, one item after another. Both loops take a
 * copy of the job, look for a stop before each item, pass over names that cannot be used and hand
 * the rest to the transfer operations through a TransferContext. Progress and the run's phase go
 * through the FtpTransferState that the session holds.
 */
#include "ftp-tool/engine/transfer_workers.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/local_path.h"
#include "ftp-tool/engine/transfer_operations.h"

namespace ftptool {
namespace {

std::filesystem::path folderPath(const std::string& utf8) {
    // Going through u8string makes the path constructor read the bytes as UTF-8, not in the
    // platform's narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The worker has walked its items: the run has ended, unless it was cancelled meanwhile.
void endRun(FtpTransferState& state) {
    RunPhase running = RunPhase::Running;
    // Test and change are one atomic step, so a cancel arriving just before is not overwritten
    // with Ended.
    state.phase.compare_exchange_strong(running, RunPhase::Ended);
}

}  // namespace

int DownloadThreadProc(CFtpSession& session, TransferUi& ui) {
    FtpTransferState& state = session.state();
    state.clearRun();
    const TransferJob job = state.job();
    TransferContext context{session, ui, beginConversion(session, job.convert)};
    for (const TransferItem& item : job.items) {
        // A stop still reaches endRun below, whose exchange changes nothing once the phase has
        // left Running.
        if (runStopped(session)) break;
        if (SkipUnusableName(context, item.name.bytes, item.name.text)) continue;
        const std::string remotePath = remoteChildPath(job.remoteFolder, item.name.bytes);
        const std::optional<std::filesystem::path> localPath =
            localChildPath(folderPath(job.localFolder), item.name.text);
        // An item without a local path is passed over, and the run goes on with the next one.
        if (!localPath) continue;
        state.progressPos = 0;
        if (item.folder) {
            DownloadFolder(context, remotePath, *localPath);
            continue;
        }
        DownloadAndConvert(context, remotePath, *localPath, item.name.text, item.listIndex, item.expectedSize,
                           false);
    }
    endRun(state);
    return 0;
}

int UploadThreadProc(CFtpSession& session, TransferUi& ui) {
    FtpTransferState& state = session.state();
    state.clearRun();
    const TransferJob job = state.job();
    TransferContext context{session, ui};
    for (const TransferItem& item : job.items) {
        if (runStopped(session)) break;
        if (SkipUnusableName(context, item.name.bytes, item.name.text)) continue;
        const std::optional<std::filesystem::path> localPath =
            localChildPath(folderPath(job.localFolder), item.name.text);
        if (!localPath) continue;
        state.setStatusText(item.name.text);
        state.progressPos = 0;
        const TransferOutcome outcome =
            UploadOneFile(context, *localPath, remoteChildPath(job.remoteFolder, item.name.bytes),
                          item.name.text, item.listIndex, item.expectedSize);
        CountOutcome(state, outcome, item.name.text);
    }
    endRun(state);
    return 0;
}

}  // namespace ftptool

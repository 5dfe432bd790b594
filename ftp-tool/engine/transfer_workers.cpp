#include "ftp-tool/engine/transfer_workers.h"

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/local_path.h"
#include "ftp-tool/engine/transfer_operations.h"
#include "platform/ftp/remote_name.h"

namespace ftptool {
namespace {

template <typename T>
T entryOr(const std::vector<T>& list, std::size_t i, T fallback) {
    return i < list.size() ? list[i] : fallback;
}

std::filesystem::path folderPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

int DownloadThreadProc(CFtpSession& session, TransferUi& ui) {
    FtpTransferState& state = session.state();
    state.clearResults();
    const TransferJob job = state.job();
    TransferContext context{session, ui, TransferDirection::Download};
    for (std::size_t i = 0; i < job.downloadNames.size() && !runStopped(session, context.direction); ++i) {
        const RemoteName& name = job.downloadNames[i];
        const std::string remotePath = remoteChildPath(job.remoteFolder, name.bytes);
        const std::optional<std::filesystem::path> localPath =
            localChildPath(folderPath(job.localFolder), name.text);
        if (!localPath) {
            ui.showMessage(kUnsafeNameString, formatString(kUnsafeNameString, {name.text}));
            continue;
        }
        state.progressPos = 0;
        if (entryOr(job.downloadKinds, i, 0) == 1) {
            DownloadFolder(context, remotePath, *localPath);
            continue;
        }
        const TransferOutcome outcome =
            DownloadOneFile(context, remotePath, *localPath, name.text,
                            entryOr(job.downloadIndexes, i, static_cast<std::int32_t>(i)),
                            entryOr<std::int64_t>(job.transferSizes, i, 0), false);
        if (outcome.done() && outcome.bytes > 0 && job.convert.any() && session.converter() != nullptr)
            session.converter()->ConvertDownloadedFile(remotePath, *localPath, name.text);
    }
    state.downloadFinished = true;
    state.downloadRunning = false;
    return 0;
}

int UploadThreadProc(CFtpSession& session, TransferUi& ui) {
    FtpTransferState& state = session.state();
    state.clearResults();
    const TransferJob job = state.job();
    TransferContext context{session, ui, TransferDirection::Upload};
    for (std::size_t i = 0; i < job.uploadNames.size() && !runStopped(session, context.direction); ++i) {
        const std::string& name = job.uploadNames[i];
        const std::optional<std::filesystem::path> localPath =
            localChildPath(folderPath(job.localFolder), name);
        if (!localPath) {
            ui.showMessage(kUnsafeNameString, formatString(kUnsafeNameString, {name}));
            continue;
        }
        state.setStatusText(name);
        state.progressPos = 0;
        UploadOneFile(context, *localPath, remoteChildPath(job.remoteFolder, ftp::wireName(name)), name,
                      entryOr(job.uploadIndexes, i, static_cast<std::int32_t>(i)),
                      entryOr<std::int64_t>(job.transferSizes, i, 0));
    }
    state.uploadFinished = true;
    state.uploadRunning = false;
    return 0;
}

}  // namespace ftptool

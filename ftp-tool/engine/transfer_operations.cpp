/*
 * Moves files between the local disk and an FTP server, singly or by walking a remote folder. A
 * single-file operation checks the connection, settles an existing target with the user, streams
 * blocks through callbacks given to the session's client and turns the client's result into a
 * status. DownloadAndConvert adds counting and conversion to one download, and DownloadFolder
 * sends its files through it. The session's state ties them together: its phase and connected flag
 * stop the work, and its tally gathers the outcomes. DownloadOneFile and UploadOneFile leave
 * counting the returned outcome to their caller.
 */
#include "ftp-tool/engine/transfer_operations.h"

#include <system_error>
#include <utility>
#include <vector>

#include "ftp-tool/engine/download_converter.h"
#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/local_path.h"
#include "ftp-tool/engine/size_text.h"
#include "ftp-tool/engine/transfer_progress.h"
#include "platform/file/atomic_file.h"
#include "platform/file/regular_file.h"
#include "platform/ftp/remote_name.h"

namespace ftptool {
namespace {

namespace fs = std::filesystem;

// Goes through u8string so that the text is UTF-8 whatever encoding the platform uses for paths.
std::string pathText(const fs::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

// Looks at the path itself, not through a link, so a dangling link counts as taken. A lookup that
// ends in an error counts as not taken.
bool pathTaken(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// A failed client call: a box that names the item in the tool's words (string `stringId`), the
// client's text after them, and `connected` cleared when the control connection went with it.
TransferStatus reportClientFailure(TransferContext& c, int stringId, const std::string& item,
                                   const ftp::FtpResult& r) {
    c.ui.showMessage(stringId, formatString(stringId, {item}) + "\n" + r.message());
    // Clearing the flag is what ends the run: runStopped turns true for the items that follow. A
    // failure on an open connection leaves it set, so the next item is still tried.
    if (!c.session.client().isOpen()) c.session.state().connected = false;
    return r.outcome == ftp::FtpOutcome::Refused ? TransferStatus::Refused : TransferStatus::Failed;
}

// Leaves the connected flag alone, since a local fault says nothing about the server. An empty
// detail adds no second line.
void reportLocalFailure(TransferContext& c, int stringId, const fs::path& path, const std::string& detail) {
    std::string text = formatString(stringId, {pathText(path)});
    if (!detail.empty()) text += "\n" + detail;
    c.ui.showMessage(stringId, text);
}

// "/pub/a.txt" gives "a.txt"; a path without a slash comes back whole.
std::string remoteBaseName(const std::string& remotePath) {
    const std::size_t slash = remotePath.rfind('/');
    return slash == std::string::npos ? remotePath : remotePath.substr(slash + 1);
}

// "/pub/a.txt" gives "/pub", while "/a.txt" and a bare "a.txt" both give "/".
std::string remoteFolderOf(const std::string& remotePath) {
    const std::size_t slash = remotePath.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return remotePath.substr(0, slash);
}

// An upload whose STOR the server accepted and that did not end done leaves no partial file
// under its name: what reached the server is deleted, on a new login when the control connection
// went with the transfer (a cancel drops it too; the client then logs in again by itself). A
// partial file that stays is counted as left on the server. A cancel that comes during this
// clean-up of a failed upload stops it; the clean-up after a cancel runs to its end.
void removePartialUpload(TransferContext& c, const std::string& remotePath) {
    ftp::FtpClient& client = c.session.client();
    FtpTransferState& state = c.session.state();
    // The phase at entry is the yardstick for the stop check. After a cancel it is already
    // Cancelled and does not change, so the clean-up is not stopped; if it is still Running, a
    // cancel changes it and the check fires.
    const RunPhase phase = state.phase.load();
    const ftp::FtpClient::StopCheck stop = [&state, phase] { return state.phase.load() != phase; };
    // The login's result doubles as the removal's: if it is not done, no deletion is tried and the
    // file is counted as left below.
    ftp::FtpResult removed = client.reconnect(stop);
    if (removed.done()) {
        removed = client.remove(remotePath, stop);
        // The loss may show only now, when the upload's own end did not tell: once more.
        if (removed.outcome == ftp::FtpOutcome::Failed && !client.isOpen() && client.reconnect(stop).done())
            removed = client.remove(remotePath, stop);
    }
    // Tested after the last attempt, so a login that succeeded here keeps the run going with its
    // next file.
    if (!client.isOpen()) state.connected = false;
    if (!removed.done()) state.countLeftOnServer(ftp::displayName(remotePath));
}

// What a stopped run means for the item in hand: the connection went, or the user cancelled.
TransferStatus stoppedStatus(CFtpSession& session) {
    // The connection is looked at first, so a run both cancelled and cut off gives Failed. Call it
    // only once runStopped is true; on a run still going it would answer Cancelled.
    return session.state().connected ? TransferStatus::Cancelled : TransferStatus::Failed;
}

}  // namespace

// Serves both as the check between steps and as the client's stop check, so one condition ends a
// transfer and the loops around it.
bool runStopped(CFtpSession& session) {
    return !session.state().runGoing();
}

void CountOutcome(FtpTransferState& state, const TransferOutcome& outcome, const std::string& displayName) {
    switch (outcome.status) {
        case TransferStatus::Done:
            state.countDone();
            break;
        case TransferStatus::Declined:
        case TransferStatus::Skipped:
            state.countSkipped();
            break;
        case TransferStatus::Cancelled:
            break;  // the run says it was cancelled
        case TransferStatus::Refused:
        case TransferStatus::Failed:
            // Only failures pass a name on, because the end box lists them by name.
            state.countFailed(displayName);
            break;
    }
}

bool SkipUnusableName(TransferContext& c, const std::string& remoteName, const std::string& localName) {
    // 0 means the name is usable, so neither string id may be 0.
    int reason = 0;
    // The two tests look at different names: the local one must be fit for the disk, the remote
    // one must fit into an FTP command. A name that fails both gets one line, with the first
    // reason, and is counted once.
    if (!isSafeLocalName(localName)) {
        reason = kUnsafeNameString;
    } else if (ftp::holdsControlCharacter(remoteName)) {
        reason = kControlCharacterNameString;
    }
    if (reason == 0) return false;
    c.ui.showLogMessage(formatString(reason, {localName}));
    c.session.state().countSkipped();
    return true;
}

// The answer belongs in TransferContext::convert, which DownloadAndConvert checks before it uses
// the converter.
bool beginConversion(CFtpSession& session, const ConvertOptions& options) {
    DownloadConverter* converter = session.converter();
    if (!options.any() || converter == nullptr) return false;
    converter->beginRun(options);
    return true;
}

TransferOutcome DownloadAndConvert(TransferContext& c, const std::string& remotePath,
                                   const fs::path& localPath, const std::string& displayName,
                                   std::int32_t listIndex, std::int64_t expectedSize, bool noRecord) {
    FtpTransferState& state = c.session.state();
    const TransferOutcome outcome =
        DownloadOneFile(c, remotePath, localPath, displayName, listIndex, expectedSize, noRecord);
    // Counted before the conversion, so a file whose conversion fails is in both tallies.
    CountOutcome(state, outcome, displayName);
    DownloadConverter* converter = c.session.converter();
    // A download of 0 bytes is done but leaves no local file, so there is nothing to convert.
    if (outcome.done() && outcome.bytes > 0 && c.convert && converter != nullptr) {
        const ConversionReport report = converter->ConvertDownloadedFile(remotePath, localPath, displayName);
        for (const std::string& line : report.lines) c.ui.showLogMessage(line);
        if (!report.ok) state.countConvertFailed(displayName);
    }
    // This is the download's outcome alone; a failed conversion shows only in the tally and the
    // pane.
    return outcome;
}

std::string remoteChildPath(const std::string& folder, const std::string& name) {
    // The emptiness test must come first, as back() on an empty string is undefined. "/" and "a"
    // give "/a", "/pub" and "a" give "/pub/a", and an empty folder gives "/a".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The parameter hides the function sizeText in here, so callers pass text already formatted.
void RecordTransferResult(FtpTransferState& state, std::int32_t listIndex, std::string sizeText) {
    state.appendResult({listIndex, std::move(sizeText)});
}

TransferOutcome DownloadOneFile(TransferContext& c, const std::string& remotePath, const fs::path& localPath,
                                const std::string& displayName, std::int32_t listIndex,
                                std::int64_t expectedSize, bool noRecord) {
    FtpTransferState& state = c.session.state();
    // Fails without a box; DownloadAndConvert still counts the item under its name.
    if (!state.connected) return {TransferStatus::Failed};
    state.setStatusText(formatString(kDownloadingString, {displayName}));

    // Taken before the writer touches the disk. It decides three things later: whether to ask,
    // whether an empty download removes the old file, and whether the result is recorded.
    const bool wasNew = !pathTaken(localPath);
    if (!wasNew) {
        if (!c.ui.askYesNo(kDownloadOverwriteString,
                           formatString(kDownloadOverwriteString, {pathText(localPath)})))
            return {TransferStatus::Declined};
        std::error_code ec;
        // A Yes cannot replace a folder with a file, so this ends before anything is fetched.
        if (fs::is_directory(fs::symlink_status(localPath, ec))) {
            reportLocalFailure(c, kCannotCreateFileString, localPath, {});
            return {TransferStatus::Failed};
        }
    }
    // The question may have waited a long time, so the run is checked again before the writer is
    // made.
    if (runStopped(c.session)) return {stoppedStatus(c.session)};

    file::AtomicFileWriter writer(localPath);
    if (!writer.ok()) {
        reportLocalFailure(c, kCannotCreateFileString, localPath, writer.status().detail);
        return {TransferStatus::Failed};
    }
    std::uint64_t received = 0;
    bool localFailed = false;
    const ftp::FtpResult r = c.session.client().get(
        remotePath,
        [&](std::string_view block) {
            // Returning false makes the client stop. The flag remembers why, since the client's
            // result alone would not name the disk as the cause.
            if (!writer.write(block)) {
                localFailed = true;
                return false;
            }
            received += block.size();
            if (const auto percent = progressPercent(received, expectedSize)) state.progressPos = *percent;
            return true;
        },
        [&] { return runStopped(c.session); });

    if (!r.done()) {
        writer.abandon();
        // Tested before the client's outcome, so that a full disk, say, is reported as a local
        // fault and not as a failed transfer.
        if (localFailed) {
            reportLocalFailure(c, kCannotCreateFileString, localPath, writer.status().detail);
            return {TransferStatus::Failed, received};
        }
        if (r.outcome == ftp::FtpOutcome::Cancelled) return {TransferStatus::Cancelled, received};
        return {reportClientFailure(c, kDownloadFailedString, displayName, r), received};
    }
    if (received == 0) {
        // Nothing to keep: no local file, nothing recorded.
        writer.abandon();
        std::error_code ec;
        if (!wasNew) fs::remove(localPath, ec);
        return {TransferStatus::Done, 0};
    }
    const file::WriteResult committed = writer.commit();
    // The whole file may have arrived and still fail here, when it is to take its final name; that
    // counts as a local failure.
    if (!committed.ok) {
        reportLocalFailure(c, kCannotCreateFileString, localPath, committed.detail);
        return {TransferStatus::Failed, received};
    }
    // An overwritten file adds no result, because wasNew is false.
    if (!noRecord && state.connected && wasNew) RecordTransferResult(state, listIndex, sizeText(received));
    return {TransferStatus::Done, received};
}

TransferOutcome UploadOneFile(TransferContext& c, const fs::path& localPath, const std::string& remotePath,
                              const std::string& displayName, std::int32_t listIndex,
                              std::int64_t expectedSize) {
    FtpTransferState& state = c.session.state();
    if (!state.connected) return {TransferStatus::Failed};
    // Only a regular file is sent: a FIFO, device, socket, folder or link in the local list is
    // skipped at once, never opened through and never waited on.
    file::RegularFile input = file::RegularFile::open(localPath, file::LinkRule::Refuse);
    // Tested before ok(), so that these two faults end as Skipped with a pane line and not as
    // Failed with a box.
    if (input.fault() == file::ReadFault::NotRegular || input.fault() == file::ReadFault::Link) {
        c.ui.showLogMessage(formatString(kNotRegularFileString, {displayName}));
        return {TransferStatus::Skipped};
    }
    if (!input.ok()) {
        reportLocalFailure(c, kCannotOpenFileString, localPath,
                           std::generic_category().message(input.error()));
        return {TransferStatus::Failed};
    }
    state.setStatusText(formatString(kUploadingString, {displayName}));
    if (runStopped(c.session)) return {stoppedStatus(c.session)};

    // Is the remote file there? A listing of its folder tells; a folder the server will not list
    // counts as one without the file.
    ftp::FtpEntryList entries;
    const ftp::FtpResult listed =
        c.session.client().list(remoteFolderOf(remotePath), entries, [&] { return runStopped(c.session); });
    if (listed.outcome == ftp::FtpOutcome::Cancelled) return {TransferStatus::Cancelled};
    // A Refused listing passes both tests, and the upload goes on without it.
    if (listed.outcome == ftp::FtpOutcome::Failed)
        return {reportClientFailure(c, kUploadFailedString, displayName, listed)};
    const std::string baseName = remoteBaseName(remotePath);
    bool wasNew = true;
    // Compares the server's raw name, not the displayed one, so the match is exact, case included.
    // For "/pub/a.txt" the list of "/pub" is searched for "a.txt"; a folder of that name matches
    // too.
    for (const ftp::FtpEntryView& e : entries)
        if (e.rawName == baseName) wasNew = false;
    if (!wasNew && !c.ui.askYesNo(kUploadOverwriteString,
                                  formatString(kUploadOverwriteString, {ftp::displayName(remotePath)})))
        return {TransferStatus::Declined};
    if (runStopped(c.session)) return {stoppedStatus(c.session)};

    std::uint64_t sent = 0;
    bool localFailed = false;
    const ftp::FtpResult r = c.session.client().put(
        remotePath, input.size(),
        [&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
            const std::ptrdiff_t n = input.read(buffer, capacity);
            // The sign is tested before the cast below, which would turn -1 into a huge count. The
            // flag tells a local read error from a lost connection afterwards.
            if (n < 0) {
                localFailed = true;
                return -1;
            }
            sent += static_cast<std::uint64_t>(n);
            if (const auto percent = progressPercent(sent, expectedSize)) state.progressPos = *percent;
            return n;
        },
        [&] { return runStopped(c.session); });

    if (!r.done()) {
        // A STOR the server refused wrote nothing: its file under the name stays untouched.
        // The clean-up comes before the box, so that the box finds the connection as it stays.
        if (r.transferAccepted) removePartialUpload(c, remotePath);
        // Cancelled stands unless a branch below replaces it. A local read error comes first,
        // whatever outcome the client reports, and a plain cancel shows no box.
        TransferStatus status = TransferStatus::Cancelled;
        if (localFailed) {
            reportLocalFailure(c, kCannotOpenFileString, localPath,
                               std::generic_category().message(input.error()));
            status = TransferStatus::Failed;
        } else if (r.outcome != ftp::FtpOutcome::Cancelled) {
            status = reportClientFailure(c, kUploadFailedString, displayName, r);
        }
        return {status, sent};
    }
    if (state.connected && wasNew) RecordTransferResult(state, listIndex, sizeText(sent));
    return {TransferStatus::Done, sent};
}

// Counts its own failures and refusals to overwrite under one entry for the folder, so a caller
// must not count the returned status again.
TransferStatus DownloadFolder(TransferContext& c, const std::string& remoteFolder,
                              const fs::path& localFolder, int depth) {
    FtpTransferState& state = c.session.state();
    if (!state.connected) return TransferStatus::Failed;
    const std::string shownName = ftp::displayName(remoteFolder);
    // The chosen folder is depth 0, so depth 32 is still walked and depth 33 is refused, before
    // its local folder is made.
    if (depth > kMaxFolderDepth) {
        c.ui.showMessage(kTooDeepString, formatString(kTooDeepString, {pathText(localFolder)}));
        state.countFailed(shownName);
        return TransferStatus::Failed;
    }
    std::error_code ec;
    const fs::file_status local = fs::symlink_status(localFolder, ec);
    if (local.type() != fs::file_type::not_found) {
        // Only a real folder is written into; a link could lead anywhere.
        if (local.type() != fs::file_type::directory) {
            reportLocalFailure(c, kCannotCreateFolderString, localFolder, {});
            state.countFailed(shownName);
            return TransferStatus::Failed;
        }
        if (!c.ui.askYesNo(kDownloadOverwriteString,
                           formatString(kDownloadOverwriteString, {pathText(localFolder)}))) {
            state.countSkipped();
            return TransferStatus::Declined;
        }
    } else if (!fs::create_directory(localFolder, ec)) {
        reportLocalFailure(c, kCannotCreateFolderString, localFolder, ec.message());
        state.countFailed(shownName);
        return TransferStatus::Failed;
    }
    if (runStopped(c.session)) return stoppedStatus(c.session);

    ftp::FtpEntryList entries;
    const ftp::FtpResult listed =
        c.session.client().list(remoteFolder, entries, [&] { return runStopped(c.session); });
    if (listed.outcome == ftp::FtpOutcome::Cancelled) return TransferStatus::Cancelled;
    // Unlike in an upload, a refused listing is a failure here, as there is nothing to walk. It
    // ends this folder only, and the local folder already made stays.
    if (!listed.done()) {
        const TransferStatus status = reportClientFailure(c, kDownloadFailedString, shownName, listed);
        state.countFailed(shownName);
        return status;
    }

    // Sub-folders wait here until this level's files are through.
    std::vector<std::pair<std::string, fs::path>> folders;
    for (const ftp::FtpEntryView& item : entries) {
        if (runStopped(c.session)) return stoppedStatus(c.session);
        const ftp::FtpEntry entry = item.entry();
        if (entry.link) continue;  // never followed: a link can loop back up the tree
        if (SkipUnusableName(c, entry.rawName, entry.name)) continue;
        const std::optional<fs::path> localChild = localChildPath(localFolder, entry.name);
        if (!localChild) continue;
        // The raw name goes back to the server as it was listed, while entry.name serves the local
        // path and the messages.
        const std::string remoteChild = remoteChildPath(remoteFolder, entry.rawName);
        if (entry.folder) {
            folders.emplace_back(remoteChild, *localChild);
            continue;
        }
        // With noRecord true the list index is never used, and the size only feeds the progress
        // bar. The outcome is dropped because it is already counted: a failed file does not end
        // the folder, and a lost connection is caught at the top of the loop.
        DownloadAndConvert(c, remoteChild, *localChild, entry.name, 10, 1000, true);
    }
    for (const auto& [remoteChild, localChild] : folders) {
        if (runStopped(c.session)) return stoppedStatus(c.session);
        // The status is dropped, so a sub-folder that is declined, refused or too deep does not
        // keep its siblings from being walked.
        DownloadFolder(c, remoteChild, localChild, depth + 1);
    }
    // Done means the walk reached its end, not that each file arrived: with three files and one
    // refused it is still Done, and the tally shows two done and one failed.
    return runStopped(c.session) ? stoppedStatus(c.session) : TransferStatus::Done;
}

}  // namespace ftptool

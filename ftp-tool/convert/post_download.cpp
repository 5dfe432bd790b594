/*
 * Converts one downloaded file into an event file and, when asked, into SAC and text files made
 * from that event file. ConvertDownloadedFile opens the output folders, takes the stem from the
 * remote name and the kind from the remote folder, runs the matching conversion and then the
 * exports. A missing event folder or a failed conversion ends the work, while a failed export is
 * recorded and the next one still runs. Messages and file paths gather in one result, and fail
 * both records a line and clears the ok flag.
 */
#include "ftp-tool/convert/post_download.h"

#include <cerrno>
#include <cstring>

#include "ftp-tool/convert/channel_text.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/sac_export.h"
#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/file/folder_below.h"
#include "platform/ftp/remote_name.h"

namespace ftptool {
namespace {

namespace fs = std::filesystem;

enum class SourceKind { Other, ContinuousRecord, InstrumentEvent };

// Compares just the first four bytes, case included: "/ctn/a.dat" is a continuous record,
// "/CTN/a.dat" is Other. A path shorter than four bytes is Other too.
SourceKind kindOf(std::string_view remotePath) {
    const std::string_view folder = remotePath.substr(0, 4);
    if (folder == "/ctn") return SourceKind::ContinuousRecord;
    if (folder == "/evt") return SourceKind::InstrumentEvent;
    return SourceKind::Other;
}

// Goes through u8string so that the text is UTF-8 whatever narrow encoding the system uses for
// paths.
std::string pathText(const fs::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

// The tool's words, then the system's reason: its own text for an errno, else the detail.
std::string withReason(std::string words, int error, const std::string& detail) {
    const std::string reason = error != 0 ? std::string(std::strerror(error)) : detail;
    if (!reason.empty()) words += " " + reason;
    return words;
}

// Adds to the earlier lines rather than replacing them, so several failed steps are all reported.
void fail(DownloadConversionResult& result, std::string line) {
    result.ok = false;
    result.messages.push_back(std::move(line));
}

// One of the output's folders, made and opened below it; the line that says why not.
struct OutputFolder {
    file::OpenFolder folder;
    // Empty when the folder was opened.
    std::string problem;
};

OutputFolder openOutputFolder(const fs::path& output, const char* name) {
    OutputFolder out;
    const file::FileStatus opened = file::openFolderBelow(output, name, out.folder);
    if (opened) return out;
    const std::string shown = pathText(output / name);
    // ELOOP is the system's error for a symbolic link that may not be followed, so it gets words
    // of its own; other errors give the system's reason.
    out.problem = opened.error == ELOOP ? formatString(kOutputFolderLinkString, {shown})
                                        : withReason(formatString(kCannotCreateFolderString, {shown}),
                                                     opened.error, opened.detail);
    return out;
}

}  // namespace

std::string DownloadConversionResult::message() const {
    std::string out;
    for (const std::string& line : messages) {
        // The break goes before each line but the first, so the text does not end in one.
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

std::optional<std::string> conversionStem(std::string_view fileName) {
    // The search text is given its length of 2 because it holds a NUL, at which a plain literal
    // would end. A name with a slash or a NUL is refused, so the stem cannot lead out of the
    // output folders or be cut short.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    // Only the last extension is removed: "a.b.dat" gives "a.b". A name without a dot gives an
    // empty stem, which is not a refusal.
    const std::size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos ? std::string_view() : fileName.substr(0, dot));
}

DownloadConversionResult ConvertDownloadedFile(const DownloadedFile& file, const ConvertOptions& options) {
    DownloadConversionResult result;
    // Returns before any folder is made when no conversion is asked for.
    if (!options.any()) return result;
    const std::string_view remote = file.remotePath;
    const std::string shown = ftp::displayName(file.remotePath);
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as
    // the name.
    const std::string_view name = remote.substr(remote.rfind('/') + 1);
    // The folder text is passed on as char8_t so that the path reads it as UTF-8.
    const fs::path output(std::u8string(options.outputFolder.begin(), options.outputFolder.end()));

    // All three are made whatever the options; a problem with one matters to its own step.
    OutputFolder evt = openOutputFolder(output, "EVT");
    OutputFolder sac = openOutputFolder(output, "SAC");
    OutputFolder asc = openOutputFolder(output, "ASC");

    const std::optional<std::string> stem = conversionStem(name);
    if (!stem) {
        fail(result, formatString(kUnusableNameString, {shown}));
        return result;
    }
    const SourceKind kind = kindOf(remote);
    // A file from another folder gets a message but is not marked as failed.
    if (kind == SourceKind::Other) {
        result.messages.push_back(formatString(kNotConvertedString, {shown}));
        return result;
    }
    if (!evt.folder.isOpen()) {
        fail(result, formatString(kConvertFailedString, {shown}) + " " + evt.problem);
        return result;
    }

    const std::string eventName = *stem + ".evt";
    const fs::path eventPath = evt.folder.path() / eventName;
    CConvert convert;
    // Passes the open folder rather than eventPath, so the event file lands in the folder opened
    // above even if its path now leads elsewhere.
    convert.SetPaths(evt.folder, eventName, file.localPath);
    const ConvertResult converted =
        kind == SourceKind::ContinuousRecord ? convert.ConvertCtnToEvent() : convert.ConvertInstrumentEvent();
    if (!converted) {
        // Nothing new was kept: the earlier outputs of the name stay as they are, and agree.
        fail(result, converted.writeFailed
                         ? withReason(formatString(kConvertWriteFailedString, {shown, pathText(eventPath)}),
                                      converted.error, converted.detail)
                         : withReason(formatString(kConvertFailedString, {shown}), 0, converted.detail));
        return result;
    }
    // A detail on success means a damaged or cut source: the seconds before the damage were kept,
    // so this is a message and not a failure.
    if (!converted.detail.empty()) {
        result.messages.push_back(
            withReason(formatString(kConvertDamagedString, {shown, converted.records}), 0, converted.detail));
    }
    // Listed before the exports run, so the event file stays in the result when one of them fails.
    result.files.push_back(eventPath);

    // Both exports are given the event file just written, not the download, so they need the
    // conversion to have succeeded. The pattern with "*" is only for the messages.
    if (options.convertSac) {
        const std::string files = pathText(output / "SAC" / (*stem + "_*.sac"));
        if (!sac.folder.isOpen()) {
            fail(result, formatString(kSacWriteFailedString, {files}) + " " + sac.problem);
        } else if (const SacExportResult written = writeSacFiles(eventPath, sac.folder, *stem); !written) {
            fail(result,
                 withReason(formatString(kSacWriteFailedString, {files}), written.error, written.detail));
        }
    }
    // Runs even when the SAC export has failed; the two steps share nothing but the event file and
    // the result.
    if (options.convertText) {
        const std::string files = pathText(output / "ASC" / (*stem + "_*.txt"));
        if (!asc.folder.isOpen()) {
            fail(result, formatString(kTextWriteFailedString, {files}) + " " + asc.problem);
        } else if (const ChannelTextResult text = WriteChannelText(eventPath, asc.folder, *stem); !text) {
            fail(result, withReason(formatString(kTextWriteFailedString, {files}), text.error, text.detail));
        } else {
            result.files.insert(result.files.end(), text.names.begin(), text.names.end());
        }
    }
    return result;
}

}  // namespace ftptool

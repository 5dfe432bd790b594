// The conversion of one downloaded recorder file, run by the transfer engine after each file it
// fetched whole, when the user chose any output format. Under the output folder:
//
//   EVT/<stem>.evt       the "digital event" file (made whenever any format is chosen, since
//                        the other two are made from it)
//   SAC/<stem>_%03d.sac  one SAC file per channel (sac_export.h)
//   ASC/<stem>_%03d.txt  one text file per channel (channel_text.h)
//
// The stem is the file's name up to its last '.' (a name without '.' gives an empty stem, so
// "EVT/.evt"). Files from the remote folder "/ctn" are continuous-record files, from "/evt"
// instrument event files (the path's first four characters, case-sensitive); files from
// elsewhere are not converted, and no SAC or text files are made for them. The exports run
// only on an event file that this conversion wrote, never on an older one of the same name.
//
// The three folders are made (one level) and opened below the output folder, which is taken as
// its path stands; an EVT, SAC or ASC that is a link (or not a folder) is refused and named, never
// followed. Every output is written aside in its folder and takes its name only when it is whole
// and durable (the SAC files of a file together, its text files together): a step that fails
// leaves no new file of its own and every earlier output of those names as it was, and the other
// steps still run where they can. A source damaged part-way gives the outputs of its readable
// seconds, with a line that names the damage; a source that cannot be read as its kind, or a
// failed write, gives no new event file and so no exports.
//
// Every failed step is reported, one line each in the tool's words with the system's reason
// after them, in `messages`, as is a damaged source; `ok` is false when any step failed. Runs on
// the calling thread (the transfer worker); reentrant.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ftp-tool/engine/convert_options.h"

namespace ftptool {

struct DownloadedFile {
    std::string remotePath;           // the path on the recorder, "/ctn/abc.dat"
    std::filesystem::path localPath;  // the downloaded copy
};

struct DownloadConversionResult {
    bool ok = true;                            // no step failed
    std::vector<std::string> messages;         // one line per failed step, or a note
    std::vector<std::filesystem::path> files;  // the event file and the text files written
    // The messages as one text, a line each.
    std::string message() const;
};

// The stem of a downloaded file's name, or nullopt when the name is not a plain file name (empty,
// ".", "..", or holding '/' or NUL): a name from the server never leads outside the folders.
std::optional<std::string> conversionStem(std::string_view fileName);

DownloadConversionResult ConvertDownloadedFile(const DownloadedFile& file, const ConvertOptions& options);

}  // namespace ftptool

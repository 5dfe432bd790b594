// The conversion of one downloaded recorder file, run by the transfer engine after each file it
// fetched whole, when the user chose any output format. Under the output folder:
//
//   EVT/<stem>.evt       the "digital event" file (made whenever any format is chosen, since
//                        the other two are made from it)
//   SAC/<stem>_%03d.sac  one SAC file per channel, through Evt2SACBin (sac_export.h)
//   ASC/<stem>_%03d.txt  one text file per channel (channel_text.h)
//
// The stem is the file's name up to its last '.' (a name without '.' gives an empty stem, so
// "EVT/.evt"). Files from the remote folder "/ctn" are continuous-record files, from "/evt"
// instrument event files (the path's first four characters, case-sensitive); files from
// elsewhere are not converted, and no SAC or text files are made for them. The exports run
// only on an event file that this conversion wrote, never on an older one of the same name.
//
// Every failed step is reported, one line each, in `messages`; the other steps still run where
// they can. A failed conversion leaves no event file (what it wrote is removed) and no exports. Runs on the
// calling thread (the transfer worker); reentrant.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ftptool {

struct ConversionOptions {
    bool evt = false;   // "EVT"
    bool text = false;  // "分道文本文件"
    bool sac = false;   // "SAC"
    bool any() const { return evt || text || sac; }
};

struct DownloadedFile {
    std::string remotePath;           // the path on the recorder, "/ctn/abc.dat"
    std::filesystem::path localPath;  // the downloaded copy
};

struct DownloadConversionResult {
    bool ok = true;                            // no step failed
    std::vector<std::string> messages;         // one line per failed step, or a note
    std::vector<std::filesystem::path> files;  // the files written
    // The messages as one text, a line each.
    std::string message() const;
};

// The stem of a downloaded file's name, or nullopt when the name is not a plain file name (empty,
// ".", "..", or holding '/' or NUL): a name from the server never leads outside the folders.
std::optional<std::string> conversionStem(std::string_view fileName);

DownloadConversionResult ConvertDownloadedFile(const DownloadedFile& file,
                                               const std::filesystem::path& outputFolder,
                                               const ConversionOptions& options);

}  // namespace ftptool

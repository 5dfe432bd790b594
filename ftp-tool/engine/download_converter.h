// The conversion that follows a completed download when the run chose any conversion option.
// The engine hands the run's options over once, when a run that converts begins, and then calls
// ConvertDownloadedFile for each file the run completed with at least one byte, never for a
// cancelled, short or failed one (transfer_operations.h). Both on the run's worker thread. The
// converters implement it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ftp-tool/engine/convert_options.h"

namespace ftptool {

struct ConversionReport {
    bool ok = true;                  // every step done
    std::vector<std::string> lines;  // one line per failed step, or a note, for the message pane
};

class DownloadConverter {
  public:
    virtual ~DownloadConverter() = default;
    // The options of the run that begins; they hold for each of its files.
    virtual void beginRun(const ConvertOptions& options) = 0;
    // `remotePath`: the file's remote path (bytes); `localPath`: the complete local file;
    // `name`: its display name (UTF-8).
    virtual ConversionReport ConvertDownloadedFile(const std::string& remotePath,
                                                   const std::filesystem::path& localPath,
                                                   const std::string& name) = 0;
};

}  // namespace ftptool

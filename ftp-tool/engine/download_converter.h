// The conversion that follows a completed download when any conversion option is set. The
// engine calls it on the worker thread for each file a download completed with at least one
// byte, never for a cancelled, short or failed one (transfer_operations.h). The converters
// implement it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ftptool {

struct ConversionReport {
    bool ok = true;                  // every step done
    std::vector<std::string> lines;  // one line per failed step, or a note, for the message pane
};

class DownloadConverter {
  public:
    virtual ~DownloadConverter() = default;
    // `remotePath`: the file's remote path (bytes); `localPath`: the complete local file;
    // `name`: its display name (UTF-8).
    virtual ConversionReport ConvertDownloadedFile(const std::string& remotePath,
                                                   const std::filesystem::path& localPath,
                                                   const std::string& name) = 0;
};

}  // namespace ftptool

// The transfer engine's conversion hook, filled by the recorder-file conversion: after each file
// a download run fetched whole, `ConvertDownloadedFile` (post_download.h) with the options the
// run handed over when it began (the download options dialog's). What failed, and a damaged
// source, come back a line each for the message pane.
//
// The application object makes one and installs it in the session. The engine calls it on the
// worker thread of a download run, one run at a time.
#pragma once

#include "ftp-tool/engine/download_converter.h"

namespace ftptool {

class PostDownloadConverter : public DownloadConverter {
  public:
    void beginRun(const ConvertOptions& options) override { options_ = options; }
    ConversionReport ConvertDownloadedFile(const std::string& remotePath,
                                           const std::filesystem::path& localPath,
                                           const std::string& name) override;

  private:
    ConvertOptions options_;
};

}  // namespace ftptool

// The transfer engine's conversion hook, filled by the recorder-file conversion: after each file
// a download run fetched whole, `ConvertDownloadedFile` (post_download.h) with the options and
// output folder of the run (the download options dialog). What failed comes back, a line each,
// for the message pane.
//
// The engine calls it on the worker thread. The state must outlive the converter.
#pragma once

#include "ftp-tool/engine/download_converter.h"
#include "ftp-tool/engine/ftp_transfer_state.h"

namespace ftptool {

class PostDownloadConverter : public DownloadConverter {
  public:
    explicit PostDownloadConverter(const FtpTransferState& state) : state_(state) {}

    ConversionReport ConvertDownloadedFile(const std::string& remotePath,
                                           const std::filesystem::path& localPath,
                                           const std::string& name) override;

  private:
    const FtpTransferState& state_;
};

}  // namespace ftptool

// The transfer engine's conversion hook, filled by the recorder-file conversion: after each file
// a download run fetched whole, `ConvertDownloadedFile` (post_download.h) with the options and
// output folder of the run (the download options dialog). What failed is kept, a line each, for
// the interface thread to show once the run has ended.
//
// The engine calls `ConvertDownloadedFile` on the worker thread; `takeMessages` is for the
// interface thread. The state must outlive the converter.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ftp-tool/engine/download_converter.h"
#include "ftp-tool/engine/ftp_transfer_state.h"

namespace ftptool {

class PostDownloadConverter : public DownloadConverter {
  public:
    explicit PostDownloadConverter(const FtpTransferState& state) : state_(state) {}

    void ConvertDownloadedFile(const std::string& remotePath, const std::filesystem::path& localPath,
                               const std::string& name) override;

    // The lines of the failed steps since the last call, oldest first.
    std::vector<std::string> takeMessages();

  private:
    const FtpTransferState& state_;
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

}  // namespace ftptool

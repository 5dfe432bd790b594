#include "ftp-tool/convert/post_download_converter.h"

#include "ftp-tool/convert/post_download.h"

namespace ftptool {

ConversionReport PostDownloadConverter::ConvertDownloadedFile(const std::string& remotePath,
                                                              const std::filesystem::path& localPath,
                                                              const std::string& /*name*/) {
    // The outputs are named after the remote file (its name up to the last '.'), converted from
    // the local copy.
    DownloadConversionResult result = ftptool::ConvertDownloadedFile({remotePath, localPath}, options_);
    return {result.ok, std::move(result.messages)};
}

}  // namespace ftptool

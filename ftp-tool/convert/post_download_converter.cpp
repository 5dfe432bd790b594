#include "ftp-tool/convert/post_download_converter.h"

#include "ftp-tool/convert/post_download.h"

namespace ftptool {

ConversionReport PostDownloadConverter::ConvertDownloadedFile(const std::string& remotePath,
                                                              const std::filesystem::path& localPath,
                                                              const std::string& /*name*/) {
    // The local copy carries the file's name, which gives the stem of the outputs.
    DownloadConversionResult result = ftptool::ConvertDownloadedFile({remotePath, localPath}, options_);
    return {result.ok, std::move(result.messages)};
}

}  // namespace ftptool

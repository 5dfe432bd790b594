#include "ftp-tool/convert/post_download_converter.h"

#include "ftp-tool/convert/post_download.h"

namespace ftptool {

ConversionReport PostDownloadConverter::ConvertDownloadedFile(const std::string& remotePath,
                                                              const std::filesystem::path& localPath,
                                                              const std::string& /*name*/) {
    const ConvertOptions chosen = state_.convertOptions();
    const ConversionOptions options{chosen.convertEvt != 0, chosen.convertText != 0, chosen.convertSac != 0};
    if (!options.any()) return {};
    // The local copy carries the file's name, which gives the stem of the outputs.
    const DownloadedFile file{remotePath, localPath};
    const std::filesystem::path output(std::u8string(chosen.outputFolder.begin(), chosen.outputFolder.end()));
    DownloadConversionResult result = ftptool::ConvertDownloadedFile(file, output, options);
    return {result.ok, std::move(result.messages)};
}

}  // namespace ftptool

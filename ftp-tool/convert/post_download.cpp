#include "ftp-tool/convert/post_download.h"

#include <system_error>

#include "ftp-tool/convert/channel_text.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/sac_export.h"

namespace ftptool {
namespace {

enum class SourceKind { Other, ContinuousRecord, InstrumentEvent };

SourceKind kindOf(std::string_view remotePath) {
    const std::string_view folder = remotePath.substr(0, 4);
    if (folder == "/ctn") return SourceKind::ContinuousRecord;
    if (folder == "/evt") return SourceKind::InstrumentEvent;
    return SourceKind::Other;
}

void fail(DownloadConversionResult& result, std::string line) {
    result.ok = false;
    result.messages.push_back(std::move(line));
}

}  // namespace

std::string DownloadConversionResult::message() const {
    std::string out;
    for (const std::string& line : messages) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

std::optional<std::string> conversionStem(std::string_view fileName) {
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    const std::size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos ? std::string_view() : fileName.substr(0, dot));
}

DownloadConversionResult ConvertDownloadedFile(const DownloadedFile& file,
                                               const std::filesystem::path& outputFolder,
                                               const ConversionOptions& options) {
    DownloadConversionResult result;
    if (!options.any()) return result;
    const std::string_view remote = file.remotePath;
    const std::string_view name = remote.substr(remote.rfind('/') + 1);

    for (const char* sub : {"EVT", "SAC", "ASC"}) {
        const std::filesystem::path folder = outputFolder / sub;
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) continue;
        if (!std::filesystem::create_directory(folder, error) && error)
            fail(result, "cannot make the folder " + folder.string() + ": " + error.message());
    }

    const std::optional<std::string> stem = conversionStem(name);
    if (!stem) {
        fail(result, std::string(remote) + ": the name is not a plain file name; not converted");
        return result;
    }
    const SourceKind kind = kindOf(remote);
    if (kind == SourceKind::Other) {
        result.messages.push_back(std::string(remote) + ": only files from /ctn and /evt are converted");
        return result;
    }

    const std::filesystem::path eventPath = outputFolder / "EVT" / (*stem + ".evt");
    CConvert convert;
    convert.SetPaths(eventPath, file.localPath);
    const ConvertResult converted =
        kind == SourceKind::ContinuousRecord ? convert.ConvertCtnToEvent() : convert.ConvertInstrumentEvent();
    if (!converted) {
        fail(result, "conversion of " + std::string(remote) + " failed: " + converted.detail);
        // What a failed conversion wrote (a full disk leaves part of the seconds under a header
        // that counts none) is not kept, and nothing is made from it.
        std::error_code ignored;
        if (converted.targetWritten) std::filesystem::remove(eventPath, ignored);
        return result;
    }
    if (!converted.detail.empty()) result.messages.push_back(std::string(remote) + ": " + converted.detail);
    if (!converted.targetWritten) return result;
    result.files.push_back(eventPath);

    if (options.sac) {
        const std::filesystem::path sacStem = outputFolder / "SAC" / *stem;
        if (Evt2SACBin(eventPath.c_str(), sacStem.c_str()) != 1) {
            fail(result, "SAC files of " + std::string(remote) + " could not be written (" +
                             sacStem.string() + "_*.sac)");
        }
    }
    if (options.text) {
        const ChannelTextResult text = WriteChannelText(eventPath, outputFolder / "ASC" / *stem);
        if (!text) {
            fail(result, "text files of " + std::string(remote) + " could not be written: " + text.detail);
        } else {
            result.files.insert(result.files.end(), text.names.begin(), text.names.end());
        }
    }
    return result;
}

}  // namespace ftptool

/*
 * Exports the samples of an event data file as one text file per channel. It opens the file,
 * builds a path for each channel from the station blocks in the header, and hands reader, record
 * count and paths to the shared text writer. That writer gets `sampleLine` to format the values,
 * and its outcome becomes the result.
 */
#include "monitor/core/recorder/channel_text_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "formats/channel_text_files.h"
#include "formats/event_file_reader.h"

namespace monitor {
namespace {

constexpr char kChannelLetters[] = {'u', 'e', 'n'};
// "%d" and CR LF.
void sampleLine(std::string& out, std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters. `to_chars` adds no terminating zero, so
    // the append uses the end pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
    out.append("\r\n");
}

TextExportResult failed(TextExportResult result, std::string detail) {
    result.ok = false;
    result.detail = std::move(detail);
    return result;
}

}  // namespace

std::filesystem::path channelTextPath(const std::filesystem::path& dataFile, std::int32_t stationNumber,
                                      int channel) {
    const std::string name = dataFile.filename().string();
    // Only the last dot counts. Without one, `rfind` gives `npos` and `substr` keeps the whole
    // name.
    const std::size_t dot = name.rfind('.');
    char suffix[32];
    // Two digits are a minimum: station 7 gives ".07u", and 31073 stays whole.
    std::snprintf(suffix, sizeof suffix, ".%02d%c", static_cast<int>(stationNumber),
                  kChannelLetters[std::clamp(channel, 0, 2)]);
    return dataFile.parent_path() / (name.substr(0, dot) + suffix);
}

TextExportResult exportChannelText(const std::filesystem::path& dataFile, const file::OpenFolder* folder) {
    TextExportResult result;
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(dataFile); !probe.mine()) {
        return failed(std::move(result), probe.refusal(dataFile));
    }
    // One file per channel of every station, in file order.
    formats::ChannelTextJob job;
    job.line = sampleLine;
    if (folder != nullptr) {
        job.folder = *folder;
        job.aside = false;
    }
    // Paths run station by station: with two stations of three channels, index 3 is the second
    // station's channel 0.
    for (const formats::EventStation& station : reader.head().stations) {
        for (int c = 0; c < station.block.channelCount; ++c)
            job.paths.push_back(channelTextPath(dataFile, station.block.stationNumber, c));
    }
    formats::ChannelTextOutcome outcome =
        formats::writeChannelTextFiles(reader, reader.recordCount(formats::EventRecordCount::Header), job);
    // Copied on failure too, so the caller still learns which files were made.
    result.ok = outcome.ok;
    result.detail = std::move(outcome.detail);
    result.files = std::move(outcome.files);
    result.records = outcome.records;
    return result;
}

}  // namespace monitor

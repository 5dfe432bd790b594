/*
 * Turns an event file into one text file per channel. Both entry points open and check the event
 * file first, then pass the reader, an open folder and a stem to writeTextFiles. That builds a job
 * of header texts and paths, matched by position in file order, and formats::writeChannelTextFiles
 * does the writing, with sampleLine formatting each value.
 */
#include "ftp-tool/convert/channel_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/channel_text_files.h"
#include "formats/event_file_reader.h"
#include "platform/text/fixed_field.h"
#include "platform/text/printf_format.h"

namespace ftptool {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// "%6d" and the line end.
void sampleLine(std::string& out, std::int32_t value) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    // The test also keeps 6 - length from wrapping round, as it is unsigned. -42 gets three
    // spaces; 1234567 is written whole, one column wider.
    if (length < 6) out.append(6 - length, ' ');
    out.append(digits, length);
    out.append(kLineEnd);
}

// Takes the result by value and changes only the failure fields, so names already stored in it
// survive.
ChannelTextResult failed(ChannelTextResult result, std::string detail, int error = 0) {
    result.ok = false;
    result.detail = std::move(detail);
    result.error = error;
    return result;
}

std::string headerLines(const formats::EventFileHeader& header, const formats::EventStationBlock& station,
                        const formats::EventChannelBlock& channel, std::uint64_t records) {
    // A scratch header receives the calendar fields, since the reader's own header is const here.
    formats::EventFileHeader local;
    formats::setStartTime(local, header.startTime);
    // Signed 64-bit, so the Length product below is also computed in 64 bits: 3600 records at 200
    // samples per second give 720000.
    const auto count = static_cast<std::int64_t>(records);
    const std::string_view code = text::fixedFieldBytes(station.stationCode);
    // A format that yields no text leaves its line empty, but the line end still follows, so the
    // header keeps its three lines.
    std::string out = text::formatPrintf(
                          "Data begin: %d-%d-%d %d:%d:%d  Record Length: %d",
                          {local.year, local.month, local.day, local.hour, local.minute, local.second, count})
                          .value_or("");
    out += kLineEnd;
    out += text::formatPrintf("Name: %s Sample: %d Length: %d",
                              {code, station.samplesPerSecond, count * station.samplesPerSecond})
               .value_or("");
    out += kLineEnd;
    out += text::formatPrintf("Factor: %G", {channel.factor}).value_or("");
    out += kLineEnd;
    return out;
}

// The numbers in the channels' file names: their component numbers when those tell every
// channel apart (the files of the monitor, the recorder and the converters), else their
// positions in file order, so that no channel's file replaces another's (two stations both
// number their channels from 0).
std::vector<std::int32_t> fileNumbers(std::vector<std::int32_t> componentNumbers) {
    // Sorting a copy brings duplicates together while the argument keeps file order. {2, 0, 1} is
    // returned unchanged; {0, 1, 0, 1} becomes {0, 1, 2, 3}.
    std::vector<std::int32_t> sorted = componentNumbers;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return componentNumbers;
    for (std::size_t i = 0; i < componentNumbers.size(); ++i)
        componentNumbers[i] = static_cast<std::int32_t>(i);
    return componentNumbers;
}

// The text files of the event file open in `reader`, "<stem>_%03d.txt" in `folder`.
ChannelTextResult writeTextFiles(const formats::EventFileReader& reader, const file::OpenFolder& folder,
                                 const std::string& stem) {
    ChannelTextResult result;
    const formats::EventFileHead& head = reader.head();
    const std::uint64_t count = reader.recordCount(formats::EventRecordCount::Length);

    formats::ChannelTextJob job;
    job.line = sampleLine;
    job.folder = folder;
    std::vector<std::int32_t> numbers;
    // Numbers and heads are pushed in the same pass, and fileNumbers keeps positions, so the paths
    // added below line up with the heads. Changing the order of one alone would put a header in
    // another channel's file.
    for (const formats::EventStation& station : head.stations) {
        for (const formats::EventChannelBlock& channel : station.channels) {
            numbers.push_back(channel.componentNumber);
            job.heads.push_back(headerLines(head.header, station.block, channel, count));
        }
    }
    for (const std::int32_t number : fileNumbers(std::move(numbers))) {
        // Three digits is a minimum width: 7 gives _007.txt and 1234 gives _1234.txt. Even an
        // 11-character number fits the buffer.
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%03d.txt", static_cast<int>(number));
        job.paths.push_back(folder.path() / (stem + suffix));
    }
    formats::ChannelTextOutcome outcome = formats::writeChannelTextFiles(reader, count, job);
    // Taken before the outcome is tested, so a failed result still lists the files that did get
    // their names.
    result.names = std::move(outcome.files);
    if (!outcome.ok) return failed(std::move(result), std::move(outcome.detail), outcome.error);
    result.ok = true;
    return result;
}

}  // namespace

ChannelTextResult WriteChannelText(const std::filesystem::path& eventPath, const file::OpenFolder& folder,
                                   const std::string& stem) {
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(eventPath); !probe.mine())
        return failed({}, probe.refusal(eventPath));
    return writeTextFiles(reader, folder, stem);
}

// The event file is checked before the folder is opened, so a refused event file is reported first
// when both are bad.
ChannelTextResult WriteChannelText(const std::filesystem::path& eventPath,
                                   const std::filesystem::path& prefix) {
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(eventPath); !probe.mine())
        return failed({}, probe.refusal(eventPath));
    file::OpenFolder folder;
    if (auto status = file::OpenFolder::open(prefix.parent_path(), folder); !status)
        return failed({}, status.detail, status.error);
    // filename() keeps everything after the last separator, dots included: out/ev.1 gives
    // ev.1_000.txt, where stem() would lose the .1.
    return writeTextFiles(reader, folder, prefix.filename().string());
}

}  // namespace ftptool

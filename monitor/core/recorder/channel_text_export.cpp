#include "monitor/core/recorder/channel_text_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "platform/file/random_access_file.h"

namespace monitor {
namespace {

constexpr char kChannelLetters[] = {'u', 'e', 'n'};
// Seconds read per round, and the text gathered per file before it is written.
constexpr std::uint64_t kChunkRecords = 256;
constexpr std::size_t kFlushBytes = 256 * 1024;

// One text file being written from the start, with its own buffer.
struct TextSink {
    file::RandomAccessFile file;
    std::string pending;
    std::uint64_t written = 0;

    file::FileStatus flush() {
        if (pending.empty()) return {};
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(pending.data()), pending.size());
        file::FileStatus status = file.writeAt(written, bytes);
        if (status) {
            written += pending.size();
            pending.clear();
        }
        return status;
    }

    void append(std::int32_t value) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        pending.append(digits, end);
        pending.append("\r\n");
    }
};

TextExportResult failed(TextExportResult result, std::string detail) {
    result.ok = false;
    result.detail = std::move(detail);
    return result;
}

}  // namespace

std::filesystem::path channelTextPath(const std::filesystem::path& dataFile, std::int32_t stationNumber,
                                      int channel) {
    const std::string name = dataFile.filename().string();
    const std::size_t dot = name.rfind('.');
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%02d%c", static_cast<int>(stationNumber),
                  kChannelLetters[std::clamp(channel, 0, 2)]);
    return dataFile.parent_path() / (name.substr(0, dot) + suffix);
}

TextExportResult exportChannelText(const std::filesystem::path& dataFile) {
    TextExportResult result;
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(dataFile); !probe.mine()) {
        return failed(std::move(result), probe.detail.empty()
                                             ? dataFile.string() + ": not a \"digital event\" file"
                                             : probe.detail);
    }
    const formats::EventFileHead& head = reader.head();
    const formats::EventFileLayout& layout = reader.layout();

    // One sink per channel of every station, in file order.
    std::vector<TextSink> sinks;
    for (const formats::EventStation& station : head.stations) {
        for (int c = 0; c < station.block.channelCount; ++c) {
            TextSink sink;
            const std::filesystem::path path = channelTextPath(dataFile, station.block.stationNumber, c);
            if (auto status = sink.file.open(path, file::RandomAccessFile::Mode::Create); !status) {
                return failed(std::move(result), status.detail);
            }
            result.files.push_back(path);
            sinks.push_back(std::move(sink));
        }
    }

    const std::uint64_t count = reader.recordCount(formats::EventRecordCount::Header);
    std::vector<std::uint8_t> buffer;
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t chunk = std::min(kChunkRecords, count - done);
        buffer.resize(static_cast<std::size_t>(chunk * layout.recordBytes));
        std::string problem;
        if (!reader.readRecords(done, chunk, buffer, &problem)) return failed(std::move(result), problem);
        for (std::uint64_t k = 0; k < chunk; ++k) {
            const auto record = std::span<const std::uint8_t>(buffer).subspan(
                static_cast<std::size_t>(k * layout.recordBytes),
                static_cast<std::size_t>(layout.recordBytes));
            std::size_t sink = 0;
            for (const formats::EventStationLayout& station : layout.stations) {
                const auto data = record.subspan(station.recordOffset + 4, station.dataBytes);
                const auto rate = static_cast<std::size_t>(station.samplesPerSecond);
                for (int c = 0; c < station.channelCount; ++c, ++sink) {
                    for (std::size_t i = 0; i < rate; ++i) {
                        sinks[sink].append(formats::sampleAt(data, static_cast<std::size_t>(c) * rate + i,
                                                             station.bytesPerSample * 8));
                    }
                }
            }
        }
        done += chunk;
        result.records = done;
        for (TextSink& s : sinks) {
            if (s.pending.size() < kFlushBytes) continue;
            if (auto status = s.flush(); !status) return failed(std::move(result), status.detail);
        }
    }
    for (TextSink& s : sinks) {
        if (auto status = s.flush(); !status) return failed(std::move(result), status.detail);
        if (auto status = s.file.close(); !status) return failed(std::move(result), status.detail);
    }
    return result;
}

}  // namespace monitor

#include "ftp-tool/convert/channel_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>
#include <system_error>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "platform/file/random_access_file.h"
#include "platform/text/fixed_field.h"
#include "platform/text/printf_format.h"

namespace ftptool {
namespace {

constexpr std::uint64_t kChunkRecords = 256;
constexpr std::size_t kFlushBytes = 256 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

// One text file written front to back through its own buffer.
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

    // "%6d" and the line end.
    void appendSample(std::int32_t value) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = static_cast<std::size_t>(end - digits);
        if (length < 6) pending.append(6 - length, ' ');
        pending.append(digits, length);
        pending.append(kLineEnd);
    }
};

ChannelTextResult failed(ChannelTextResult result, std::string detail) {
    for (const auto& path : result.names) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    result.names.clear();
    result.ok = false;
    result.detail = std::move(detail);
    return result;
}

std::string headerLines(const formats::EventFileHeader& header, const formats::EventStationBlock& station,
                        const formats::EventChannelBlock& channel, std::uint64_t records) {
    formats::EventFileHeader local;
    formats::setStartTime(local, header.startTime);
    const auto count = static_cast<std::int64_t>(records);
    const std::string_view code = text::fixedFieldBytes(station.stationCode);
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

}  // namespace

ChannelTextResult WriteChannelText(const std::filesystem::path& eventPath,
                                   const std::filesystem::path& prefix) {
    ChannelTextResult result;
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(eventPath); !probe.mine()) {
        return failed(std::move(result), probe.detail.empty()
                                             ? eventPath.string() + ": not a \"digital event\" file"
                                             : probe.detail);
    }
    const formats::EventFileHead& head = reader.head();
    const formats::EventFileLayout& layout = reader.layout();
    const std::uint64_t count = reader.recordCount(formats::EventRecordCount::Length);

    std::vector<TextSink> sinks;
    for (const formats::EventStation& station : head.stations) {
        for (const formats::EventChannelBlock& channel : station.channels) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%03d.txt", static_cast<int>(channel.componentNumber));
            const std::filesystem::path path = prefix.string() + suffix;
            TextSink sink;
            if (auto status = sink.file.open(path, file::RandomAccessFile::Mode::Create); !status)
                return failed(std::move(result), status.detail);
            result.names.push_back(path);
            sink.pending = headerLines(head.header, station.block, channel, count);
            sinks.push_back(std::move(sink));
        }
    }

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
                        sinks[sink].appendSample(formats::sampleAt(
                            data, static_cast<std::size_t>(c) * rate + i, station.bitsPerSample));
                    }
                }
            }
        }
        done += chunk;
        for (TextSink& s : sinks) {
            if (s.pending.size() < kFlushBytes) continue;
            if (auto status = s.flush(); !status) return failed(std::move(result), status.detail);
        }
    }
    for (TextSink& s : sinks) {
        if (auto status = s.flush(); !status) return failed(std::move(result), status.detail);
        if (auto status = s.file.close(); !status) return failed(std::move(result), status.detail);
    }
    result.ok = true;
    return result;
}

}  // namespace ftptool

// Test helpers for "digital event" files: heads as the monitor's recorder builds them, files of
// numbered samples, and a time zone for a scope (the header's local date and time follow it).
#pragma once

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/event_file_head.h"
#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "platform/text/fixed_field.h"
#include "support/scoped_env.h"

namespace testsupport {

// Sets TZ for a scope and reloads the time zone at both ends. Main thread only.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) : env_("TZ", tz) { ::tzset(); }

  private:
    struct ReloadOnExit {
        ~ReloadOnExit() { ::tzset(); }
    };
    ReloadOnExit reload_;  // destroyed after env_ (reverse order), so it sees the old TZ again
    ScopedEnvVar env_;
};

// The head the recorder writes for one channel without a per-sensor file: site name and station
// code `site`, station number 31073, 32-bit samples at `rate`, values F, G, H = 1, 2, 1, and the
// channel block `component` with component number `number` and factor 500.
inline formats::EventFileHead recorderHead(int rate, std::int32_t start, std::string_view site = "TEST",
                                           std::string_view component = "U-D", int number = 0) {
    formats::EventFileHead head;
    auto& h = head.header;
    text::writeFixedField(h.typeText, formats::kEventTypeText);
    text::writeFixedField(h.source, formats::kMonitorSource);
    text::writeFixedField(h.siteName, site);
    h.stationCount = 1;
    formats::setStartTime(h, start);
    formats::EventStation station;
    auto& b = station.block;
    b.stationNumber = 31073;
    text::writeFixedField(b.stationCode, site);
    b.bitsPerSample = 32;
    b.samplesPerSecond = rate;
    b.channelCount = 1;
    b.valueF = 1;
    b.valueG = 2;
    b.valueH = 1;
    formats::EventChannelBlock channel;
    text::writeFixedField(channel.componentName, component);
    channel.componentNumber = number;
    channel.factor = 500.0f;
    station.channels.push_back(channel);
    head.stations.push_back(std::move(station));
    return head;
}

// Sample j of record i of a file tagged `tag`: distinct across files, records and samples.
inline std::int32_t numberedSample(int tag, std::uint64_t record, std::size_t sample) {
    return tag * 10'000'000 + static_cast<std::int32_t>(record) * 1000 + static_cast<std::int32_t>(sample);
}

// A one-station record of numbered samples (all channels) with `code`.
inline formats::EventSecondRecord numberedRecord(const formats::EventFileLayout& layout, int tag,
                                                 std::uint64_t record, std::int32_t code) {
    formats::EventSecondRecord r;
    for (const auto& station : layout.stations) {
        formats::EventStationSecond s;
        s.code = code;
        const auto count = static_cast<std::size_t>(station.channelCount * station.samplesPerSecond);
        for (std::size_t j = 0; j < count; ++j) s.samples.push_back(numberedSample(tag, record, j));
        r.stations.push_back(std::move(s));
    }
    return r;
}

// Writes `path` with `head` and `records` numbered records (codes from `codeOf`, 0 by default);
// with `finish` the header gets its final count, else it keeps the head's count.
inline void writeNumberedFile(const std::filesystem::path& path, const formats::EventFileHead& head,
                              std::uint64_t records, int tag, bool finish = true,
                              const std::function<std::int32_t(std::uint64_t)>& codeOf = {}) {
    formats::EventFileWriter writer;
    if (auto s = writer.create(path, head); !s) throw std::runtime_error(s.detail);
    for (std::uint64_t i = 0; i < records; ++i) {
        const auto record = numberedRecord(writer.layout(), tag, i, codeOf ? codeOf(i) : 0);
        if (auto s = writer.writeRecord(i, record); !s) throw std::runtime_error(s.detail);
    }
    if (auto s = finish ? writer.finish() : writer.close(); !s) throw std::runtime_error(s.detail);
}

}  // namespace testsupport

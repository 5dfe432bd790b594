/*
 * Turns an open event file into one SAC file per channel in a single pass over its records.
 * writeFrom() creates a writer for each channel, lets SacAppender spread the samples over them,
 * then finishes the writers with their headers and commits them. The stages run as separate loops
 * because a commit cannot be taken back, so the steps likelier to fail come before the first one.
 * The writers live in a local vector, so an early return drops those not yet committed along with
 * their files.
 */
#include "ftp-tool/convert/sac_export.h"

#include <cstdio>
#include <span>

#include "formats/event_channel_reader.h"
#include "formats/event_file_reader.h"
#include "ftp-tool/convert/sac_file.h"
#include "platform/text/fixed_field.h"

namespace ftptool {
namespace {

// Degrees as SAC counts them: azimuth clockwise from north, incidence from the upward vertical, so
// a horizontal component has incidence 90.
struct Orientation {
    std::string_view name;
    float azimuth;
    float incidence;
};
// The components the recorders name: vertical, east-west, north-south.
constexpr Orientation kOrientations[] = {{"UD", 0.0f, 0.0f},    {"U-D", 0.0f, 0.0f}, {"EW", 90.0f, 90.0f},
                                         {"E-W", 90.0f, 90.0f}, {"NS", 0.0f, 90.0f}, {"N-S", 0.0f, 90.0f}};

// Takes the result over by value so that files already listed in it survive into the failure. An
// error of 0 marks a failure that has no errno, such as a refused event file.
SacExportResult failed(SacExportResult result, std::string detail, int error = 0) {
    result.ok = false;
    result.detail = std::move(detail);
    result.error = error;
    return result;
}

SacTraceInfo traceInfo(const formats::EventFileHeader& header, const formats::EventStationBlock& station,
                       const formats::EventChannelBlock& channel) {
    SacTraceInfo info;
    // At 100 samples per second this gives 0.01 s.
    info.delta = 1.0f / static_cast<float>(station.samplesPerSecond);
    info.startTime = header.startTime;
    info.stationLatitude = station.latitude;
    info.stationLongitude = station.longitude;
    info.stationElevation = station.elevation;
    info.station = std::string(text::fixedFieldBytes(station.stationCode));
    info.component = std::string(text::fixedFieldBytes(channel.componentName));
    // The match is exact and case-sensitive. Another name leaves both angles unset, and the header
    // then keeps SAC's undefined value for them.
    for (const Orientation& o : kOrientations) {
        if (info.component == o.name) {
            info.componentAzimuth = o.azimuth;
            info.componentIncidence = o.incidence;
        }
    }
    return info;
}

// Appends each channel's samples to its SAC file as they are read.
class SacAppender final : public formats::EventChannelVisitor {
  public:
    // Holds a reference, so the vector must outlive the appender and must not grow while it is in
    // use.
    explicit SacAppender(std::vector<SacFileWriter>& writers) : writers_(writers) {}

    // `channel` is used unchecked as a position in the writers, so it has to count channels across
    // stations in the order in which writeFrom() created them. Returning false reports the failed
    // write to the reader's loop.
    bool channelSamples(std::size_t channel, std::span<const std::int32_t> samples,
                        std::string& problem) override {
        if (auto status = writers_[channel].append(samples); !status) {
            problem = status.detail;
            error_ = status.error;
            return false;
        }
        return true;
    }
    // The errno of a failed write, 0 when none failed.
    int error() const { return error_; }

  private:
    std::vector<SacFileWriter>& writers_;
    int error_ = 0;
};

// The SAC files of the event file open in `reader`, "<stem>_%03d.sac" in `folder`.
SacExportResult writeFrom(const formats::EventFileReader& reader, const file::OpenFolder& folder,
                          const std::string& stem) {
    SacExportResult result;
    const formats::EventFileHead& head = reader.head();

    std::vector<SacFileWriter> writers;
    for (const formats::EventStation& station : head.stations) {
        for (std::size_t c = 0; c < station.channels.size(); ++c) {
            char suffix[32];
            // The number runs on across stations: after a station with three channels, the next
            // one starts at _003. Beyond 999 it grows wider instead of wrapping, and the buffer
            // holds the longest 64-bit number.
            std::snprintf(suffix, sizeof suffix, "_%03zu.sac", writers.size());
            SacFileWriter writer;
            if (auto status = writer.create(folder, stem + suffix); !status)
                return failed(std::move(result), status.detail, status.error);
            writers.push_back(std::move(writer));
        }
    }

    SacAppender appender(writers);
    // One failure path serves both causes: a failed write brings its errno through the appender,
    // while a read problem leaves that at 0.
    if (std::string problem; !formats::readEventChannels(
            reader, reader.recordCount(formats::EventRecordCount::Length), appender, problem))
        return failed(std::move(result), std::move(problem), appender.error());

    // Walks stations and channels in the same order as the creation loop, so that w pairs each
    // writer with its own channel.
    std::size_t w = 0;
    for (const formats::EventStation& station : head.stations) {
        for (const formats::EventChannelBlock& channel : station.channels) {
            if (auto status = writers[w++].finish(traceInfo(head.header, station.block, channel)); !status)
                return failed(std::move(result), status.detail, status.error);
        }
    }
    // Every file is whole and on the disk: now they take their names.
    for (SacFileWriter& writer : writers) {
        if (auto status = writer.commit(); !status)
            return failed(std::move(result), status.detail, status.error);
        // Listed after its commit, so a later failure still reports the files that took their
        // names.
        result.files.push_back(writer.path());
    }
    result.ok = true;
    return result;
}

}  // namespace

SacExportResult writeSacFiles(const std::filesystem::path& eventPath, const file::OpenFolder& folder,
                              const std::string& stem) {
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(eventPath); !probe.mine())
        return failed({}, probe.refusal(eventPath));
    return writeFrom(reader, folder, stem);
}

SacExportResult writeSacFiles(const std::filesystem::path& eventPath, const std::filesystem::path& stem) {
    formats::EventFileReader reader;
    if (const formats::EventFileProbe probe = reader.open(eventPath); !probe.mine())
        return failed({}, probe.refusal(eventPath));
    file::OpenFolder folder;
    if (auto status = file::OpenFolder::open(stem.parent_path(), folder); !status)
        return failed({}, status.detail, status.error);
    // filename() keeps dots, so "/out/a.b" gives "a.b_000.sac" in "/out".
    return writeFrom(reader, folder, stem.filename().string());
}

}  // namespace ftptool

extern "C" int Evt2SACBin(const char* eventPath, const char* sacStem) {
    // A null pointer must be caught here, before it is turned into a path.
    if (eventPath == nullptr || sacStem == nullptr) return 0;
    return ftptool::writeSacFiles(eventPath, sacStem).ok ? 1 : 0;
}

#include "monitor/core/recorder/waveform_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "monitor/core/config/data_directories.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/recorder/channel_text_export.h"
#include "monitor/core/recorder/component_file_merger.h"
#include "monitor/core/recorder/sensor_config_file.h"
#include "monitor/core/session/plenvar_doc.h"
#include "platform/file/folder_below.h"
#include "platform/text/fixed_field.h"

namespace monitor {
namespace {

constexpr int kStartRecordingText = 143;  // "波形存盘(&S)"
constexpr int kStopRecordingText = 144;   // "停止存盘(&S)"
constexpr int kRecordsPaneText = 145;     // "存盘："
constexpr int kCannotCreateFile = 146;    // "不能建立文件%s!"
constexpr int kStartQuestion = 147;       // the per-sensor files question
constexpr float kNoCoordinate = -99999.0f;
constexpr std::string_view kComponentNames[] = {"U-D", "E-W", "N-S"};
constexpr float kDefaultFactor = 500.0f;

std::string withArgument(std::string_view format, std::string_view argument) {
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

// "<YYYYMMDDhhmmss><SS>.dat" from the header's local start fields.
std::string dataFileName(const formats::EventFileHeader& h, int stream) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d%02d.dat", h.year, h.month, h.day, h.hour,
                  h.minute, h.second, stream + 1);
    return name;
}

std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The first of `base`/`relative`'s folders and `base`/`relative`/`name` that is a symbolic link
// (to name a refusal; the refusal itself never looked up a path); the file when none is (any
// more).
std::filesystem::path firstLink(const std::filesystem::path& base, const std::filesystem::path& relative,
                                const std::string& name) {
    std::filesystem::path at = base;
    std::error_code ec;
    for (const std::filesystem::path& part : relative) {
        at /= part;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at;
    }
    return at / name;
}

std::string localTimeText(std::int32_t t) {
    const std::time_t when = t;
    std::tm local{};
    char text[32] = "?";
    if (::localtime_r(&when, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

CWaveformRecorder::CWaveformRecorder(CPlenvarDoc& document, RecorderUi& ui, RecorderClock clock)
    : document_(document), ui_(ui), clock_(std::move(clock)) {
    RecorderHooks hooks;
    hooks.recording = [this] { return recording_; };
    hooks.stopRecording = [this] { Stop(); };
    hooks.takeOldRings = [this] { takeOldRings(); };
    hooks.followNewRings = [this] { return followNewRings(); };
    document_.setRecorderHooks(std::move(hooks));
}

CWaveformRecorder::~CWaveformRecorder() {
    document_.setRecorderHooks({});
    stopNow();
    // No box while the program goes: what there was to say goes to the day log.
    for (const auto& [id, text] : pending_) log(text);
}

void CWaveformRecorder::log(const std::string& line) const {
    const std::filesystem::path& folder = document_.settings().logFolder;
    if (!folder.empty()) WriteDayLog(folder, line);
}

// ---- commands ----

void CWaveformRecorder::OnSaveWaveform() {
    if (recording_) {
        Stop();
        return;
    }
    if (document_.currentSite() == nullptr) return;
    std::string files;
    for (const std::filesystem::path& path : sensorConfigFiles()) files += path.string() + " ";
    if (!ui_.askYesNo(kStartQuestion, withArgument(monitorString(kStartQuestion), files))) return;
    Start();
}

SaveWaveformCommandState CWaveformRecorder::commandState() const {
    SaveWaveformCommandState state;
    if (recording_) {
        state.enabled = true;
        state.textId = kStopRecordingText;
        state.checked = true;
        return state;
    }
    state.enabled = document_.currentSite() != nullptr && document_.GetLinkState() != 0;
    state.textId = kStartRecordingText;
    return state;
}

std::vector<std::filesystem::path> CWaveformRecorder::sensorConfigFiles() const {
    std::vector<std::filesystem::path> files;
    const CQKSitelinkObj* site = document_.currentSite();
    if (site == nullptr) return files;
    const int sensors = document_.paramCache().clampedSensorCount();
    for (int i = 0; i < sensors; ++i) {
        files.push_back(sensorConfigPath(document_.settings().appFolder, site->record.name, i));
    }
    return files;
}

// ---- start and stop ----

bool CWaveformRecorder::Start() {
    if (recording_) return true;
    const CQKSitelinkObj* site = document_.currentSite();
    if (site == nullptr) return false;
    siteName_ = site->record.name;
    dataFolder_ = document_.settings().dataFolder;
    mode_ = document_.settings().saveMode == 1 ? SaveMode::Continuous : SaveMode::Hourly;
    textExport_ = document_.settings().saveTextFile != 0;
    if (siteNamePathProblem(siteName_)) {
        ui_.showMessage(kCannotCreateFile,
                        withArgument(monitorString(kCannotCreateFile), (dataFolder_ / siteName_).string()));
        return false;
    }

    streams_.clear();
    mergeList_.clear();
    closed_.clear();
    merged_.clear();
    pending_.clear();
    waitingForData_ = false;
    // Sensor i, component c: each stream takes the next component, and moves to the next sensor
    // once the sensor's components (as the instrument reported them) are used up.
    int sensor = 0;
    int component = 0;
    const DeviceParamCache& cache = document_.paramCache();
    for (int entry = 0; entry < static_cast<int>(kMonitoredChannelEntries); ++entry) {
        const ChannelFormat& format = site->record.formats[static_cast<std::size_t>(entry)];
        const BlockRing* ring = document_.sampleRing(entry);
        if (!format.inUse() || ring == nullptr || !ring->allocated()) continue;
        auto s = std::make_unique<Stream>();
        s->stream = static_cast<int>(streams_.size());
        s->entryIndex = entry;
        s->head = buildHead(sensor, component, format.samp);
        Stream* raw = s.get();
        StoreHooks hooks;
        hooks.openFile = [this, raw](formats::EventFileWriter& writer, std::int32_t start, int rate) {
            return openFile(*raw, writer, start, rate);
        };
        hooks.fileClosed = [this, raw](const ClosedStreamFile& file) { fileClosed(*raw, file); };
        hooks.clock = clock_;
        s->store = std::make_unique<CWaveFileStore>(mode_, std::move(hooks));
        positionCursor(*ring, s->cursor);
        streams_.push_back(std::move(s));

        ++component;
        const int components = sensor < static_cast<int>(cache.sensors.size())
                                   ? cache.sensors[static_cast<std::size_t>(sensor)].clampedComponentCount()
                                   : 0;
        if (component == components) {
            ++sensor;
            component = 0;
        }
    }
    recording_ = true;
    ui_.beep();
    return true;
}

void CWaveformRecorder::Stop() {
    // What the rings hold was received while recording: it goes into the files before they close
    // (a recording that goes on after a format change loses nothing between its two file sets).
    OnRecorderTimer();
    stopNow();
    showPending();
}

void CWaveformRecorder::stopNow() {
    if (!recording_) return;
    recording_ = false;
    // The record counts describe this recording only.
    document_.SetStatusPaneText(kRecorderPane, "");
    // One box for a failing disk: the first failure is shown (unless the tick already shows
    // one), the others go to the day log.
    bool failureShown =
        std::any_of(pending_.begin(), pending_.end(), [](const auto& p) { return p.first == 0; });
    // The old hour's files first, for every stream, so that the three components of one hour
    // are all noted for their merge before any newer file is.
    std::vector<StoreStatus> results;
    for (const auto& s : streams_) results.push_back(s->store->CloseRetired());
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        StoreStatus current = streams_[i]->store->Close();
        if (results[i]) results[i] = std::move(current);
    }
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        const auto& s = streams_[i];
        if (const StoreStatus& closed = results[i]; !closed) {
            std::string text =
                withArgument(kRecordWriteFailedText, closed.path.string() + " (" + closed.detail + ")");
            if (failureShown) {
                log(text);
            } else {
                pending_.emplace_back(0, std::move(text));
                failureShown = true;
            }
        }
        const StoreCounters& c = s->store->counters();
        const std::uint64_t dropped = c.badNodes + c.beforeStart + c.duplicates + c.tooLate + c.otherRate;
        if (dropped != 0 || c.evicted != 0 || c.newTimeBases != 0) {
            log("recorder stream " + std::to_string(s->stream + 1) + ": " + std::to_string(c.nodes) +
                " blocks, dropped " + std::to_string(c.badNodes) + " out of range, " +
                std::to_string(c.beforeStart) + " before the file start, " + std::to_string(c.duplicates) +
                " duplicate, " + std::to_string(c.tooLate) + " too late, " + std::to_string(c.otherRate) +
                " at an old rate; " + std::to_string(c.evicted) + " seconds written incomplete; " +
                std::to_string(c.newTimeBases) + " new files for a rate change or clock step (" +
                std::to_string(c.fillerBudgetJumps) + " for a jump ahead of the clock)");
        }
    }
}

void CWaveformRecorder::showPending() {
    // A box runs a nested event loop in which timer 3 fires again: such a tick finds inTick_
    // set (or the recording stopped) and does nothing.
    const bool outer = !inTick_;
    inTick_ = true;
    std::vector<std::pair<int, std::string>> boxes;
    boxes.swap(pending_);
    for (const auto& [id, text] : boxes) ui_.showMessage(id, text);
    if (outer) inTick_ = false;
}

// ---- timer 3 ----

void CWaveformRecorder::OnRecorderTimer() {
    if (!recording_ || inTick_) return;
    inTick_ = true;
    const bool took = takeNewBlocks();
    // Waiting for the instrument: its link is not connected and nothing has come since.
    if (took) {
        waitingForData_ = false;
    } else if (document_.GetLinkState() != 1) {
        waitingForData_ = true;
    }
    if (recording_) showStatusPane();
    showPending();
    inTick_ = false;
}

bool CWaveformRecorder::takeNewBlocks() {
    bool took = false;
    bool writeFailed = false;
    BlockRingNode node;
    for (const auto& s : streams_) {
        if (writeFailed) break;
        const BlockRing* ring = ringOf(*s);
        if (ring == nullptr) continue;
        while (ring->read(s->cursor, node)) {
            took = true;
            const std::uint64_t jumps = s->store->counters().fillerBudgetJumps;
            const StoreStatus status = s->store->ConsumeNode(node);
            if (s->store->counters().fillerBudgetJumps != jumps) noteJumpAhead(*s);
            if (status) {
                if (s->store->fileOpen()) s->refusedLink.clear();
                continue;
            }
            if (status.createFailed) {
                noteCreateFailure(*s, status);
                continue;
            }
            pending_.emplace_back(
                0, withArgument(kRecordWriteFailedText, status.path.string() + " (" + status.detail + ")"));
            writeFailed = true;
            break;
        }
    }
    if (writeFailed) stopNow();
    return took;
}

void CWaveformRecorder::noteCreateFailure(Stream& s, const StoreStatus& status) {
    pending_.emplace_back(kCannotCreateFile,
                          withArgument(monitorString(kCannotCreateFile), s.lastPath.string()));
    if (status.error != ELOOP) return;
    // A link planted in a data folder that others may write: never followed, and named.
    s.refusedLink = firstLink(dataFolder_, channelFolder(s), s.lastPath.filename().string());
    log("recorder stream " + std::to_string(s.stream + 1) + ": not recorded: " + status.detail);
}

void CWaveformRecorder::noteJumpAhead(Stream& s) {
    if (s.jumpLogged) return;
    s.jumpLogged = true;
    const CWaveFileStore& store = *s.store;
    log("recorder stream " + std::to_string(s.stream + 1) + ": data of " + localTimeText(store.startTime()) +
        " lies further ahead than the recording has run (" + std::to_string(store.fillerSeconds()) +
        " filler seconds written): a new file begins there without fillers; later jumps are counted");
}

void CWaveformRecorder::takeOldRings() {
    // Also inside the nested loop of one of the recorder's boxes: the rings are about to go, and
    // that tick's reading is done by the time its boxes are shown.
    if (!recording_) return;
    const bool outer = !inTick_;
    inTick_ = true;
    if (takeNewBlocks()) waitingForData_ = false;
    if (outer) inTick_ = false;
}

bool CWaveformRecorder::followNewRings() {
    if (!recording_) {
        showPending();
        return true;  // a write failure stopped it, and its box says so
    }
    bool lost = false;
    for (const auto& s : streams_) {
        const BlockRing* ring = ringOf(*s);
        if (ring == nullptr) {
            lost = true;
            continue;
        }
        // The new ring holds only blocks stored after the old one was read to its end.
        ring->seek(s->cursor, 0);
    }
    if (lost) {
        Stop();
        return false;
    }
    showPending();
    return true;
}

void CWaveformRecorder::showStatusPane() {
    std::string text(monitorString(kRecordsPaneText));
    for (const auto& s : streams_) text += std::to_string(s->store->recordsInFile()) + " ";
    if (waitingForData_) text += kRecorderWaitingText;
    for (const auto& s : streams_) {
        if (s->refusedLink.empty() || s->store->fileOpen()) continue;
        text += withArgument(kRecorderLinkRefusedText, s->refusedLink.string());
        break;
    }
    document_.SetStatusPaneText(kRecorderPane, text);
}

// ---- files ----

const CWaveFileStore* CWaveformRecorder::store(std::size_t stream) const {
    return stream < streams_.size() ? streams_[stream]->store.get() : nullptr;
}

formats::EventFileHead CWaveformRecorder::buildHead(int sensorIndex, int component, int rate) const {
    const DeviceParamCache& cache = document_.paramCache();
    formats::EventFileHead head;
    formats::EventFileHeader& h = head.header;
    text::writeFixedField(h.typeText, formats::kEventTypeText);
    text::writeFixedField(h.source, formats::kMonitorSource);
    text::writeFixedField(h.siteName, siteName_);
    h.stationCount = 1;

    const std::filesystem::path config =
        sensorConfigPath(document_.settings().appFolder, siteName_, sensorIndex);
    formats::EventStation station;
    formats::EventStationBlock& b = station.block;
    if (!ReadSensorConfig(config, b)) {
        b = {};
        b.valueF = 1;
        b.valueG = 2;
        b.valueH = 1;
        text::writeFixedField(b.stationCode, siteName_);
    }
    b.channelCount = 1;
    b.bitsPerSample = 32;
    b.samplesPerSecond = rate;
    b.stationNumber = cache.stationNumber;
    b.reserved76 = 0.0f;
    b.reserved92 = 0.0f;
    b.reserved96 = 0.0f;
    if (cache.latitude != kNoCoordinate) {
        h.latitude = b.latitude = cache.latitude;
        h.longitude = b.longitude = cache.longitude;
        h.elevation = b.elevation = cache.elevation;
    }

    formats::EventChannelBlock channel;
    if (!ReadSensorResponse(config, component, channel)) {
        channel = {};
        text::writeFixedField(channel.componentName, kComponentNames[component % 3]);
        channel.componentNumber = component;
        channel.factor = kDefaultFactor;
    }
    station.channels.push_back(std::move(channel));
    head.stations.push_back(std::move(station));
    return head;
}

formats::EventFileStatus CWaveformRecorder::openFile(Stream& s, formats::EventFileWriter& writer,
                                                     std::int32_t start, int rate) {
    formats::EventFileHead head = s.head;
    formats::setStartTime(head.header, start);
    head.stations[0].block.samplesPerSecond = rate;
    // The site and channel folders are opened, and the file created in its folder, without
    // following a link planted in the data folder.
    const std::filesystem::path relative = channelFolder(s);
    const std::string name = dataFileName(head.header, s.stream);
    s.lastPath = dataFolder_ / relative / name;
    file::OpenFolder folder;
    if (const file::FileStatus opened = file::openFoldersBelow(dataFolder_, relative, folder); !opened)
        return opened;
    return writer.createIn(folder, name, head);
}

void CWaveformRecorder::fileClosed(Stream& s, const ClosedStreamFile& file) {
    closed_.push_back(file);
    if (!file.headerWritten) return;
    if (textExport_) {
        // Beside the data file, in its channel folder, without following a link planted there.
        file::OpenFolder channel;
        TextExportResult text;
        if (const file::FileStatus opened = file::openFoldersBelow(dataFolder_, channelFolder(s), channel);
            !opened) {
            text.ok = false;
            text.detail = opened.detail;
        } else {
            text = exportChannelText(file.path, &channel);
        }
        if (!text.ok) log("text export: " + text.detail);
    }
    const std::optional<MergeJob> job =
        mergeList_.noteClosed(s.stream, {file.path, file.startTime, file.records});
    if (!job) return;
    file::OpenFolder siteFolder;
    MergeResult merged;
    if (const file::FileStatus opened = file::openFoldersBelow(dataFolder_, siteName_, siteFolder); !opened) {
        merged.outcome = MergeOutcome::WriteFailed;
        merged.detail = opened.detail;
    } else {
        merged = CComponentFileMerger().Merge(job->inputs, job->output, &siteFolder);
    }
    if (merged.merged()) {
        merged_.push_back(job->output);
    } else {
        log("merge into " + job->output.string() + ": " + merged.detail);
    }
}

std::filesystem::path CWaveformRecorder::channelFolder(const Stream& s) const {
    return std::filesystem::path(siteName_) / twoDigits(s.entryIndex + 1);
}

const BlockRing* CWaveformRecorder::ringOf(const Stream& s) const {
    const BlockRing* ring = document_.sampleRing(s.entryIndex);
    return ring != nullptr && ring->allocated() ? ring : nullptr;
}

std::uint64_t CWaveformRecorder::pendingBlocks(std::size_t stream) const {
    if (stream >= streams_.size()) return 0;
    const Stream& s = *streams_[stream];
    const BlockRing* ring = ringOf(s);
    return ring != nullptr ? ring->pending(s.cursor) : 0;
}

void CWaveformRecorder::positionCursor(const BlockRing& ring, BlockRingCursor& cursor) const {
    // The newest second start in the ring, walking back over nodes that are still intact; with
    // none, the next node to come (the store then waits for a second start). Without a connected
    // instrument what the ring holds belongs to an earlier connection: the recording begins with
    // the next node to come.
    const std::uint64_t published = ring.published();
    if (document_.GetLinkState() != 1) {
        ring.seek(cursor, published);
        return;
    }
    const std::uint64_t oldest = ring.oldestIntact();
    BlockRingNode node;
    for (std::uint64_t p = published; p > oldest; --p) {
        if (!ring.peek(p - 1, node, false) || node.time < 0) break;
        if (node.offset == 0) {
            ring.seek(cursor, p - 1);
            return;
        }
    }
    ring.seek(cursor, published);
}

}  // namespace monitor

// The waveform recorder: command 57603 starts and stops it; while it runs, its tick (timer 3 of
// the session adapter, every 300 ms) hands every new block of each recorded channel's sample
// ring, read with the recorder's own cursor of that ring, to that channel's store
// (wave_file_store.h), which writes one record per second into the channel's "digital event"
// file.
//
// Recorded channels: the first three channel-format entries of the current site in use that have
// a channel group, in entry order; stream s counts them from 0, their folder number is the
// entry index + 1. A stream's file is "<data folder>/<site>/<NN>/<YYYYMMDDhhmmss><SS>.dat"
// (local start time, NN the folder, SS the stream + 1). It is opened at the stream's first
// second start after the recording began (the newest second start already in the ring, or the
// first one to come), so a recording started before data flows records from the first block.
// Hourly save mode begins new files at each change of the local hour; the continuous mode keeps
// one (the store begins another only for a rate change or a clock step). The files' heads come
// from the parameter cache and the optional per-sensor files (sensor_config_file.h).
//
// When a file is closed (hour change, stop) it gets its final header, then, with the text export
// on, its text files, and once the three components of one period are closed, the merged file
// (merge_name_list.h, component_file_merger.h). Stopping (the command, another site chosen, the
// document closed: `RecorderHooks`) first writes what the rings still hold, then closes every
// stream that has a file; streams without one have nothing to close. When the instrument switches
// its rates the document rebuilds the channel groups and the recording goes on across it
// (`takeOldRings`, `followNewRings`): every block of the old rings reaches its stream, whose
// store begins a file at the new rate with the first block at that rate, and the rest of that
// second and what follows come from the new rings.
//
// Files are created without following a symbolic link: the site and channel folders are opened
// with O_NOFOLLOW | O_DIRECTORY and the data file is created in its folder with openat and
// O_NOFOLLOW (folder_below.h), as is the merged file in the site folder; in a data folder that
// others may write, a link planted in place of a folder or at a file's name is refused, named in
// the status bar and the day log, and that stream waits as for any file it cannot create.
//
// Status bar pane 1: string 145 "存盘：" and the records in each stream's current file, then
// `kRecorderWaitingText` while the recording waits for the instrument (the link is not connected
// and no block has come since), and `kRecorderLinkRefusedText` with the link's path while a
// stream waits because of one.
//
// Errors: a file that cannot be created shows string 146 with its name and that stream waits
// (hourly: until the next hour; continuous: for the rest of the recording). A write that fails
// (disk full, an I/O error) stops the whole recording as the command does, so every file
// already written gets its final header, and then says so. Boxes are shown only after a tick's
// work is done, and a tick that starts while one runs (the nested loop of a box) does nothing.
// What the stores had to drop is written to the day log when a file closes, and the first jump
// ahead of the clock that a stream records without fillers (wave_file_store.h) when it comes.
//
// GUI thread only. The document must outlive the recorder; the recorder hooks itself into the
// document and unhooks (stopping a recording) when it goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/event_file_head.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/recorder/merge_name_list.h"
#include "monitor/core/recorder/wave_file_store.h"

namespace monitor {

class CPlenvarDoc;

inline constexpr int kRecorderPane = 1;  // status bar pane of "存盘：..."

// Shown when a write fails: the recording has been stopped. %s: the file and the reason.
inline constexpr std::string_view kRecordWriteFailedText = "写文件%s失败，已停止波形存盘！";
// Added to pane 1 while the recording waits for the instrument's data.
inline constexpr std::string_view kRecorderWaitingText = "（等待仪器数据...）";
// Added to pane 1 while a stream waits because its file or folder is a symbolic link; %s: the link.
inline constexpr std::string_view kRecorderLinkRefusedText = "（%s是符号链接，拒绝写入）";

// The recorder's clock: monotonic milliseconds (any epoch).
using RecorderClock = std::function<std::chrono::milliseconds()>;

// What the recorder needs from the user.
class RecorderUi {
  public:
    virtual ~RecorderUi() = default;
    // Yes/No question string `stringId` with its text; true for Yes.
    virtual bool askYesNo(int stringId, std::string_view text) = 0;
    // A message box (string `stringId`, 0 for a text of its own).
    virtual void showMessage(int stringId, std::string_view text) = 0;
    // The system's default beep.
    virtual void beep() = 0;
};

// The save-waveform command's menu item.
struct SaveWaveformCommandState {
    bool enabled = false;
    int textId = 143;  // 143 "波形存盘(&S)" or 144 "停止存盘(&S)"
    bool checked = false;
};

class CWaveformRecorder {
  public:
    // Without a clock the stores measure their filler seconds on the steady clock.
    CWaveformRecorder(CPlenvarDoc& document, RecorderUi& ui, RecorderClock clock = {});
    ~CWaveformRecorder();
    CWaveformRecorder(const CWaveformRecorder&) = delete;
    CWaveformRecorder& operator=(const CWaveformRecorder&) = delete;

    // Command 57603: asks string 147 and starts, or stops.
    void OnSaveWaveform();
    // Enabled while connected or listening, and always while recording (so a recording can be
    // stopped while the link is down); the text says what a click does, the mark that it runs.
    SaveWaveformCommandState commandState() const;
    // Timer 3.
    void OnRecorderTimer();

    // Starts without the question; false without a current site or when its name cannot be a
    // folder name (string 146 then names the folder). A site without channels records nothing.
    bool Start();
    // Stops as the command does; nothing when not recording.
    void Stop();
    bool recording() const { return recording_; }

    // Around a rebuild of the channel groups (`RecorderHooks`): every new block of the old rings
    // goes to its stream (no box is shown here: it may run inside the link's routing lock)...
    void takeOldRings();
    // ...then each stream reads its channel's new ring from its first block, and the boxes that
    // wait are shown. False, with the recording stopped as the command does, when a recorded
    // channel has no ring any more.
    bool followNewRings();

    // ---- what the recording does (status bar, tests) ----
    std::size_t streamCount() const { return streams_.size(); }
    const CWaveFileStore* store(std::size_t stream) const;
    // Every file closed since the recording started, in closing order.
    const std::vector<ClosedStreamFile>& closedFiles() const { return closed_; }
    const std::vector<std::filesystem::path>& mergedFiles() const { return merged_; }
    // Nodes of stream `stream`'s sample ring that the recorder has yet to take (0 without one).
    std::uint64_t pendingBlocks(std::size_t stream) const;
    // The files a start asks about (string 147): the site's per-sensor files.
    std::vector<std::filesystem::path> sensorConfigFiles() const;

  private:
    struct Stream {
        int stream = 0;
        int entryIndex = 0;
        formats::EventFileHead head;  // start time and rate set when a file opens
        std::unique_ptr<CWaveFileStore> store;
        std::filesystem::path lastPath;     // the file last created (or tried)
        std::filesystem::path refusedLink;  // the link that kept its last file from being made
        bool jumpLogged = false;            // its first jump ahead of the clock is in the day log
        BlockRingCursor cursor;             // the recorder's place in the channel's sample ring
    };
    // The sample ring of stream `s`'s channel, or null when its group is gone.
    const BlockRing* ringOf(const Stream& s) const;
    // Stream `s`'s channel folder below the data folder: "<site>/<NN>".
    std::filesystem::path channelFolder(const Stream& s) const;

    formats::EventFileHead buildHead(int sensorIndex, int component, int rate) const;
    formats::EventFileStatus openFile(Stream& s, formats::EventFileWriter& writer, std::int32_t start,
                                      int rate);
    void fileClosed(Stream& s, const ClosedStreamFile& file);
    void positionCursor(const BlockRing& ring, BlockRingCursor& cursor) const;
    // Hands every new node of each stream's ring to its store: whether any was taken. A write
    // that fails stops the recording (the box waits in pending_).
    bool takeNewBlocks();
    void noteCreateFailure(Stream& s, const StoreStatus& status);
    void noteJumpAhead(Stream& s);
    void showStatusPane();
    void stopNow();
    void showPending();
    // Writes `line` to the day log, when there is a log folder.
    void log(const std::string& line) const;

    CPlenvarDoc& document_;
    RecorderUi& ui_;
    RecorderClock clock_;
    bool recording_ = false;
    bool inTick_ = false;
    bool waitingForData_ = false;  // the link is down and no block has come since
    std::filesystem::path dataFolder_;
    std::string siteName_;
    SaveMode mode_ = SaveMode::Hourly;
    bool textExport_ = false;
    std::vector<std::unique_ptr<Stream>> streams_;
    MergeNameList mergeList_;
    std::vector<ClosedStreamFile> closed_;
    std::vector<std::filesystem::path> merged_;
    std::vector<std::pair<int, std::string>> pending_;  // boxes to show once the work is done
};

}  // namespace monitor

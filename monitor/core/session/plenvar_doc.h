// CPlenvarDoc: the monitor's session document, the session's façade.
//
// It holds the session: the site list (its `SiteStore`) and the current site, the link object
// and its thread with the copy of the site it works for, the channel groups and how each channel
// is shown, the instrument's parameter cache and the fields beside it, the recorder's settings
// and the flags that decide what the user may do. It connects and disconnects (its `LinkWatch`
// watches an attempt and writes the connection text, driven by the session adapter's timers 4
// and 5), sends the query commands and every other frame through one send path that reports
// failures, and keeps the data folders of the current site.
//
// Everything the document needs from the user or the windows goes through the `DocumentUi` it is
// given; profile values come in as plain values (`DocumentSettings`) and go back out through
// `DocumentUi::storeSaveModeSettings`. The clock is injectable so that the watchdog's 60 s and
// 120 s can be tested without waiting.
//
// The channel groups (the link's rings) are reached only by the link, which is given them, and
// through document_groups.h; everything else goes through the accessors `sampleRing`,
// `replyRing` and `sampleRate`.
//
// Threads: every member is called on the GUI thread. The only other thread is the link thread,
// which the link object runs between StartConnection and StopLink; the groups are freed or
// rebuilt only while it does not run (or through DocumentLink::ChangeGroups).
//
// The administrator session only decides which menu items are enabled; the instrument checks
// the login and the rights itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/config/channel_display.h"
#include "monitor/core/config/data_directories.h"
#include "monitor/core/config/site_link_record.h"
#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/session/link_watch.h"
#include "monitor/core/session/save_mode_settings.h"
#include "monitor/core/session/site_store.h"

namespace monitor {

class BlockRing;
class DocumentLink;
class DocumentUi;
class SiteListFile;
struct ChannelGroup;
// The document's channel groups (monitor/core/link/channel_group.h), reached through
// document_groups.h.
using ChannelGroupList = std::vector<std::unique_ptr<ChannelGroup>>;

inline constexpr std::string_view kDefaultAdministratorUser = "zovu";

// Command ids of the document's own commands (menu 128).
inline constexpr int kCmdConnectionManager = 32779;
inline constexpr int kCmdSaveMode = 32780;
inline constexpr int kCmdConnectDisconnect = 32781;
inline constexpr int kCmdShowStatusInfo = 32832;

// The box shown (no string of the table says it) when the save-mode settings could not be
// written to the profile: they apply now, but the next start takes the old ones.
inline constexpr std::string_view kSaveModeNotStoredText = "不能保存存盘设置，下次启动时将使用原来的设置！";

// Status bar pane where a day log that cannot be written is told, once (takeDayLogFailure).
inline constexpr int kDayLogNoticePane = 0;

// The values the document starts with, read from the profile and the configuration by the
// application (plain values: the engine never reads the profile itself).
struct DocumentSettings {
    std::filesystem::path appFolder;   // "cfg" lies below it (channel.cfg)
    std::filesystem::path logFolder;   // the link's day logs
    std::filesystem::path dataFolder;  // CFG/DATA_PATH, or "<appFolder>/data"
    int saveMode = 0;                  // CFG/SAVE_MODE
    int saveTextFile = 0;              // CFG/SAVE_TXT_FILE
    std::string toolFolder;            // Config/CAL_EXE
    // Config/ADMIN_USER: a site whose user is this name makes an administrator session. An
    // empty name matches no user.
    std::string administratorUser = std::string(kDefaultAdministratorUser);
    int calibrationQueries = 0;  // the CALIBRATION switch of menu.cfg: 32794 adds 0xB020..0xB022
};

// Makes the document's link object; nullptr when it cannot be made.
using LinkFactory = std::function<std::unique_ptr<DocumentLink>()>;

// The recorder, as far as the document must know it: whether it records, and how to stop it as
// the stop-recording command does (every data file gets its final header). Any may be empty.
struct RecorderHooks {
    std::function<bool()> recording;
    std::function<void()> stopRecording;
    // A recording goes on across a rebuild of the channel groups for formats the instrument
    // switched to. `takeOldRings` hands the recorder every block the old rings still hold: called
    // before the rebuild, and again inside the link's routing lock just before the old rings go,
    // when nothing more can reach them. `followNewRings`, after the rebuild, lets it read the new
    // rings from their first block: false when the recording could not go on (it has stopped).
    std::function<void()> takeOldRings;
    std::function<bool()> followNewRings;
};

// The box when a recording could not go on after the instrument changed its channel formats
// (the files at the old rates are closed and kept).
inline constexpr std::string_view kRecordingEndedOnFormatChangeText =
    "仪器的通道格式已改变，波形存盘未能以新的采样率继续，已停止存盘！";

// The connect/disconnect command's menu item.
struct ConnectCommandState {
    bool enabled = false;
    int textId = 148;  // 148 "开始连接(&C)" or 149 "断开连接(&C)"
    bool checked = false;
};

class CPlenvarDoc {
  public:
    // `ui` must outlive the document; `siteFile` (may be null: no site list file) too.
    // Without a factory the document makes a CInstrumentLink writing its day logs to the log
    // folder; without a clock it uses the steady clock.
    CPlenvarDoc(DocumentUi& ui, DocumentSettings settings, SiteListFile* siteFile = nullptr,
                LinkFactory linkFactory = {}, DocumentClock clock = {});
    // Stops a running recording (as the stop-recording command does), then the link, then frees
    // the groups, the sites and the link.
    ~CPlenvarDoc();
    CPlenvarDoc(const CPlenvarDoc&) = delete;
    CPlenvarDoc& operator=(const CPlenvarDoc&) = delete;

    // ---- document life ----

    // The new-document step: cache reset (component count 3, addresses "0.0.0.0", mask
    // "255.255.255.0"), the site list read (once per document: a second call does not read it
    // again; sites whose stored passwords cannot be read are named in one box), ready flag
    // set. 1.
    int OnNewDocument();
    bool ready() const { return ready_; }
    void setRecorderHooks(RecorderHooks hooks) { recorder_ = std::move(hooks); }

    // ---- sites and connection ----

    // Runs the connection manager and takes its choice: 0 nothing chosen (or the chosen site is
    // the one connected now: nothing changes), 1 Exit, 2 Connect. A choice that is taken first
    // stops a running recording (as the stop-recording command does, while the old site is
    // still current), then makes the chosen site current.
    int ChooseSite();
    // Command 32779: choose a site, then (unless nothing was chosen) stop a recording and the
    // link, rebuild the groups (hint 103), make the data folders, reset the cache for the site,
    // and connect when asked.
    void OnConnectionManager();
    // Starts the link thread for the current site: 1 started, 0 not (no site, no link object,
    // no thread, or a site whose stored password cannot be read and the user gave none when
    // asked). Starts the watchdog (hint 106).
    int StartConnection();
    // Stops the link thread (returns once it has ended) and the watchdog: 0 when no thread ran.
    int StopLink();
    // 0 when there is no link or no link thread, else the link's state (0, 1 connected,
    // 2 listening).
    int GetLinkState() const;
    bool linkRunning() const;
    // Command 32781: disconnect when a link thread runs (also while it is still retrying), else
    // connect.
    void OnConnectDisconnect();
    ConnectCommandState connectCommandState() const;
    // Command 32832.
    void OnShowStatusInfo();
    bool statusDisplayOn() const { return fields_.statusDisplayOn; }

    // Timer 4 of the session adapter (300 ms): the channel formats a server-mode instrument
    // switched to (the groups are rebuilt for them, hint 103), then, while the link thread runs,
    // the link watch's connection text (link_watch.h); a new connection the watchdog did not see
    // (a reconnect, a connection after the watchdog gave up) runs the query-all sequence in an
    // administrator session; and, once, a day log that could not be written (pane 0,
    // takeDayLogFailure of the log folder).
    void OnStatusTimer();
    // Timer 5 of the session adapter (100 ms, between hints 106 and 107): the link watch's
    // connection watchdog; its success runs the query-all sequence in an administrator session.
    void OnConnectTimer();
    bool watchdogActive() const { return watch_.active(); }

    // ---- commands ----

    // The query-all sequence run after an administrator connection is established.
    void QueryAllParameters();
    // Runs the query command `commandId`; false when it is not a query command.
    bool OnQueryCommand(int commandId);
    // The GPS button of the station dialog: gpsReady := false and query 0xB068 (no clearing); a
    // send that fails (string 242) leaves gpsReady true.
    void RequestGpsPosition();
    // The status-interval query of the query-all sequence (plain 0xB060, with clearing).
    void QueryStatusInterval();

    // Sends `code` with no payload (argument -1: L 2) or with the argument's low 16 bits
    // (L 4). A failure shows string 242. 1 sent, 0 not.
    int SendCommand(std::uint16_t code, int argument);
    // Sends a whole frame built elsewhere; a failure shows string 242. 1 sent, 0 not.
    int SendFrame(std::span<const std::uint8_t> frame);
    // Sends the whole setting or action frame `frame` of `code` and, when it went out, moves the
    // restart flag as `code` asks. A failure shows string 242 and leaves the flag alone.
    int SendSetting(std::uint16_t code, std::span<const std::uint8_t> frame);
    // Message box string 242 "发送命令失败，请检查网络！".
    void ReportSendFailure();
    // The prompt dialog with `prompt`; on OK sends `code` with the u16 argument 0 (L 4) and
    // returns what the send returned; on Cancel sends nothing and returns 0.
    int ConfirmAndSend(std::uint16_t code, std::string_view prompt);
    // Sends the restart frame 0xA078 (L 2) without asking.
    int SendRestart();

    // Update rules: a query command (and the reading of anything from the instrument) is
    // enabled while the link is connected or listening; a setting or action command also needs
    // an administrator session.
    bool OnUpdateQueryCommand() const;
    bool OnUpdateAdminCommand() const;
    // Command 32780: the save-mode dialog, the profile, and the data folders when the folder
    // changed (compared exactly: Linux paths are case-sensitive). The chosen values apply at
    // once. A profile that cannot be written shows `kSaveModeNotStoredText`; data folders that
    // cannot be made show string 146 with the folder. True when the chosen values are in the
    // profile and their folders exist; false when cancelled or when the user was told of a
    // failure.
    bool OnSaveMode();
    bool saveModeEnabled() const;  // not while recording

    void SetStatusPaneText(int pane, std::string_view text);
    // The data folder and the current site's folders (see data_directories.h).
    DataFolderResult CreateDataDirectories();

    // ---- state ----

    DeviceParamCache& paramCache() { return cache_; }
    const DeviceParamCache& paramCache() const { return cache_; }
    DocumentParamFields& paramFields() { return fields_; }
    const DocumentParamFields& paramFields() const { return fields_; }
    SiteList& sites() { return store_.sites(); }
    const SiteList& sites() const { return store_.sites(); }
    CQKSitelinkObj* currentSite() const { return currentSite_; }
    // How each channel is shown: one per channel group, in the groups' order, rebuilt with them
    // (the view is told by hint 103).
    const ChannelDisplayList& channels() const { return channels_; }
    ChannelDisplayList& channels() { return channels_; }
    // The sample ring of channel index `channelIndex` (0..2), or null when no group has it.
    BlockRing* sampleRing(std::int32_t channelIndex) const;
    // The reply ring, or null when there is none.
    BlockRing* replyRing() const;
    // Samples per second of the newest block stored for channel index `channelIndex` (the link
    // thread sets it); 0 before the first block or without a group.
    std::int32_t sampleRate(std::int32_t channelIndex) const;
    bool administratorSession() const { return administratorSession_; }
    bool clearBeforeQuery() const { return clearBeforeQuery_; }
    const DocumentSettings& settings() const { return settings_; }
    // The tool folder chosen with command 32850 (the caller also keeps it in the profile).
    void setToolFolder(std::string folder) { settings_.toolFolder = std::move(folder); }
    SaveModeSettings saveModeSettings() const;

  private:
    friend ChannelGroupList& DocumentChannelGroups(CPlenvarDoc& document);
    friend const ChannelGroupList& DocumentChannelGroups(const CPlenvarDoc& document);

    bool CreateLink();
    // The current site was deleted: stop a recording of it, forget it, clear the title and (with
    // no link thread running) its channel groups (hint 103).
    void forgetCurrentSite();
    // Builds the channel groups of `site` (inside the link's `ChangeGroups` when `linkRuns`)
    // and a channel display for each; when the groups cannot be built there are neither.
    // `beforeRebuild` runs just before the old groups go (inside `ChangeGroups` too).
    void buildChannels(const SiteLinkRecord& site, bool linkRuns,
                       const std::function<void()>& beforeRebuild = {});
    bool sendOrReport(std::span<const std::uint8_t> frame);
    void clearIfAsked();
    void takeFormatChange();
    void stopRecordingIfRunning();
    bool recording() const;

    // Query commands.
    void queryStation();
    void queryAccelerometer();
    void queryAcquisition();
    void queryCalibration();
    void queryEnvironment();
    void queryPlain(std::initializer_list<std::uint16_t> codes);
    void queryPerSensorI32(std::uint16_t code);
    void queryPerSensorU16(std::uint16_t code);

    DocumentUi& ui_;
    DocumentSettings settings_;
    LinkFactory linkFactory_;
    RecorderHooks recorder_;

    bool ready_ = false;
    SiteStore store_;
    ChannelGroupList groups_;
    ChannelDisplayList channels_;  // one per group, in the same order
    CQKSitelinkObj* currentSite_ = nullptr;
    std::optional<SiteLinkRecord> attachedSite_;  // the copy the running link works with
    CQKSitelinkObj* attachedFrom_ = nullptr;      // the list entry it was taken from, while listed
    DeviceParamCache cache_;
    DocumentParamFields fields_;
    std::unique_ptr<DocumentLink> link_;
    bool administratorSession_ = false;
    LinkWatch watch_;
    bool clearBeforeQuery_ = true;
};

}  // namespace monitor

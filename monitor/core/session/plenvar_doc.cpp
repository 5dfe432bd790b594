#include "monitor/core/session/plenvar_doc.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>

#include "monitor/core/config/app_folders.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/link/document_link.h"
#include "monitor/core/link/instrument_link.h"
#include "monitor/core/params/restart_flag.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/document_ui.h"
#include "monitor/core/session/query_commands.h"
#include "protocol/frame_codes.h"
#include "protocol/instrument_frame.h"

namespace monitor {

namespace {

constexpr int kStartConnectionString = 148;   // "开始连接(&C)"
constexpr int kStopConnectionString = 149;    // "断开连接(&C)"
constexpr int kCannotCreateFileString = 146;  // "不能建立文件%s!"

constexpr std::uint16_t kRestartCode = 0xA078;

std::chrono::milliseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

CPlenvarDoc::CPlenvarDoc(DocumentUi& ui, DocumentSettings settings, SiteListFile* siteFile,
                         LinkFactory linkFactory, DocumentClock clock)
    : ui_(ui),
      settings_(std::move(settings)),
      linkFactory_(std::move(linkFactory)),
      store_(ui, siteFile),
      watch_(ui, clock ? std::move(clock) : DocumentClock(steadyNow), settings_.logFolder, [this] {
          // Every connection the link establishes: the query-all sequence of an administrator.
          if (administratorSession_) QueryAllParameters();
      }) {
    CreateLink();
}

CPlenvarDoc::~CPlenvarDoc() {
    stopRecordingIfRunning();
    if (link_) link_->StopThread();
    FreeChannelGroups(groups_);
    channels_.clear();
    currentSite_ = nullptr;
    attachedFrom_ = nullptr;
    sites().clear();
    link_.reset();
}

bool CPlenvarDoc::CreateLink() {
    if (link_) return true;
    if (linkFactory_) {
        link_ = linkFactory_();
    } else {
        try {
            link_ = std::make_unique<CInstrumentLink>(settings_.logFolder);
        } catch (const std::bad_alloc&) {
            link_.reset();
        }
    }
    return link_ != nullptr;
}

int CPlenvarDoc::OnNewDocument() {
    cache_.resetForNewDocument();
    store_.load();
    ready_ = true;
    return 1;
}

// ---- sites and connection ----

int CPlenvarDoc::ChooseSite() {
    ConnectionManagerRequest request;
    request.sites = &sites();
    request.currentSite = currentSite_;
    request.linkState = GetLinkState();
    request.linkRunning = linkRunning();
    request.connectingAllowed = true;
    // The dialog deletes the current site: a recording of it ends while the site still exists.
    request.forgetCurrentSite = [this] { forgetCurrentSite(); };
    const ConnectionChoice choice = ui_.chooseSite(request);

    // The dialog may have deleted the current site; forget it then (a running link works on
    // its own copy of the record, so nothing points into the freed entry).
    if (currentSite_ != nullptr && !store_.contains(currentSite_)) forgetCurrentSite();
    if (choice.result == 0 || choice.selectedIndex < 0 ||
        static_cast<std::size_t>(choice.selectedIndex) >= sites().size()) {
        return choice.result;
    }
    CQKSitelinkObj* selected = sites()[static_cast<std::size_t>(choice.selectedIndex)].get();
    if (selected == currentSite_ && GetLinkState() != 0) return 0;  // leave the running connection alone

    // The recorder's files and streams belong to the site it records: it ends while that site
    // is still the current one (and the title still names it).
    stopRecordingIfRunning();
    ui_.setDocumentTitle(selected->record.name);
    // The instrument time shown belongs to the site that was current.
    if (selected != currentSite_) ui_.clearToolbarTimeBox();
    currentSite_ = selected;
    const std::string& admin = settings_.administratorUser;
    administratorSession_ = choice.activeSendMode || (!admin.empty() && selected->record.user == admin);
    ui_.clearStatusPanelValues();
    return choice.result;
}

void CPlenvarDoc::forgetCurrentSite() {
    if (currentSite_ == nullptr) return;
    stopRecordingIfRunning();
    currentSite_ = nullptr;
    // Nothing may go on showing the site: the title loses its name and, unless a link thread
    // still works with them, the channel rows built for it go.
    ui_.setDocumentTitle("");
    if (!linkRunning()) {
        FreeChannelGroups(groups_);
        channels_.clear();
        ui_.viewHint(ViewHint::GroupsRebuilt);
    }
}

void CPlenvarDoc::buildChannels(const SiteLinkRecord& site, bool linkRuns,
                                const std::function<void()>& beforeRebuild) {
    // The names come first: without them (no memory) no group is built either.
    ChannelDisplayList channels;
    bool named = true;
    try {
        channels = BuildChannelDisplays(site, settings_.appFolder);
    } catch (const std::bad_alloc&) {
        named = false;
    }
    const auto build = [&] {
        if (beforeRebuild) beforeRebuild();
        if (named) {
            BuildChannelGroups(&site, groups_);
        } else {
            FreeChannelGroups(groups_);
        }
    };
    if (linkRuns) {
        link_->ChangeGroups(build);
    } else {
        build();
    }
    // A channel is shown only with its group: a failed build leaves neither.
    channels_ = groups_.empty() ? ChannelDisplayList{} : std::move(channels);
}

ChannelGroupList& DocumentChannelGroups(CPlenvarDoc& document) {
    return document.groups_;
}

const ChannelGroupList& DocumentChannelGroups(const CPlenvarDoc& document) {
    return document.groups_;
}

BlockRing* CPlenvarDoc::sampleRing(std::int32_t channelIndex) const {
    return SampleRingOf(groups_, channelIndex);
}

BlockRing* CPlenvarDoc::replyRing() const {
    return ReplyRingOf(groups_);
}

std::int32_t CPlenvarDoc::sampleRate(std::int32_t channelIndex) const {
    return SampleRateOf(groups_, channelIndex);
}

void CPlenvarDoc::OnConnectionManager() {
    const int result = ChooseSite();
    if (result == 0 || currentSite_ == nullptr) return;
    // The recorder's files and streams belong to the old groups. ChooseSite has ended a
    // recording when it changed the site; this covers a choice that left the site as it was.
    stopRecordingIfRunning();
    if (linkRunning()) StopLink();

    buildChannels(currentSite_->record, false);
    ui_.viewHint(ViewHint::GroupsRebuilt);
    if (const DataFolderResult folders = CreateDataDirectories(); !folders.ok) {
        std::cerr << "data folders: " << folders.detail << '\n';
    }
    cache_.resetForSite(currentSite_->record);
    if (result == 2) StartConnection();
}

int CPlenvarDoc::StartConnection() {
    if (currentSite_ == nullptr) return 0;
    std::optional<std::string> entered;
    if (!store_.loginPassword(currentSite_->record, entered)) return 0;
    StopLink();
    if (!CreateLink()) return 0;

    attachedSite_ = currentSite_->record;
    if (entered) attachedSite_->password = *entered;
    attachedFrom_ = currentSite_;
    link_->Attach(*attachedSite_, &groups_);
    if (!link_->StartThread()) {
        attachedSite_.reset();
        attachedFrom_ = nullptr;
        return 0;
    }
    watch_.start(*link_, *attachedSite_);
    ui_.clearToolbarReadOnlyBox();
    return 1;
}

int CPlenvarDoc::StopLink() {
    if (!linkRunning()) return 0;
    link_->StopThread();
    attachedSite_.reset();
    attachedFrom_ = nullptr;
    ui_.viewHint(ViewHint::LinkStopped);
    // An attempt that the user ended is not watched any further: no time-out box for a link
    // that no longer runs. The connection text goes too; nothing is connecting any more.
    watch_.stop(true);
    return 1;
}

int CPlenvarDoc::GetLinkState() const {
    if (!linkRunning()) return 0;
    return link_->GetState();
}

bool CPlenvarDoc::linkRunning() const {
    return link_ != nullptr && link_->ThreadRunning();
}

void CPlenvarDoc::OnConnectDisconnect() {
    if (linkRunning()) {
        StopLink();
    } else {
        StartConnection();
    }
}

ConnectCommandState CPlenvarDoc::connectCommandState() const {
    ConnectCommandState state;
    state.enabled = currentSite_ != nullptr || linkRunning();
    // The text says what a click does (a running thread is stopped, also while it retries);
    // the check mark says whether the instrument is connected.
    state.textId = linkRunning() ? kStopConnectionString : kStartConnectionString;
    state.checked = GetLinkState() != 0;
    return state;
}

void CPlenvarDoc::OnShowStatusInfo() {
    fields_.statusDisplayOn = !fields_.statusDisplayOn;
}

void CPlenvarDoc::OnStatusTimer() {
    if (auto failure = takeDayLogFailure(settings_.logFolder)) SetStatusPaneText(kDayLogNoticePane, *failure);
    takeFormatChange();
    // Nothing connects without a link thread: the pane stays as StopLink left it.
    if (!linkRunning() || !attachedSite_) return;
    watch_.statusTick(GetLinkState(), *link_, *attachedSite_);
}

void CPlenvarDoc::OnConnectTimer() {
    if (!attachedSite_) return;
    watch_.connectTick(GetLinkState(), *link_, *attachedSite_);
}

void CPlenvarDoc::takeFormatChange() {
    if (!link_ || !attachedSite_) return;
    const std::optional<ChannelFormats> formats = link_->TakeFormatChange();
    if (!formats || *formats == attachedSite_->formats) return;
    attachedSite_->formats = *formats;
    // The document's record follows the instrument (in memory; the site list file is written
    // only by the connection manager).
    if (attachedFrom_ != nullptr) attachedFrom_->record.formats = *formats;
    // The rings are sized by blocks per second: rebuild the groups for the new formats. A
    // recording goes on: the recorder takes every block of the old rings (the first ones at the
    // new rate among them, which begin its files at that rate), then reads the new rings.
    const bool wasRecording = recording() && recorder_.takeOldRings && recorder_.followNewRings;
    if (wasRecording) {
        recorder_.takeOldRings();
    } else {
        stopRecordingIfRunning();  // a recorder that cannot follow must not read freed rings
    }
    const SiteLinkRecord site = *attachedSite_;
    buildChannels(site, true, [&] {
        if (wasRecording && recording()) recorder_.takeOldRings();
    });
    ui_.viewHint(ViewHint::GroupsRebuilt);
    if (wasRecording && !recorder_.followNewRings())
        ui_.messageBox(0, kRecordingEndedOnFormatChangeText, BoxButtons::Ok);
}

// ---- commands ----

bool CPlenvarDoc::sendOrReport(std::span<const std::uint8_t> frame) {
    const bool sent = link_ != nullptr && !frame.empty() && link_->SendFrame(frame) == 1;
    if (!sent) ReportSendFailure();
    return sent;
}

int CPlenvarDoc::SendFrame(std::span<const std::uint8_t> frame) {
    return sendOrReport(frame) ? 1 : 0;
}

int CPlenvarDoc::SendCommand(std::uint16_t code, int argument) {
    if (argument == -1) return SendFrame(buildPlainQuery(code));
    return SendFrame(buildU16Query(code, static_cast<std::uint16_t>(argument)));
}

int CPlenvarDoc::SendSetting(std::uint16_t code, std::span<const std::uint8_t> frame) {
    if (!sendOrReport(frame)) return 0;
    fields_.restartFlag = restartFlagAfterSending(code, fields_.restartFlag);
    return 1;
}

void CPlenvarDoc::ReportSendFailure() {
    ui_.messageBox(kSendFailedString, monitorString(kSendFailedString), BoxButtons::Ok);
}

int CPlenvarDoc::ConfirmAndSend(std::uint16_t code, std::string_view prompt) {
    if (!ui_.confirmPrompt(prompt)) return 0;
    return SendCommand(code, 0);
}

int CPlenvarDoc::SendRestart() {
    return SendCommand(kRestartCode, -1);
}

bool CPlenvarDoc::OnUpdateQueryCommand() const {
    return GetLinkState() != 0;
}

bool CPlenvarDoc::OnUpdateAdminCommand() const {
    return OnUpdateQueryCommand() && administratorSession_;
}

void CPlenvarDoc::clearIfAsked() {
    if (clearBeforeQuery_) ui_.clearMessageWindowText();
}

void CPlenvarDoc::queryPlain(std::initializer_list<std::uint16_t> codes) {
    clearIfAsked();
    for (const std::uint16_t code : codes) sendOrReport(buildPlainQuery(code));
}

void CPlenvarDoc::queryPerSensorI32(std::uint16_t code) {
    const int sensors = cache_.clampedSensorCount();
    for (int s = 0; s < sensors; ++s) sendOrReport(buildI32Query(code, s));
}

void CPlenvarDoc::queryPerSensorU16(std::uint16_t code) {
    const int sensors = cache_.clampedSensorCount();
    for (int s = 0; s < sensors; ++s) sendOrReport(buildU16Query(code, static_cast<std::uint16_t>(s)));
}

void CPlenvarDoc::queryStation() {
    if (clearBeforeQuery_) {
        ui_.clearMessageWindowText();
        clearBeforeQuery_ = false;
    }
    sendOrReport(buildPlainQuery(0xB000));
    queryAccelerometer();
    clearBeforeQuery_ = true;
}

void CPlenvarDoc::queryAccelerometer() {
    clearIfAsked();
    queryPerSensorI32(0xB001);
    queryPerSensorI32(0xB007);
}

void CPlenvarDoc::queryAcquisition() {
    clearIfAsked();
    const int sensors = cache_.clampedSensorCount();
    for (int s = 0; s < sensors; ++s) {
        for (const std::uint8_t phase : {kPhaseLinear, kPhaseMinimum}) {
            for (const std::uint8_t code : kQueriedRateCodes) {
                // The one loop that gives up at its first failure (one box, not 8 per sensor).
                if (!sendOrReport(buildRateQuery(static_cast<std::uint16_t>(s), phase, code))) return;
            }
        }
    }
}

void CPlenvarDoc::queryCalibration() {
    clearIfAsked();
    if (settings_.calibrationQueries != 0) {
        queryPerSensorU16(0xB020);
        queryPerSensorU16(0xB021);
        queryPerSensorU16(0xB022);
    }
    queryPerSensorU16(0xB023);
    queryPerSensorU16(0xB029);
}

void CPlenvarDoc::queryEnvironment() {
    if (clearBeforeQuery_) {
        ui_.clearMessageWindowText();
        clearBeforeQuery_ = false;
    }
    sendOrReport(buildPlainQuery(0xB065));
    sendOrReport(buildPlainQuery(0xB066));
    queryPerSensorI32(0xB006);
    clearBeforeQuery_ = true;
}

bool CPlenvarDoc::OnQueryCommand(int commandId) {
    switch (commandId) {
        case kCmdQueryStation:
            queryStation();
            return true;
        case kCmdQueryAcquisition:
            queryAcquisition();
            return true;
        case kCmdQueryDataServices:
            queryPlain({0xB030, 0xB031, 0xB032, 0xB033, 0xB034, 0xB035, 0xB037});
            return true;
        case kCmdQueryDataManagement:
            queryPlain({0xB072, 0xB07E, 0xB07F});
            return true;
        case kCmdQueryTriggers:
            clearIfAsked();
            queryPerSensorI32(0xB040);
            return true;
        case kCmdQueryIntensityMethod:
            clearIfAsked();
            sendOrReport(buildU16Query(0xB043, 1));
            return true;
        case kCmdQueryNetworkAddress:
            queryPlain({0xB073});
            return true;
        case kCmdQueryStorage:
            queryPlain({0xB067, 0xB070});
            return true;
        case kCmdQueryEnvironment:
            queryEnvironment();
            return true;
        case kCmdQueryTimeService:
            queryPlain({0xB068, 0xB076, 0xB065});
            return true;
        case kCmdQueryTimeZone:
            queryPlain({0xB075});
            return true;
        case kCmdQueryNtpServers:
            clearIfAsked();
            sendOrReport(buildU16Query(0xB07C, 0));
            return true;
        case kCmdQueryCalibration:
            queryCalibration();
            return true;
        case kCmdQueryAccelerometer:
            queryAccelerometer();
            return true;
        case kCmdQueryResponse:
            clearIfAsked();
            queryPerSensorI32(0xB002);
            return true;
        case kCmdQueryControlSignals:
            clearIfAsked();
            queryPerSensorU16(0xB054);
            return true;
        case kCmdQueryMechanicalZero:
            clearIfAsked();
            sendOrReport(buildI32Query(0xB069, 0));
            return true;
        case kCmdQueryAlarmNumbers:
            clearIfAsked();
            sendOrReport(buildU16Query(0xB07D, 1));
            sendOrReport(buildU16Query(0xB07D, 2));
            return true;
        default:
            return false;
    }
}

void CPlenvarDoc::QueryStatusInterval() {
    queryPlain({kStatusIntervalQuery});
}

void CPlenvarDoc::RequestGpsPosition() {
    fields_.gpsReady = false;
    // A request that did not go out is not outstanding: the station dialog must not wait for it.
    if (!sendOrReport(buildPlainQuery(kGpsPositionQuery))) fields_.gpsReady = true;
}

void CPlenvarDoc::QueryAllParameters() {
    clearBeforeQuery_ = false;
    ui_.clearMessageWindowText();
    OnQueryCommand(kCmdQueryStation);
    OnQueryCommand(kCmdQueryNetworkAddress);
    OnQueryCommand(kCmdQueryAcquisition);
    OnQueryCommand(kCmdQueryTriggers);
    OnQueryCommand(kCmdQueryIntensityMethod);
    OnQueryCommand(kCmdQueryTimeService);
    OnQueryCommand(kCmdQueryEnvironment);
    QueryStatusInterval();
    OnQueryCommand(kCmdQueryDataManagement);
    OnQueryCommand(kCmdQueryDataServices);
    OnQueryCommand(kCmdQueryNtpServers);
    OnQueryCommand(kCmdQueryTimeZone);
    clearBeforeQuery_ = true;
}

// ---- save mode and folders ----

SaveModeSettings CPlenvarDoc::saveModeSettings() const {
    return {settings_.dataFolder.string(), settings_.saveMode, settings_.saveTextFile};
}

bool CPlenvarDoc::recording() const {
    return recorder_.recording && recorder_.recording();
}

void CPlenvarDoc::stopRecordingIfRunning() {
    if (recording() && recorder_.stopRecording) recorder_.stopRecording();
}

bool CPlenvarDoc::saveModeEnabled() const {
    return !recording();
}

bool CPlenvarDoc::OnSaveMode() {
    const SaveModeSettings before = saveModeSettings();
    const std::optional<SaveModeSettings> chosen = ui_.editSaveMode(before);
    if (!chosen) return false;
    settings_.saveMode = chosen->saveMode;
    settings_.saveTextFile = chosen->textExport;
    bool done = true;
    if (!ui_.storeSaveModeSettings(*chosen)) {
        ui_.messageBox(0, kSaveModeNotStoredText, BoxButtons::Ok);
        done = false;
    }
    if (chosen->dataFolder != before.dataFolder) {
        // The new folder applies at once: the recorder takes the data folder from here.
        settings_.dataFolder = makeAppFolders(settings_.appFolder, chosen->dataFolder).data;
        if (const DataFolderResult folders = CreateDataDirectories(); !folders.ok) {
            std::cerr << "data folders: " << folders.detail << '\n';
            // The user chose the data folder: name it, or the site's folder when the data folder
            // itself was made.
            std::error_code ec;
            std::filesystem::path failed = settings_.dataFolder;
            if (std::filesystem::is_directory(failed, ec) && currentSite_ != nullptr) {
                failed /= std::filesystem::path(currentSite_->record.name);
            }
            ui_.messageBox(kCannotCreateFileString,
                           formatMonitorString(kCannotCreateFileString, failed.string()), BoxButtons::Ok);
            done = false;
        }
    }
    return done;
}

void CPlenvarDoc::SetStatusPaneText(int pane, std::string_view text) {
    ui_.showStatusPaneText(pane, text);
}

DataFolderResult CPlenvarDoc::CreateDataDirectories() {
    return monitor::CreateDataDirectories(settings_.dataFolder,
                                          currentSite_ != nullptr ? &currentSite_->record : nullptr);
}

}  // namespace monitor

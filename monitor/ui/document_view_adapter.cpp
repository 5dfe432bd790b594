/*
 * Stands between the session document and the window code. Calls from the session side are passed
 * on to the document, while the results of rendering a reply go the other way, to the status
 * panel, message boxes or the day log. The two meet in renderReply, which hands this object to the
 * renderer as the receiver of its effects. The end of the file registers the document's and the
 * settings' commands with the frame.
 */
#include "monitor/ui/document_view_adapter.h"

#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/block_mean_peak.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/replies/reply_renderer.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/ui/document_ui_adapter.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/status_panel_bar.h"

DocumentViewAdapter::DocumentViewAdapter(monitor::CPlenvarDoc& document, CMainFrame& frame,
                                         std::filesystem::path appFolder, std::filesystem::path logFolder)
    : document_(document),
      frame_(frame),
      appFolder_(std::move(appFolder)),
      logFolder_(std::move(logFolder)) {}

bool DocumentViewAdapter::ready() const {
    return document_.ready();
}

bool DocumentViewAdapter::hasCurrentSite() const {
    return document_.currentSite() != nullptr;
}

// Returns a copy, and an empty string while no site is current, so a caller that must tell "no
// site" from "unnamed site" needs hasCurrentSite.
std::string DocumentViewAdapter::siteName() const {
    const monitor::CQKSitelinkObj* site = document_.currentSite();
    return site != nullptr ? site->record.name : std::string();
}

int DocumentViewAdapter::linkState() const {
    return document_.GetLinkState();
}

monitor::ChannelDisplayList& DocumentViewAdapter::channels() {
    return document_.channels();
}

monitor::BlockRing* DocumentViewAdapter::sampleRing(std::int32_t channelIndex) {
    return document_.sampleRing(channelIndex);
}

monitor::BlockRing* DocumentViewAdapter::replyRing() {
    return document_.replyRing();
}

std::int32_t DocumentViewAdapter::sampleRate(std::int32_t channelIndex) const {
    return document_.sampleRate(channelIndex);
}

void DocumentViewAdapter::onRecorderTimer() {
    // Calling an empty std::function would throw, so timer ticks that arrive before
    // setRecorderTick are dropped.
    if (recorderTick_) recorderTick_();
}

void DocumentViewAdapter::onStatusTimer() {
    document_.OnStatusTimer();
}

void DocumentViewAdapter::onConnectTimer() {
    document_.OnConnectTimer();
}

std::string DocumentViewAdapter::renderReply(std::span<const std::uint8_t> frame) {
    // The renderer gets the document's own cache and fields along with *this, so the effect
    // methods below can run before the text is returned.
    return monitor::RenderReply(document_.paramCache(), document_.paramFields(), frame, *this);
}

monitor::RestartFlag DocumentViewAdapter::restartFlag() const {
    return document_.paramFields().restartFlag;
}

// Writes into the same parameter fields that renderReply passes to the renderer, so both sides
// work on one flag.
void DocumentViewAdapter::setRestartFlag(monitor::RestartFlag flag) {
    document_.paramFields().restartFlag = flag;
}

void DocumentViewAdapter::sendRestart() {
    document_.SendRestart();
}

void DocumentViewAdapter::setTitle(std::string_view title) {
    frame_.setDocumentTitle(title);
}

bool DocumentViewAdapter::blockMeanAndPeak(std::span<const std::int32_t> samples, std::int32_t& mean,
                                           std::int32_t& peak) const {
    // An empty block has no mean. The two outputs are left untouched then, so callers must test
    // the result before using them.
    if (samples.empty()) return false;
    const monitor::BlockMeanAndPeak r = monitor::GetBlockMeanAndPeak(samples);
    mean = r.mean;
    peak = r.peak;
    return true;
}

void DocumentViewAdapter::showMessage(int stringId, std::string_view text) {
    showDocumentBox(stringId, text, monitor::BoxButtons::Ok);
}

bool DocumentViewAdapter::askYesNo(int stringId, std::string_view text) {
    return showDocumentBox(stringId, text, monitor::BoxButtons::YesNo) == monitor::BoxAnswer::Yes;
}

void DocumentViewAdapter::showVoltages(float external, float network, float battery, float monitorSupply) {
    // The panel pointer is used unchecked here and in the next three setters; they rely on the
    // frame creating its status panel during construction.
    frame_.statusPanel()->ShowVoltages(external, network, battery, monitorSupply);
}

void DocumentViewAdapter::showTemperature(float celsius) {
    frame_.statusPanel()->ShowTemperature(celsius);
}

void DocumentViewAdapter::showTimeErrors(float clockErrorUs, float frequencyErrorPpb, bool clockErrorValid) {
    frame_.statusPanel()->ShowTimeErrors(clockErrorUs, frequencyErrorPpb, clockErrorValid);
}

void DocumentViewAdapter::showStorage(float totalMb, float freeMb) {
    frame_.statusPanel()->ShowStorage(totalMb, freeMb);
}

std::vector<std::string> DocumentViewAdapter::channelNames(std::size_t count) {
    std::vector<std::string> names;
    for (monitor::ChannelNameEntry& entry : monitor::ReadChannelNames(appFolder_, count)) {
        // The entries belong to a temporary list that ends with the loop, so their names can be
        // moved out instead of copied.
        names.push_back(std::move(entry.name));
    }
    return names;
}

void DocumentViewAdapter::replyProblem(const monitor::ReplyProblem& problem) {
    // An empty log folder switches this logging off: the problem is then dropped without a message
    // to the user.
    if (!logFolder_.empty()) monitor::WriteDayLog(logFolder_, problem.detail);
}

void bindDocumentCommands(CMainFrame& frame, monitor::CPlenvarDoc& document) {
    using monitor::CPlenvarDoc;
    frame.onCommand(monitor::kCmdConnectionManager, [&document] { document.OnConnectionManager(); });
    frame.onCommand(monitor::kCmdConnectDisconnect, [&document] { document.OnConnectDisconnect(); });
    frame.onUpdate(monitor::kCmdConnectDisconnect, [&document](ui::CommandUi& s) {
        // Taken once per refresh, so that the enabled state, check mark and text all come from the
        // same snapshot.
        const monitor::ConnectCommandState c = document.connectCommandState();
        s.enable(c.enabled);
        s.setCheck(c.checked ? 1 : 0);
        const std::string_view text = monitor::monitorString(c.textId);
        if (!text.empty()) s.setText(text);
    });
    frame.onCommand(monitor::kCmdShowStatusInfo, [&document] { document.OnShowStatusInfo(); });
    frame.onUpdate(monitor::kCmdShowStatusInfo,
                   [&document](ui::CommandUi& s) { s.setCheck(document.statusDisplayOn() ? 1 : 0); });
    frame.onCommand(monitor::kCmdSaveMode, [&document] { document.OnSaveMode(); });
    frame.onUpdate(monitor::kCmdSaveMode,
                   [&document](ui::CommandUi& s) { s.enable(document.saveModeEnabled()); });
    for (const monitor::QueryCommandInfo& query : monitor::kQueryCommands) {
        const int id = query.id;
        frame.onCommand(id, [&document, id] { document.OnQueryCommand(id); });
        // The document is asked without an id, so all query commands are enabled or disabled
        // together.
        frame.onUpdate(id, [&document](ui::CommandUi& s) { s.enable(document.OnUpdateQueryCommand()); });
    }
}

void bindSettingCommands(CMainFrame& frame, monitor::SettingCommands& commands) {
    // The handlers outlive this function, so each keeps its own copy of the id, while commands
    // refers to the caller's object and must live as long as the handlers can run. Unlike the
    // query commands, each id is asked about separately.
    auto bind = [&frame, &commands](int id) {
        frame.onCommand(id, [&commands, id] { commands.OnSettingCommand(id); });
        frame.onUpdate(id, [&commands, id](ui::CommandUi& s) { s.enable(commands.isEnabled(id)); });
    };
    // The two tables have different entry types but share the commandId member, which is all that
    // bind needs.
    for (const monitor::SettingDialogCommand& c : monitor::kSettingDialogCommands) bind(c.commandId);
    for (const monitor::SettingActionCommand& c : monitor::kSettingActionCommands) bind(c.commandId);
}

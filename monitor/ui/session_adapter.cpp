/*
 * Moves session data from the document to the view and the other windows, and carries the
 * document's requests back to dialogs and timers. A Qt timer event passes through runTimer, which
 * drops it until the document is ready; the draw tick then copies sample blocks into the view,
 * emits time and levels, and finally renders queued replies. Rendering receives this object as its
 * effects sink, so one reply can emit panel values or open a modal box while the pump is still on
 * the stack. Because such a box lets other ticks run and the document be detached, document_ is
 * checked again after it.
 */
#include "monitor/ui/session_adapter.h"

#include <QTimerEvent>

#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/block_mean_peak.h"
#include "monitor/core/display/sweep_labels.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/params/restart_flag.h"
#include "monitor/core/replies/reply_renderer.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/dialogs/dialog_registry.h"
#include "monitor/ui/dialogs/password_prompt_dlg.h"
#include "monitor/ui/dialogs/prompt_dlg.h"
#include "monitor/ui/dialogs/save_mode_dlg.h"
#include "monitor/ui/monitor_profile.h"
#include "monitor/ui/plenvar_view.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace {

constexpr int kWaveformTitleString = 105;  // "实时波形监视"

// The level values of one channel: those of the newest block of the tick that has samples.
struct ChannelLevel {
    // Stays false for a channel that delivered no samples this tick, so its level field keeps its
    // last value and is not overwritten with zeros.
    bool shown = false;
    std::int32_t mean = 0;
    std::int32_t peak = 0;
};

}  // namespace

SessionAdapter::SessionAdapter(CPlenvarView& view, QWidget* dialogParent, QObject* parent)
    : QObject(parent), view_(view), dialogParent_(dialogParent) {
    connect(&view_, &CPlenvarView::displayToggled, this, &SessionAdapter::onDisplayToggled);
}

SessionAdapter::~SessionAdapter() = default;

// Leaves the timers as they are: after setDocument(nullptr) they may go on firing, but runTimer
// returns early until a document is set again.
void SessionAdapter::setDocument(monitor::CPlenvarDoc* document) {
    document_ = document;
    view_.setChannels(document != nullptr ? &document->channels() : nullptr);
}

int SessionAdapter::linkState() const {
    return document_ != nullptr ? document_->GetLinkState() : 0;
}

// Call after setDocument: without a document the three timers are not started, and setDocument
// does not start them later. The view gets its initial update either way, and timer 5 waits for a
// connection attempt.
void SessionAdapter::OnInitialUpdate() {
    if (document_ != nullptr) {
        drawTimer_.start(kDrawInterval, this);
        recorderTimer_.start(kRecorderInterval, this);
        statusTimer_.start(kStatusInterval, this);
    }
    view_.OnInitialUpdate();
}

// While the display is on the title is the site name, a space and string 105; when it goes off the
// name stands alone.
void SessionAdapter::onDisplayToggled(bool on) {
    if (document_ == nullptr) return;
    const monitor::CQKSitelinkObj* current = document_->currentSite();
    const std::string site = current != nullptr ? current->record.name : std::string();
    setDocumentTitle(on ? site + " " + std::string(monitor::monitorString(kWaveformTitleString)) : site);
}

// ---------------------------------------------------------------------------------------------
// Timers

QBasicTimer* SessionAdapter::timer(int number) {
    // as_const selects the const overload below; without it this method would call itself
    // endlessly. Casting the const away is allowed because the adapter is not const here.
    return const_cast<QBasicTimer*>(std::as_const(*this).timer(number));
}

const QBasicTimer* SessionAdapter::timer(int number) const {
    switch (number) {
        case 2:
            return &drawTimer_;
        case 3:
            return &recorderTimer_;
        case 4:
            return &statusTimer_;
        case 5:
            return &connectTimer_;
        default:
            return nullptr;
    }
}

bool SessionAdapter::timerRunning(int number) const {
    const QBasicTimer* t = timer(number);
    return t != nullptr && t->isActive();
}

int SessionAdapter::timerId(int number) const {
    const QBasicTimer* t = timer(number);
    return t != nullptr ? t->timerId() : 0;
}

// True means that the timer was running, not that work was done: runTimer may still skip the tick
// because the document is missing or not ready.
bool SessionAdapter::fireTimer(int number) {
    if (!timerRunning(number)) return false;
    runTimer(number);
    return true;
}

// The group number is a place in the channel list, while the ring is looked up by that entry's
// channelIndex; the two can differ. Before the first draw tick has sized the cursors, a default
// cursor is used for the count.
std::uint64_t SessionAdapter::pendingBlocks(std::size_t group) const {
    if (document_ == nullptr || group >= document_->channels().size()) return 0;
    const monitor::BlockRing* ring = document_->sampleRing(document_->channels()[group].channelIndex);
    if (ring == nullptr) return 0;
    return ring->pending(group < sampleCursors_.size() ? sampleCursors_[group] : monitor::BlockRingCursor{});
}

std::uint64_t SessionAdapter::pendingReplies() const {
    const monitor::BlockRing* ring = document_ != nullptr ? document_->replyRing() : nullptr;
    return ring != nullptr ? ring->pending(replyCursor_) : 0;
}

void SessionAdapter::timerEvent(QTimerEvent* event) {
    for (int number = 2; number <= 5; ++number) {
        if (timerRunning(number) && event->timerId() == timerId(number)) {
            runTimer(number);
            // Leaves at once, since the work just done may have started or stopped timers or
            // opened a box, so the event must not be compared with the others.
            return;
        }
    }
    QObject::timerEvent(event);
}

void SessionAdapter::runTimer(int number) {
    // A tick that comes too early is dropped, not queued; the timer keeps running and the next
    // tick asks again.
    if (document_ == nullptr || !document_->ready()) return;
    switch (number) {
        case 2:
            PumpNewData();
            break;
        case 3:
            emit recorderTick();
            break;
        case 4:
            document_->OnStatusTimer();
            break;
        case 5:
            document_->OnConnectTimer();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Rings

void SessionAdapter::PumpNewData() {
    if (document_ == nullptr || document_->currentSite() == nullptr || document_->GetLinkState() == 0) return;
    const monitor::ChannelDisplayList& list = document_->channels();
    // These early returns also hold back the replies, which are pumped only at the end of a full
    // tick.
    if (list.empty()) return;

    // The nodes this tick takes: counted once, so that the bands cleared match the blocks drawn.
    // The rates are read after the counts: the link sets a channel's rate after storing a block.
    sampleCursors_.resize(list.size());
    // assign clears every slot, whereas the resize above keeps the existing cursors, so each
    // channel goes on reading where its last tick stopped and an added one starts with a default
    // cursor.
    rings_.assign(list.size(), nullptr);
    pending_.assign(list.size(), 0);
    sampleRates_.assign(list.size(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        rings_[i] = document_->sampleRing(list[i].channelIndex);
        // A channel without a ring keeps a count of 0, and the read callback below refuses it too.
        if (rings_[i] != nullptr) pending_[i] = rings_[i]->pending(sampleCursors_[i]);
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        sampleRates_[i] = document_->sampleRate(list[i].channelIndex);
    // The level fields show the newest block of each channel, only while the display is on.
    const bool levels = view_.displayOn();
    std::vector<ChannelLevel> level(list.size());
    const SweepTick tick =
        view_.drawTick(pending_, sampleRates_, [&](std::size_t i, monitor::BlockRingNode& node) {
            if (rings_[i] == nullptr || !rings_[i]->read(sampleCursors_[i], node)) return false;
            if (levels && !node.samples().empty()) {
                const monitor::BlockMeanAndPeak r = monitor::GetBlockMeanAndPeak(node.samples());
                // Each later block with samples replaces the earlier result: blocks with means 5
                // and 7 followed by an empty one leave 7.
                level[i] = {true, r.mean, r.peak};
            }
            return true;
        });

    // Only the tick's last block can be seen in the toolbar's time and the level fields: they
    // are given out once a tick.
    if (tick.firstRowDrew)
        emit toolbarTimeChanged(ui::qs(monitor::toolbarTimeText(tick.newestTime, tick.newestFraction)));
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!level[i].shown) continue;
        // The panel's rows belong to channels 1..3: the channel index picks the row, so a site
        // without channel 2 still shows channel 3 on its own row.
        const int channel = list[i].channelIndex + 1;
        emit levelShown(channel, level[i].mean, 1);
        // The sign and the kind tell the two values apart: channelIndex 2 sends its mean as (3,
        // mean, 1) and its peak as (-3, peak, 2).
        emit levelShown(-channel, level[i].peak, 2);
    }
    // Keep this last. A box opened by a reply lets timer 2 enter this method again, which refills
    // rings_, pending_ and sampleRates_, and the document may be gone on return; nothing after
    // this call relies on them.
    pumpReplies();
}

void SessionAdapter::pumpReplies() {
    // A reply may open a modal box; the timer keeps firing under it. The replies wait until the
    // box is closed: they are never rendered out of order or nested.
    if (pumpingReplies_ || document_ == nullptr) return;
    monitor::BlockRing* ring = document_->replyRing();
    if (ring == nullptr) return;
    pumpingReplies_ = true;
    monitor::BlockRingNode node;
    // A tick renders its budget; what is left waits for the next tick.
    for (int taken = 0; taken < kReplyBudget && ring->read(replyCursor_, node); ++taken) {
        // The bytes belong to the local node, so the link can go on writing to the ring while a
        // box is open without changing the frame being rendered.
        HandleReplyBlock(node.bytes());
        // A reply's box may have let the document rebuild the groups: stop on a changed list.
        if (document_ == nullptr || document_->replyRing() != ring) break;
    }
    // Every way out of the loop must reach this line; a return inside it would leave the flag set
    // and no reply would be pumped again.
    pumpingReplies_ = false;
}

void SessionAdapter::HandleReplyBlock(std::span<const std::uint8_t> frame) {
    if (document_ == nullptr) return;
    const std::string text =
        monitor::RenderReply(document_->paramCache(), document_->paramFields(), frame, *this);
    // A reply that renders to no text ends here, so it neither moves the restart flag on nor
    // raises the question.
    if (text.empty()) return;
    monitor::RestartFlag& flag = document_->paramFields().restartFlag;
    const monitor::RestartStep step = monitor::afterRenderedReply(flag, false);
    // The new flag is stored before the signal and the question, because flag refers into the
    // document, which may have been taken away by the time the box closes.
    flag = step.flag;
    emit replyText(text);
    if (!step.askRestart) return;
    const std::string_view question = monitor::monitorString(monitor::kRestartQuestionString);
    // document_ is tested after the answer, not before, since it can become null while the
    // question is open.
    if (askYesNo(monitor::kRestartQuestionString, question) && document_ != nullptr) document_->SendRestart();
}

// ---------------------------------------------------------------------------------------------
// What the document asks of the windows

monitor::BoxAnswer SessionAdapter::messageBox(int stringId, std::string_view text,
                                              monitor::BoxButtons buttons) {
    // Only IDYES counts as Yes; whatever else the box returns is No. Any button set other than
    // YesNo gets a single OK button.
    if (buttons == monitor::BoxButtons::YesNo) {
        return ui::messageBox(text, ui::MessageButtons::YesNo, ui::MessageIcon::Default, stringId) ==
                       ui::IDYES
                   ? monitor::BoxAnswer::Yes
                   : monitor::BoxAnswer::No;
    }
    ui::messageBox(text, ui::MessageButtons::Ok, ui::MessageIcon::Default, stringId);
    return monitor::BoxAnswer::Ok;
}

bool SessionAdapter::confirmPrompt(std::string_view promptText) {
    return runPromptDialog(promptText, dialogParent_);
}

std::optional<monitor::SaveModeSettings> SessionAdapter::editSaveMode(
    const monitor::SaveModeSettings& current) {
    return runSaveModeDialog(current, dialogParent_);
}

// The writes run in order and stop at the first failure, without undoing earlier ones: if the text
// export flag cannot be written, the save mode is already stored and the data folder is not
// attempted.
bool SessionAdapter::storeSaveModeSettings(const monitor::SaveModeSettings& settings) {
    MonitorProfile profile;
    return profile.writeProfileInt(MonitorProfile::kSectionCfg, MonitorProfile::kKeySaveMode,
                                   settings.saveMode) &&
           profile.writeProfileInt(MonitorProfile::kSectionCfg, MonitorProfile::kKeySaveTextFile,
                                   settings.textExport) &&
           profile.writeProfileString(MonitorProfile::kSectionCfg, MonitorProfile::kKeyDataPath,
                                      settings.dataFolder);
}

monitor::ConnectionChoice SessionAdapter::chooseSite(const monitor::ConnectionManagerRequest& request) {
    if (siteChooser_) return siteChooser_(request);
    return {};  // no connection manager: nothing is chosen
}

std::optional<std::string> SessionAdapter::askPassword(std::string_view /*siteName*/,
                                                       std::string_view prompt) {
    return runPasswordPrompt(prompt, dialogParent_);
}

// The view or timer 5 is dealt with first and the signal comes last, so receivers find both up to
// date. Hints without a case here are still passed on.
void SessionAdapter::viewHint(monitor::ViewHint hint) {
    switch (hint) {
        case monitor::ViewHint::GroupsRebuilt:
            view_.OnGroupsRebuilt();
            break;
        case monitor::ViewHint::LinkStopped:
            view_.OnLinkStopped();
            break;
        case monitor::ViewHint::AttemptStarted:
            // Starting a timer that already runs restarts its interval, so a repeated attempt does
            // not leave two watchdogs ticking.
            connectTimer_.start(kConnectInterval, this);
            break;
        case monitor::ViewHint::WatchdogDone:
            connectTimer_.stop();
            break;
        default:
            break;  // no repaint for any other hint
    }
    emit viewHinted(hint);
}

void SessionAdapter::showStatusPaneText(int pane, std::string_view text) {
    emit statusPaneChanged(pane, ui::qs(text));
}

void SessionAdapter::clearToolbarReadOnlyBox() {
    emit toolbarInfoCleared();
}

// Uses the same signal as the draw tick, with an empty text; the next tick that draws the first
// row fills the box again.
void SessionAdapter::clearToolbarTimeBox() {
    emit toolbarTimeChanged(QString());
}

void SessionAdapter::clearMessageWindowText() {
    emit messageTextCleared();
}

void SessionAdapter::clearStatusPanelValues() {
    emit statusPanelCleared();
}

void SessionAdapter::setDocumentTitle(std::string_view title) {
    emit titleChanged(ui::qs(title));
}

// ---------------------------------------------------------------------------------------------
// What rendering a reply does besides its text

void SessionAdapter::showMessage(int stringId, std::string_view text) {
    messageBox(stringId, text, monitor::BoxButtons::Ok);
}

// Reply questions go through the document's messageBox, so both interfaces share one rule for what
// counts as Yes.
bool SessionAdapter::askYesNo(int stringId, std::string_view text) {
    return messageBox(stringId, text, monitor::BoxButtons::YesNo) == monitor::BoxAnswer::Yes;
}

void SessionAdapter::sendRestart() {
    if (document_ != nullptr) document_->SendRestart();
}

void SessionAdapter::showVoltages(float external, float network, float battery, float monitorSupply) {
    emit voltagesShown(external, network, battery, monitorSupply);
}

void SessionAdapter::showTemperature(float celsius) {
    emit temperatureShown(celsius);
}

void SessionAdapter::showTimeErrors(float clockErrorUs, float frequencyErrorPpb, bool clockErrorValid) {
    emit timeErrorsShown(clockErrorUs, frequencyErrorPpb, clockErrorValid);
}

void SessionAdapter::showStorage(float totalMb, float freeMb) {
    emit storageShown(totalMb, freeMb);
}

// Reads the names from the application folder on each call; without a document there is no folder
// to read, and the base class supplies them.
std::vector<std::string> SessionAdapter::channelNames(std::size_t count) {
    std::vector<std::string> names;
    if (document_ == nullptr) return ReplyEffects::channelNames(count);
    for (monitor::ChannelNameEntry& entry :
         monitor::ReadChannelNames(document_->settings().appFolder, count)) {
        names.push_back(std::move(entry.name));
    }
    return names;
}

void SessionAdapter::replyProblem(const monitor::ReplyProblem& problem) {
    if (document_ == nullptr) return;
    const std::filesystem::path& logFolder = document_->settings().logFolder;
    // With no log folder set, the problem is dropped without a message.
    if (!logFolder.empty()) monitor::WriteDayLog(logFolder, problem.detail);
}

// ---------------------------------------------------------------------------------------------
// The parameter dialogs

bool SessionAdapter::hasParamDialog(int dialogId) const {
    const DialogRegistryEntry* entry = findRegisteredDialog(dialogId);
    return entry != nullptr && entry->makeParamDialog != nullptr;
}

std::optional<monitor::setting::Values> SessionAdapter::runParamDialog(
    int dialogId, const monitor::ParamDialogGiven& given) {
    std::unique_ptr<monitor::ParamDialog> dialog = makeParamDialog(dialogId, given);
    if (dialog == nullptr) return std::nullopt;
    // setParent without flags would turn the dialog into a child widget embedded in the parent;
    // passing its own flags keeps it a separate window.
    if (dialogParent_ != nullptr) dialog->setParent(dialogParent_, dialog->windowFlags());
    // The monitor:: prefix is needed because this method hides the free function of the same name.
    // The unique_ptr destroys the dialog on return, before the parent could.
    return monitor::runParamDialog(*dialog);
}

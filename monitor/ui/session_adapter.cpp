#include "monitor/ui/session_adapter.h"

#include <QTimerEvent>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/sweep_labels.h"
#include "monitor/ui/plenvar_view.h"
#include "platform/ui/qt_text.h"

namespace {

constexpr int kWaveformTitleString = 105;  // "实时波形监视"

// The level values of one channel: those of the newest block of the tick that has samples.
struct ChannelLevel {
    bool shown = false;
    std::int32_t mean = 0;
    std::int32_t peak = 0;
};

}  // namespace

SessionAdapter::SessionAdapter(CPlenvarView& view, QObject* parent) : QObject(parent), view_(view) {
    connect(&view_, &CPlenvarView::displayToggled, this, &SessionAdapter::onDisplayToggled);
}

void SessionAdapter::setDocument(monitor::SessionDocument* document) {
    document_ = document;
    view_.setChannels(document != nullptr ? &document->channels() : nullptr);
}

void SessionAdapter::OnInitialUpdate() {
    if (document_ != nullptr) {
        drawTimer_.start(kDrawInterval, this);
        recorderTimer_.start(kRecorderInterval, this);
        statusTimer_.start(kStatusInterval, this);
    }
    view_.OnInitialUpdate();
}

void SessionAdapter::OnUpdate(monitor::ViewHint hint) {
    switch (hint) {
        case monitor::ViewHint::GroupsRebuilt:
            view_.OnGroupsRebuilt();
            break;
        case monitor::ViewHint::LinkStopped:
            view_.OnLinkStopped();
            break;
        case monitor::ViewHint::AttemptStarted:
            connectTimer_.start(kConnectInterval, this);
            break;
        case monitor::ViewHint::WatchdogDone:
            connectTimer_.stop();
            break;
        default:
            break;  // no repaint for any other hint
    }
}

void SessionAdapter::onDisplayToggled(bool on) {
    if (document_ == nullptr) return;
    const std::string site = document_->siteName();
    document_->setTitle(on ? site + " " + std::string(monitor::monitorString(kWaveformTitleString)) : site);
}

// ---------------------------------------------------------------------------------------------
// Timers

QBasicTimer* SessionAdapter::timer(int number) {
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

bool SessionAdapter::fireTimer(int number) {
    if (!timerRunning(number)) return false;
    runTimer(number);
    return true;
}

std::uint64_t SessionAdapter::pendingBlocks(std::size_t group) const {
    if (document_ == nullptr || group >= document_->channels().size()) return 0;
    const monitor::BlockRing* ring = document_->sampleRing(document_->channels()[group].channelIndex);
    if (ring == nullptr) return 0;
    return ring->pending(group < sampleCursors_.size() ? sampleCursors_[group] : monitor::BlockRingCursor{});
}

void SessionAdapter::timerEvent(QTimerEvent* event) {
    for (int number = 2; number <= 5; ++number) {
        if (timerRunning(number) && event->timerId() == timerId(number)) {
            runTimer(number);
            return;
        }
    }
    QObject::timerEvent(event);
}

void SessionAdapter::runTimer(int number) {
    if (document_ == nullptr || !document_->ready()) return;
    switch (number) {
        case 2:
            PumpNewData();
            break;
        case 3:
            document_->onRecorderTimer();
            break;
        case 4:
            document_->onStatusTimer();
            break;
        case 5:
            document_->onConnectTimer();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Rings

void SessionAdapter::PumpNewData() {
    if (document_ == nullptr || !document_->hasCurrentSite() || document_->linkState() == 0) return;
    const monitor::ChannelDisplayList& list = document_->channels();
    if (list.empty()) return;

    // The nodes this tick takes: counted once, so that the bands cleared match the blocks drawn.
    // The rates are read after the counts: the link sets a channel's rate after storing a block.
    sampleCursors_.resize(list.size());
    rings_.assign(list.size(), nullptr);
    pending_.assign(list.size(), 0);
    sampleRates_.assign(list.size(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        rings_[i] = document_->sampleRing(list[i].channelIndex);
        if (rings_[i] != nullptr) pending_[i] = rings_[i]->pending(sampleCursors_[i]);
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        sampleRates_[i] = document_->sampleRate(list[i].channelIndex);
    // The level meters show the newest block of each channel, only while the display is on.
    const bool levels = view_.displayOn() && static_cast<bool>(outputs_.showLevel);
    std::vector<ChannelLevel> level(list.size());
    const SweepTick tick =
        view_.drawTick(pending_, sampleRates_, [&](std::size_t i, monitor::BlockRingNode& node) {
            if (rings_[i] == nullptr || !rings_[i]->read(sampleCursors_[i], node)) return false;
            std::int32_t mean = 0;
            std::int32_t peak = 0;
            if (levels && document_->blockMeanAndPeak(node.samples(), mean, peak))
                level[i] = {true, mean, peak};
            return true;
        });

    // Only the tick's last block can be seen in the toolbar's time and the level fields: they
    // are given out once a tick.
    if (tick.firstRowDrew && outputs_.toolbarTime) {
        outputs_.toolbarTime(ui::qs(monitor::toolbarTimeText(tick.newestTime, tick.newestFraction)));
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!level[i].shown) continue;
        // The panel's rows belong to channels 1..3: the channel index picks the row, so a site
        // without channel 2 still shows channel 3 on its own row.
        const int channel = list[i].channelIndex + 1;
        outputs_.showLevel(channel, level[i].mean, 1);
        outputs_.showLevel(-channel, level[i].peak, 2);
    }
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
    while (ring->read(replyCursor_, node)) {
        HandleReplyBlock(node.bytes());
        // A reply's box may have let the document rebuild the groups: stop on a changed list.
        if (document_ == nullptr || document_->replyRing() != ring) break;
    }
    pumpingReplies_ = false;
}

void SessionAdapter::HandleReplyBlock(std::span<const std::uint8_t> frame) {
    if (document_ == nullptr) return;
    const std::string text = document_->renderReply(frame);
    if (text.empty()) return;
    if (outputs_.appendMessage) outputs_.appendMessage(text);
    if (document_->restartFlag() == monitor::RestartFlag::ReplyAsks) {
        document_->setRestartFlag(monitor::RestartFlag::Nothing);
    }
    if (outputs_.showMessageWindow) outputs_.showMessageWindow();
    if (document_->restartFlag() == monitor::RestartFlag::AskAfterNextReply) {
        document_->setRestartFlag(monitor::RestartFlag::Nothing);
        const bool yes = outputs_.askRestart ? outputs_.askRestart() : false;
        if (yes) document_->sendRestart();
    }
}

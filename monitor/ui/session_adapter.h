// SessionAdapter: the one object between the session document and the monitor's windows. It is
// all that the engine asks of the windows (`monitor::DocumentUi` for the document,
// `monitor::ReplyEffects` for the reply renderers, `monitor::ParamDialogUi` for the setting
// commands), it owns the timers of the session's periodic work, and it tells the windows what
// changed through its signals, which the application connects (plenvar_app.h).
//
// Timers (each acts only while the document's ready flag is set):
//   2 every 200 ms: drain the channels' sample rings into the view (which draws them), the
//     newest block's time to the toolbar and each channel's block mean and peak
//     (`GetBlockMeanAndPeak`) to the level fields, then pump the replies: each reply frame
//     rendered (`RenderReply`) into the parameter cache and a text for the message window, the
//     restart question (string 241) when the document asks for it; at most kReplyBudget replies
//     a tick, the rest wait in the ring;
//   3 every 300 ms: the recorder's tick (`recorderTick`);
//   4 every 300 ms: the document's connection text (`OnStatusTimer`);
//   5 every 100 ms between hints 106 and 107: the connection watchdog (`OnConnectTimer`).
// The view is fed directly (it draws what a tick gives it); hints 103 and 105 relayout it and
// turn its display off, hints 106 and 107 start and stop timer 5. The view's display switch
// sets the document's title.
//
// Rings. The adapter reads each shown channel's sample ring and the reply ring, reached through
// the document, with cursors of its own (block_ring.h): every node is copied out whole before it
// is used. A cursor follows the channel at its place in the list; when the groups are rebuilt it
// starts again at the beginning of the new ring. The number of new nodes is taken once per tick,
// so that the bands the view clears and the blocks it draws always match. Reply rendering may
// open modal boxes: the reply pump does not run again while one is open (a tick meanwhile still
// draws). Replies the ring overwrote before the pump took them are counted (`repliesLost`).
//
// Boxes, questions and dialogs are modal over `dialogParent`, with the program's caption
// (message_service.h).
//
// Ownership: the view and the dialog parent must outlive the adapter; the document
// (`setDocument`) must outlive it or be taken away with `setDocument(nullptr)`, and the document
// holds the adapter as its `DocumentUi`, so it goes first. GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitor/core/link/block_ring.h"
#include "monitor/core/replies/reply_effects.h"
#include "monitor/core/session/document_ui.h"
#include "monitor/core/settings/param_dialog_ui.h"

class CPlenvarView;
class QWidget;

namespace monitor {
class CPlenvarDoc;
}

class SessionAdapter : public QObject,
                       public monitor::DocumentUi,
                       public monitor::ReplyEffects,
                       public monitor::ParamDialogUi {
    Q_OBJECT

  public:
    // Timer intervals, ms.
    static constexpr int kDrawInterval = 200;
    static constexpr int kRecorderInterval = 300;
    static constexpr int kStatusInterval = 300;
    static constexpr int kConnectInterval = 100;
    // Replies rendered by one tick of timer 2, at most: under a flood of replies the window
    // keeps repainting and answering clicks between ticks.
    static constexpr int kReplyBudget = 50;

    SessionAdapter(CPlenvarView& view, QWidget* dialogParent, QObject* parent = nullptr);
    ~SessionAdapter() override;

    // The document, or none; the view is given its channels.
    void setDocument(monitor::CPlenvarDoc* document);
    monitor::CPlenvarDoc* document() const { return document_; }
    // The connection manager (dialog 130); without one nothing is chosen. Tests script the
    // choice.
    using SiteChooser = std::function<monitor::ConnectionChoice(const monitor::ConnectionManagerRequest&)>;
    void setSiteChooser(SiteChooser chooser) { siteChooser_ = std::move(chooser); }
    // The document's `GetLinkState`; 0 without a document.
    int linkState() const;

    // Starts timers 2, 3 and 4 (with a document) and the view's initial update.
    void OnInitialUpdate();

    // ---- timer work (public for tests and benchmarks; the timers call them) ----

    // Timer 2: the new blocks to the view, the level fields and the toolbar, then the replies.
    // Nothing without a current site or while the link state is 0.
    void PumpNewData();
    bool timerRunning(int timer) const;
    // Does what a tick of timer `timer` (2..5) does, when that timer runs; false when it does not.
    // Tests fire the timers instead of waiting for them.
    bool fireTimer(int timer);
    // The Qt timer id of timer 2..5 while it runs, else 0 (tests fire a timer with it).
    int timerId(int timer) const;
    // Nodes of group `group`'s sample ring that timer 2 has yet to take (0 without the group).
    std::uint64_t pendingBlocks(std::size_t group) const;
    // Replies waiting in the reply ring for the pump; replies the ring overwrote before the pump
    // took them.
    std::uint64_t pendingReplies() const;
    std::uint64_t repliesLost() const { return replyCursor_.skipped; }

    // ---- monitor::DocumentUi ----
    monitor::BoxAnswer messageBox(int stringId, std::string_view text, monitor::BoxButtons buttons) override;
    bool confirmPrompt(std::string_view promptText) override;
    std::optional<monitor::SaveModeSettings> editSaveMode(const monitor::SaveModeSettings& current) override;
    bool storeSaveModeSettings(const monitor::SaveModeSettings& settings) override;
    monitor::ConnectionChoice chooseSite(const monitor::ConnectionManagerRequest& request) override;
    std::optional<std::string> askPassword(std::string_view siteName, std::string_view prompt) override;
    // Hints 103 (the view lays out the new groups), 105 (the view's display turns off), 106
    // (timer 5 on), 107 (timer 5 off); then `viewHinted`.
    void viewHint(monitor::ViewHint hint) override;
    void showStatusPaneText(int pane, std::string_view text) override;
    void clearToolbarReadOnlyBox() override;
    void clearToolbarTimeBox() override;
    void clearMessageWindowText() override;
    void clearStatusPanelValues() override;
    void setDocumentTitle(std::string_view title) override;

    // ---- monitor::ReplyEffects ----
    void showMessage(int stringId, std::string_view text) override;
    bool askYesNo(int stringId, std::string_view text) override;
    void sendRestart() override;
    void showVoltages(float external, float network, float battery, float monitorSupply) override;
    void showTemperature(float celsius) override;
    void showTimeErrors(float clockErrorUs, float frequencyErrorPpb, bool clockErrorValid) override;
    void showStorage(float totalMb, float freeMb) override;
    std::vector<std::string> channelNames(std::size_t count) override;
    void replyProblem(const monitor::ReplyProblem& problem) override;

    // ---- monitor::ParamDialogUi ----
    bool hasParamDialog(int dialogId) const override;
    std::optional<monitor::setting::Values> runParamDialog(int dialogId,
                                                           const monitor::ParamDialogGiven& given) override;

  signals:
    // The document's title (the frame's caption shows it before the program's).
    void titleChanged(const QString& title);
    // Pane `pane` of the status bar.
    void statusPaneChanged(int pane, const QString& text);
    // The toolbar's box 101: the time of the newest block of the first channel; empty when
    // another site was chosen.
    void toolbarTimeChanged(const QString& text);
    // The toolbar's box 102 is emptied (a connection starts).
    void toolbarInfoCleared();
    // A level field of the status panel (channel code, value in counts, kind 1 zero offset /
    // 2 peak: `CStatusPanelBar::ShowLevel`).
    void levelShown(int channel, std::int32_t value, int kind);
    // The status panel's other values, as its setters take them.
    void voltagesShown(float external, float network, float battery, float monitorSupply);
    void temperatureShown(float celsius);
    void timeErrorsShown(float clockErrorUs, float frequencyErrorPpb, bool clockErrorValid);
    void storageShown(float totalMb, float freeMb);
    void statusPanelCleared();
    // A reply's text for the message window (append it and show the window); the window's
    // current text is emptied.
    void replyText(const std::string& text);
    void messageTextCleared();
    // A view hint, after the view and the timers took it (the frame refreshes its commands).
    void viewHinted(monitor::ViewHint hint);
    // Timer 3: the recorder's work.
    void recorderTick();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    // The timer, 2..5, or null.
    QBasicTimer* timer(int number);
    const QBasicTimer* timer(int number) const;
    // A tick of timer `number`: its work, while the document is ready.
    void runTimer(int number);
    void pumpReplies();
    // One received frame: render it, show its text, ask for the restart when the flag says so.
    void HandleReplyBlock(std::span<const std::uint8_t> frame);
    // The view's display switch: the title says whether the waveforms run.
    void onDisplayToggled(bool on);

    CPlenvarView& view_;
    QWidget* dialogParent_;
    monitor::CPlenvarDoc* document_ = nullptr;
    SiteChooser siteChooser_;
    QBasicTimer drawTimer_;      // 2
    QBasicTimer recorderTimer_;  // 3
    QBasicTimer statusTimer_;    // 4
    QBasicTimer connectTimer_;   // 5
    bool pumpingReplies_ = false;
    std::vector<monitor::BlockRingCursor> sampleCursors_;  // one per channel, by place in the list
    monitor::BlockRingCursor replyCursor_;
    // A tick's view of each channel: its ring, its new nodes and its sample rate.
    std::vector<monitor::BlockRing*> rings_;
    std::vector<std::uint64_t> pending_;
    std::vector<std::int32_t> sampleRates_;
};

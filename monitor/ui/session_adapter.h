// SessionAdapter: the one place where the monitor's windows meet the session document's engine
// on the GUI thread. It owns the four timers of the session's periodic work:
//   2 every 200 ms: drain the channels' sample rings into the view (which draws them) and
//     the level meters and the toolbar's time, then drain the reply ring: each reply rendered,
//     its text to the message window, the restart question when the document asks for it;
//   3 every 300 ms: the recorder;   4 every 300 ms: the connection text;
//   5 every 100 ms between hints 106 and 107: the connection watchdog.
// Every timer acts only while the document's ready flag is set. The document's view hints
// arrive here too (`OnUpdate`), and the view's display switch sets the document's title.
//
// Rings. The adapter reads each shown channel's sample ring and the reply ring, reached through
// the document, with cursors of its own (block_ring.h): every node is copied out whole before it
// is used. A cursor follows the channel at its place in the list; when the groups are rebuilt it
// starts again at the beginning of the new ring. The number of new nodes is taken once per tick, so that the
// bands the view clears and the blocks it draws always match. Reply rendering may open modal boxes: the reply
// pump does not run again while one is open (a tick meanwhile still draws).
//
// Ownership: the view must outlive the adapter; the document (`setDocument`) must outlive it or
// be taken away with `setDocument(nullptr)`. GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "monitor/core/session/view_hint.h"
#include "monitor/ui/session_document.h"

class CPlenvarView;

// The adapter's calls out to the other windows. Any of them may be empty (nothing happens).
struct SessionOutputs {
    // `SetToolbarTimeText`: the main toolbar's read-only box 101.
    std::function<void(const QString&)> toolbarTime;
    // `CStatusPanelBar::ShowLevel` (channel code, value in counts, kind 1 zero offset / 2 peak).
    std::function<void(int, std::int32_t, int)> showLevel;
    // `CMessageWindow::AppendText` and `ShowMessageWindow`.
    std::function<void(const std::string&)> appendMessage;
    std::function<void()> showMessageWindow;
    // The Yes/No question string 241; true for Yes. Without it the question is answered No.
    std::function<bool()> askRestart;
};

class SessionAdapter : public QObject {
    Q_OBJECT

  public:
    // Timer intervals, ms.
    static constexpr int kDrawInterval = 200;
    static constexpr int kRecorderInterval = 300;
    static constexpr int kStatusInterval = 300;
    static constexpr int kConnectInterval = 100;

    explicit SessionAdapter(CPlenvarView& view, QObject* parent = nullptr);

    // The document, or none; the view is given its channel groups.
    void setDocument(monitor::SessionDocument* document);
    monitor::SessionDocument* document() const { return document_; }
    void setOutputs(SessionOutputs outputs) { outputs_ = std::move(outputs); }

    // Starts timers 2, 3 and 4 (with a document) and the view's initial update.
    void OnInitialUpdate();
    // Hints 103 (the view lays out the new groups), 105 (the display turns off), 106 (timer 5
    // on), 107 (timer 5 off); any other hint does nothing.
    void OnUpdate(monitor::ViewHint hint);

    // ---- timer work (public for tests and benchmarks; the timers call them) ----

    // Timer 2: the new blocks to the view, the level meters and the toolbar, then the replies.
    // Nothing without a current site or while the link state is 0.
    void PumpNewData();
    // One received frame: render it, show its text, ask for the restart when the flag says so.
    void HandleReplyBlock(std::span<const std::uint8_t> frame);
    bool timerRunning(int timer) const;
    // Does what a tick of timer `timer` (2..5) does, when that timer runs; false when it does not.
    // Tests fire the timers instead of waiting for them.
    bool fireTimer(int timer);
    // The Qt timer id of timer 2..5 while it runs, else 0 (tests fire a timer with it).
    int timerId(int timer) const;
    // Nodes of group `group`'s sample ring that timer 2 has yet to take (0 without the group).
    std::uint64_t pendingBlocks(std::size_t group) const;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    // The timer, 2..5, or null.
    QBasicTimer* timer(int number);
    const QBasicTimer* timer(int number) const;
    // A tick of timer `number`: its work, while the document is ready.
    void runTimer(int number);
    void pumpReplies();
    // The view's display switch: the title says whether the waveforms run.
    void onDisplayToggled(bool on);

    CPlenvarView& view_;
    monitor::SessionDocument* document_ = nullptr;
    SessionOutputs outputs_;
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

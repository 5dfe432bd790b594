// CPlenvarView: the monitor's only view. It draws the waveforms of the document's channel groups
// as an oscilloscope-style sweep, one row per channel, and owns the four timers that drive the
// monitor's periodic work:
//   2 every 200 ms: draw the newly arrived blocks, feed the level meters, pump the replies;
//   3 every 300 ms: the recorder;   4 every 300 ms: the connection text;
//   5 every 100 ms between hints 106 and 107: the connection watchdog.
// Every timer acts only while the document's ready flag is set.
//
// Drawing. The traces live in a persistent off-screen image (the canvas) of the view's size.
// Each tick draws only what is new into it (the band ahead of each channel's cursor, the new
// segments, the state labels) and schedules a repaint of that part; `paintEvent` only copies
// the canvas. A full repaint (`OnDraw`) rebuilds the canvas from the channels' point buffers: on
// a size change, on `RedrawView` and `RelayoutView`. Printing draws through the same `OnDraw`
// onto the printer, scaled to the page. Print, print preview, print setup and print direct share
// one printer setting, kept by the view for the program's run.
//
// Rings. The view reads each group's sample ring with the ring's view cursor and the first
// group's reply ring with its reply cursor (block_ring.h): every node is copied out whole
// before it is used. The number of new nodes is taken once per tick, so that the cleared bands
// and the drawn blocks always match. Reply rendering may open modal boxes: the reply pump does
// not run again while one is open (a tick meanwhile still draws).
//
// Ownership: the document (through `ViewDocument`) must outlive the view or be detached with
// `setDocument(nullptr)`. GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "monitor/core/display/display_params.h"
#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/session/view_hint.h"
#include "monitor/ui/view_document.h"

class CChannelButton;
class CChannelScaleDlg;
class QPainter;
class QPrinter;

class CPlenvarView : public QWidget {
    Q_OBJECT

  public:
    // Timer intervals, ms.
    static constexpr int kDrawInterval = 200;
    static constexpr int kRecorderInterval = 300;
    static constexpr int kStatusInterval = 300;
    static constexpr int kConnectInterval = 100;
    // Sweep seconds accepted from the display parameters.
    static constexpr int kMinSweepSeconds = monitor::kMinSweepSeconds;
    static constexpr int kMaxSweepSeconds = monitor::kMaxSweepSeconds;

    explicit CPlenvarView(QWidget* parent = nullptr);
    ~CPlenvarView() override;

    // A new document (or none) also takes the amplitude popup's group away.
    void setDocument(monitor::ViewDocument* document);
    monitor::ViewDocument* document() const { return document_; }
    void setOutputs(monitor::ViewOutputs outputs) { outputs_ = std::move(outputs); }

    // ---- framework steps ----

    // Starts timers 2, 3 and 4 (with a document); creates the channel buttons; with a ready
    // document that has groups, lays out the rows.
    void OnInitialUpdate();
    // Hints 103 (relayout), 105 (display off), 106 (timer 5 on), 107 (timer 5 off).
    void OnUpdate(monitor::ViewHint hint);
    // The full repaint onto `painter`, for a client rectangle `client` (in the points'
    // coordinates). `printing` leaves the sweeps alone whatever the rectangle.
    void OnDraw(QPainter& painter, const monitor::PixelRect& client, bool printing);

    // ---- timer work (public for tests and benchmarks; the timers call them) ----

    // Timer 2: draw the new blocks, the level meters, the reply pump.
    void PumpNewData();
    // One received frame: render it, show its text, ask for the restart when the flag says so.
    void HandleReplyBlock(std::span<const std::uint8_t> frame);
    bool timerRunning(int timer) const;
    // Does what a tick of timer `timer` (2..5) does, when that timer runs; false when it does not.
    // Tests fire the timers instead of waiting for them.
    bool fireTimer(int timer);
    // The Qt timer id of view timer 2..5 while it runs, else 0 (tests fire a timer with it).
    int timerId(int timer) const;

    // ---- commands ----

    void OnWaveformDisplay();        // 32771
    void OnZoomIn();                 // 32773
    void OnZoomOut();                // 32774
    void OnCentreWaveforms();        // 32776
    void OnToggleAutoCentre();       // 32912
    void OnToggleAmplitudeLabels();  // 32856
    // 32772: the display parameter dialog on copies of the displayed groups; after OK the groups
    // take the copies' ranges (and units and factors, except MHz channels), the sweep takes the
    // new seconds, the tips follow and the view is redrawn.
    void OnDisplayParams();
    // Print (57607, with the print dialog), print direct (57608, to the chosen printer without a
    // dialog), print preview (57609), print setup (57606, the page setup dialog).
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    // The printer setting these commands share (landscape at first), made on first use.
    QPrinter& printer();
    // Draws the view onto `printer`, scaled to its page. When the printer cannot start, tells the
    // user (kPrintFailedText) and returns false.
    bool printTo(QPrinter& printer);
    static constexpr std::string_view kPrintFailedText = "无法开始打印，请检查打印机设置！";

    // The update handlers' state.
    bool displayOn() const { return displayOn_; }
    bool autoCentre() const { return autoCentre_; }
    bool amplitudeLabels() const { return amplitudeLabels_; }
    int sweepSeconds() const { return sweepSeconds_; }
    // Takes new sweep seconds (kept within kMinSweepSeconds..kMaxSweepSeconds) and redraws.
    void setSweepSeconds(int seconds);

    // ---- called by the channel buttons and the amplitude popup ----

    void ZoomChannelIn(monitor::ChannelGroup& group);
    void ZoomChannelOut(monitor::ChannelGroup& group);
    // Restarts every sweep at the left edge and rebuilds the canvas.
    void RedrawView();
    // Rows, buttons and tooltips for the current groups; rebuilds the canvas.
    void RelayoutView();
    // The amplitude popup of `group` at `position` (a button's left and top edges in the view):
    // created and shown on the first call, handed the new group and shown again on later ones,
    // moved there keeping its size, its fields refreshed.
    void ShowAmplitudePopup(QPoint position, monitor::ChannelGroup* group);
    // The popup's close box: the next click creates a new popup.
    void OnAmplitudePopupClosed(CChannelScaleDlg* popup);
    // Every displayed channel's tip from its current values.
    void RefreshChannelTips() { afterRangeCommand(); }
    // Whether `group` is one of the document's current groups (compared by address only, never
    // dereferenced): how the popup knows that the group it holds still exists.
    // Whether `group` is one of the document's groups now (by address only; nothing is read
    // through it), and whether it is still the very group that had `serial` (an address can be
    // reused by a group made after another was freed).
    bool isLiveGroup(const monitor::ChannelGroup* group) const;
    bool isLiveGroup(const monitor::ChannelGroup* group, std::uint64_t serial) const;

    // ---- inspection (tests) ----

    const QImage& canvas() const { return canvas_; }
    monitor::PixelRect plotRect() const { return plot_; }
    int rows() const { return rows_; }
    CChannelButton* channelButton(int k) const;
    bool wrapped() const { return wrapped_; }
    int averageCharWidth() const { return averageCharWidth_; }
    int lineHeight() const { return lineHeight_; }
    // The amplitude popup, when one exists.
    CChannelScaleDlg* amplitudePopup() const;
    bool amplitudePopupCreated() const { return amplitudePopupCreated_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    bool documentReady() const;
    monitor::ChannelGroupList* groups() const;
    monitor::PixelRect clientRect() const;
    void MeasureTextMetrics();
    void updateRects();
    void fullRepaint();
    void CreateChannelButtons();
    void AssignChannelButtons();
    void CreateChannelTooltips();
    void LayoutChannelButtons();
    void ResetRowLayout();
    void ResetChannelSweeps();
    void UpdateChannelTip(const monitor::ChannelGroup& group, int k);
    void applyToDisplayed(void (*rule)(monitor::ChannelGroup&));
    void afterRangeCommand();
    // The popup lets go of its group (groups rebuilt, link stopped, document changed) and hides.
    void dropAmplitudePopupGroup();

    // Drawing on a painter (the canvas or a printer).
    void DrawTimeAxis(QPainter& painter);
    void DrawAmplitudeLabels(QPainter& painter);
    void DrawWaveforms(QPainter& painter);
    // Clears the bands ahead of `blockCount` consecutive blocks from `position` on (one band: the
    // bands of neighbouring blocks overlap) and draws the grid lines through it again.
    QRect DrawChannelBackground(QPainter& painter, int row, int position, int blocksPerSweep, int blockCount);
    QRect DrawChannelState(QPainter& painter, monitor::ChannelGroup& group, int row, int rate, int phase);
    // Draws points `first` … `last` of `group` as one polyline; returns their bounding rectangle.
    QRect drawPoints(QPainter& painter, const monitor::ChannelGroup& group, int first, int last);
    void pumpReplies();
    // A tick of timer `timer`: its work, while the document is ready.
    void runTimer(int timer);

    monitor::ViewDocument* document_ = nullptr;
    monitor::ViewOutputs outputs_;

    bool amplitudePopupCreated_ = false;
    QPointer<CChannelScaleDlg> amplitudePopup_;
    std::vector<CChannelButton*> channelButtons_;
    bool displayOn_ = false;
    int sweepSeconds_ = 30;
    int rows_ = 3;
    int rowHeight_ = 1;
    monitor::PixelRect plot_;
    monitor::PixelRect buttonColumn_;
    int averageCharWidth_ = 7;
    int lineHeight_ = 16;
    monitor::PixelRect lastClient_;
    bool wrapped_ = false;
    bool amplitudeLabels_ = false;
    QFont font_;
    bool autoCentre_ = false;

    std::unique_ptr<QPrinter> printer_;
    QImage canvas_;
    QBasicTimer drawTimer_;      // 2
    QBasicTimer recorderTimer_;  // 3
    QBasicTimer statusTimer_;    // 4
    QBasicTimer connectTimer_;   // 5
    bool pumpingReplies_ = false;
};

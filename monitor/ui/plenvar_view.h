// CPlenvarView: the monitor's only view. It draws the waveforms of the channels it is given as an
// oscilloscope-style sweep, one row per channel, with the channel buttons in the left column, and carries the
// view's commands (zoom, centring, display parameters, amplitude labels, printing;
// plenvar_view_commands.cpp). It reads no ring and runs no timer: the session adapter (session_adapter.h)
// drains the rings on its timer and hands the view each tick's new blocks (`drawTick`).
//
// Drawing. The traces live in a persistent off-screen image (the canvas) of the view's size.
// Each tick draws only what is new into it (the band ahead of each channel's cursor, the new
// segments, the state labels) and schedules a repaint of that part; `paintEvent` only copies
// the canvas. A full repaint (`OnDraw`) rebuilds the canvas from the channels' point buffers: on
// a size change, on `RedrawView` and `RelayoutView`. Printing draws through the same `OnDraw`
// onto the printer, scaled to the page. Print, print preview, print setup and print direct share
// one printer setting, kept by the view for the program's run.
//
// Ownership: the channel list (`setChannels`) must outlive the view or be taken away with
// `setChannels(nullptr)`. GUI thread only.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/config/channel_display.h"
#include "monitor/core/display/display_params.h"
#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/display/sweep_placement.h"
#include "monitor/core/display/sweep_row.h"
#include "monitor/core/display/sweep_rows.h"
#include "monitor/core/display/sweep_trace.h"
#include "monitor/ui/channel_scale_host.h"

class CChannelButton;
class CChannelScaleDlg;
class QPainter;
class QPrinter;

// What a tick that drew new blocks leaves for the toolbar: the newest block time of the first
// row, when that row drew.
struct SweepTick {
    bool firstRowDrew = false;
    std::int32_t newestTime = 0;  // seconds since 1970
    float newestFraction = 0.0f;  // fraction of that second
};

class CPlenvarView : public QWidget, public ChannelScaleHost {
    Q_OBJECT

  public:
    // Sweep seconds accepted from the display parameters.
    static constexpr int kMinSweepSeconds = monitor::kMinSweepSeconds;
    static constexpr int kMaxSweepSeconds = monitor::kMaxSweepSeconds;

    explicit CPlenvarView(QWidget* parent = nullptr);
    ~CPlenvarView() override;

    // The channels to show (the session document's list, which stays put while the channels in
    // it are rebuilt with the groups), or none. Another list also takes the amplitude popup's
    // channel away.
    void setChannels(monitor::ChannelDisplayList* channels);
    monitor::ChannelDisplayList* channels() const { return channels_; }

    // ---- framework steps ----

    // Creates the channel buttons; with channels, lays out the rows.
    void OnInitialUpdate();
    // The groups were rebuilt (hint 103): the popup lets go of its channel; rows, buttons and
    // tips for the new channels.
    void OnGroupsRebuilt();
    // The link stopped (hint 105): the popup lets go of its channel and the display turns off.
    void OnLinkStopped();
    // The full repaint onto `painter`, for a client rectangle `client` (in the points'
    // coordinates). `printing` leaves the sweeps alone whatever the rectangle.
    void OnDraw(QPainter& painter, const monitor::PixelRect& client, bool printing);

    // ---- a tick of new blocks (the session adapter's timer 2) ----

    // Gives channel i's next new block in `node`; false when the channel has no more.
    using NextBlock = std::function<bool(std::size_t channel, monitor::BlockRingNode& node)>;
    // Draws a tick: channel i (of the list given) brings `pending[i]` new blocks, taken one by
    // one through `next`, at `sampleRates[i]` samples per second (the link's newest block's); the bands ahead
    // of the sweeps are cleared for that many, so the bands and the blocks drawn always match, and a block
    // drawn away from its channel's cursor (its time says so, after lost blocks) clears the time it skipped.
    // A row whose channel brought less than the others (it stopped, or lost its blocks) is cleared from its
    // cursor up to the sweep time the others reached (monitor::CatchUpSweep): no row shows old data as live.
    // The first tick after the sweeps restart takes each channel's first block ahead, to measure every sweep
    // from the earliest. With the display off the blocks are taken and only the channels' calibration states
    // follow them. A view without area takes none.
    SweepTick drawTick(std::span<const std::uint64_t> pending, std::span<const std::int32_t> sampleRates,
                       const NextBlock& next);

    // ---- commands ----

    void OnWaveformDisplay();        // 32771
    void OnZoomIn();                 // 32773
    void OnZoomOut();                // 32774
    void OnCentreWaveforms();        // 32776
    void OnToggleAutoCentre();       // 32912
    void OnToggleAmplitudeLabels();  // 32856
    // 32772: the display parameter dialog on copies of the displayed channels; after OK they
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

    // ---- ChannelScaleHost: the channel buttons and the amplitude popup ----

    void ZoomChannelIn(monitor::ChannelDisplay& channel) override;
    void ZoomChannelOut(monitor::ChannelDisplay& channel) override;
    // Restarts every sweep at the left edge and rebuilds the canvas.
    void RedrawView() override;
    // Rows, buttons and tooltips for the current channels; rebuilds the canvas.
    void RelayoutView();
    // The amplitude popup of `channel` at `position` (a button's left and top edges in the view):
    // created and shown on the first call, handed the new channel and shown again on later ones,
    // moved there keeping its size, its fields refreshed.
    void ShowAmplitudePopup(QPoint position, monitor::ChannelDisplay* channel) override;
    // The popup's close box: the next click creates a new popup.
    void OnAmplitudePopupClosed(CChannelScaleDlg* popup) override;
    // Every displayed channel's tip from its current values.
    void RefreshChannelTips() override { UpdateChannelTips(); }
    // Whether `channel` is one of the shown channels now (by address only; nothing is read
    // through it), and whether it is still the very channel that had `serial` (an address can be
    // reused by a channel made after another was freed).
    bool isLiveChannel(const monitor::ChannelDisplay* channel) const;
    bool isLiveChannel(const monitor::ChannelDisplay* channel, std::uint64_t serial) const override;

    // ---- inspection (tests) ----

    // The view's row of the channel at `channel` in the list, or null.
    const monitor::SweepRow* sweepRow(std::size_t channel) const { return sweeps_.find(channel); }
    monitor::SweepRow* sweepRow(std::size_t channel) { return sweeps_.find(channels_, channel); }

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

  signals:
    // The waveform display was turned on or off (command 32771, hint 105).
    void displayToggled(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    static QRect toQRect(const monitor::PixelRect& r);
    monitor::PixelRect clientRect() const;
    void MeasureTextMetrics();
    void updateRects();
    void fullRepaint();
    void CreateChannelButtons();
    void AssignChannelButtons();
    void CreateChannelTooltips();
    void LayoutChannelButtons();
    void ResetRowLayout();
    void UpdateChannelTip(const monitor::ChannelDisplay& channel, const monitor::SweepRow& row, int k);
    // Every displayed channel's tip from its current values.
    void UpdateChannelTips();
    // `rule` on every displayed channel (with its row), its tip refreshed, then `RedrawView`.
    void applyToDisplayed(void (*rule)(monitor::ChannelDisplay&, const monitor::SweepRow&));
    // The popup lets go of its channel (groups rebuilt, link stopped, document changed) and
    // hides.
    void dropAmplitudePopupChannel();

    // Drawing on a painter (the canvas or a printer).
    void DrawTimeAxis(QPainter& painter);
    void DrawAmplitudeLabels(QPainter& painter);
    void DrawWaveforms(QPainter& painter);
    // Clears the bands ahead of `blockCount` consecutive blocks from `position` on (one band: the
    // bands of neighbouring blocks overlap) and draws the grid lines through it again.
    QRect DrawChannelBackground(QPainter& painter, int row, int position, int blocksPerSweep, int blockCount);
    QRect DrawChannelState(QPainter& painter, monitor::SweepRow& sweepRow, int row, int rate, int phase);
    // Draws points `first` … `last` of `row` as polylines broken at gap points; returns their
    // bounding rectangle.
    QRect drawPoints(QPainter& painter, const monitor::SweepRow& row, int first, int last);
    // Draws what `block` (just added to `channel`'s sweep, `sweepRow`, in row `row`) left to draw:
    // the old sweep's end, the bands of the time it skipped, its points. Returns what it changed.
    QRect drawSweepBlock(QPainter& painter, const monitor::ChannelDisplay& channel,
                         const monitor::SweepRow& sweepRow, int row, const monitor::SweepBlockResult& block);

    monitor::ChannelDisplayList* channels_ = nullptr;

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
    // The rows of the channels and the anchor their sweeps share.
    monitor::SweepRows sweeps_;
    bool amplitudeLabels_ = false;
    QFont font_;
    bool autoCentre_ = false;

    std::unique_ptr<QPrinter> printer_;
    QImage canvas_;
    // Each rebuild of the canvas, and each clearing of its plot, has a number of its own.
    std::uint64_t canvasBuild_ = 0;
    // A state label as it stands on the canvas, per row. A tick draws a label again only when it
    // is not there whole: another text or place, a canvas rebuilt since, or something drawn over
    // it since. Drawing the same label over itself changes no pixel, and it was a quarter of a
    // tick's work.
    struct StateLabelMark {
        std::uint64_t canvasBuild = 0;
        std::string label;
        QRect box;
        bool intact = false;
    };
    std::vector<StateLabelMark> stateLabels_;
};

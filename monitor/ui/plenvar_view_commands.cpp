// The view's commands: the waveform display, the range commands of every channel and of one
// (zoom, centring, automatic centring, the display parameter dialog), the amplitude labels, the
// amplitude popup of the channel buttons and printing. Drawing is in plenvar_view.cpp.
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "monitor/core/display/channel_range.h"
#include "monitor/ui/dialogs/channel_scale_dlg.h"
#include "monitor/ui/dialogs/display_param_dlg.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/ui/message_service.h"

using monitor::ChannelDisplay;
using monitor::PixelRect;

// ---------------------------------------------------------------------------------------------
// Amplitude popup

bool CPlenvarView::isLiveChannel(const ChannelDisplay* channel) const {
    const monitor::ChannelDisplayList* list = channels();
    if (channel == nullptr || list == nullptr) return false;
    return std::any_of(list->begin(), list->end(),
                       [channel](const ChannelDisplay& c) { return &c == channel; });
}

bool CPlenvarView::isLiveChannel(const ChannelDisplay* channel, std::uint64_t serial) const {
    const monitor::ChannelDisplayList* list = channels();
    if (channel == nullptr || list == nullptr) return false;
    // The address alone is not enough: a new channel may be made where a freed one was.
    return std::any_of(list->begin(), list->end(), [channel, serial](const ChannelDisplay& c) {
        return &c == channel && c.serial == serial;
    });
}

void CPlenvarView::ShowAmplitudePopup(QPoint position, ChannelDisplay* channel) {
    // A button may still hold a channel freed before hint 103 arrived: only its address is
    // compared, never read, until it is found among the document's channels.
    if (!isLiveChannel(channel)) return;
    if (!amplitudePopupCreated_ || amplitudePopup_ == nullptr) {
        amplitudePopup_ = new CChannelScaleDlg(this, channel, this);
        amplitudePopupCreated_ = true;
    } else {
        amplitudePopup_->setChannel(channel);
    }
    // Shown again also when Enter or Esc hid it; it keeps its size (growing for a longer name)
    // and moves beside the button, its frame kept whole on the screen.
    amplitudePopup_->showModeless();
    amplitudePopup_->Refresh();
    QPoint at = mapToGlobal(position);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = amplitudePopup_->frameGeometry();
        const QPoint frameOffset = amplitudePopup_->geometry().topLeft() - frame.topLeft();
        QRect placed(at - frameOffset, frame.size());
        if (placed.right() > area.right()) placed.moveRight(area.right());
        if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
        if (placed.left() < area.left()) placed.moveLeft(area.left());
        if (placed.top() < area.top()) placed.moveTop(area.top());
        at = placed.topLeft() + frameOffset;
    }
    amplitudePopup_->move(at);
}

CChannelScaleDlg* CPlenvarView::amplitudePopup() const {
    return amplitudePopup_;
}

void CPlenvarView::OnAmplitudePopupClosed(CChannelScaleDlg* popup) {
    if (popup != amplitudePopup_) return;
    amplitudePopupCreated_ = false;
    amplitudePopup_ = nullptr;
}

void CPlenvarView::dropAmplitudePopupChannel() {
    if (amplitudePopup_ == nullptr) return;
    amplitudePopup_->dropChannel();
    amplitudePopup_->hide();
}

// ---------------------------------------------------------------------------------------------
// Commands

void CPlenvarView::OnWaveformDisplay() {
    MeasureTextMetrics();
    updateRects();
    if (!displayOn_) {
        if (!canvas_.isNull()) {
            QPainter painter(&canvas_);
            DrawTimeAxis(painter);
            // The axis is drawn on a cleared plot: the state labels are gone from the canvas and
            // the next tick draws them again.
            ++canvasBuild_;
        }
        sweeps_.restartSweeps(channels_);
        displayOn_ = true;
        emit displayToggled(true);
        update();
    } else {
        // The traces already drawn stay until the next full repaint.
        displayOn_ = false;
        emit displayToggled(false);
    }
}

void CPlenvarView::applyToDisplayed(void (*rule)(ChannelDisplay&, const monitor::SweepRow&)) {
    if (monitor::ChannelDisplayList* list = channels()) {
        int k = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            ChannelDisplay& c = (*list)[i];
            if (!c.displayed) continue;
            const monitor::SweepRow& row = sweeps_.of(channels_, i);
            rule(c, row);
            UpdateChannelTip(c, row, k++);
        }
    }
    RedrawView();
}

void CPlenvarView::OnZoomIn() {
    applyToDisplayed([](ChannelDisplay& c, const monitor::SweepRow&) { monitor::zoomChannelIn(c); });
}

void CPlenvarView::OnZoomOut() {
    applyToDisplayed([](ChannelDisplay& c, const monitor::SweepRow&) { monitor::zoomChannelOut(c); });
}

void CPlenvarView::OnCentreWaveforms() {
    // Each range centred on the mean of its row's newest drawn block.
    applyToDisplayed(
        [](ChannelDisplay& c, const monitor::SweepRow& row) { monitor::centreChannel(c, row.blockMean); });
}

void CPlenvarView::ZoomChannelIn(ChannelDisplay& channel) {
    monitor::zoomChannelIn(channel);
    RedrawView();
    UpdateChannelTips();
}

void CPlenvarView::ZoomChannelOut(ChannelDisplay& channel) {
    monitor::zoomChannelOut(channel);
    RedrawView();
    UpdateChannelTips();
}

void CPlenvarView::OnToggleAutoCentre() {
    autoCentre_ = !autoCentre_;
    if (!autoCentre_) return;
    // New samples use the new range and the block mean from the cursor on: no repaint.
    if (monitor::ChannelDisplayList* list = channels()) {
        int k = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            ChannelDisplay& c = (*list)[i];
            if (!c.displayed) continue;
            if (monitor::autoCentreChannel(c)) UpdateChannelTip(c, sweeps_.of(channels_, i), k);
            ++k;
        }
    }
}

void CPlenvarView::OnToggleAmplitudeLabels() {
    amplitudeLabels_ = !amplitudeLabels_;
    if (canvas_.isNull()) return;
    const QRect strip(0, 0, std::max(plot_.left, 0), height());
    {
        QPainter painter(&canvas_);
        painter.fillRect(strip, sweepColours().window);
        if (amplitudeLabels_ && channels_ != nullptr) DrawAmplitudeLabels(painter);
    }
    update(strip);
}

void CPlenvarView::OnDisplayParams() {
    monitor::ChannelDisplayList* list = channels();
    std::vector<monitor::DisplayParamCopy> copies;
    std::vector<std::uint64_t> edited;
    if (list != nullptr) {
        copies = monitor::displayParamCopies(*list);
        for (const ChannelDisplay& c : *list) edited.push_back(c.serial);
    }
    const std::optional<DisplayParamResult> result =
        runDisplayParamDialog(std::move(copies), sweepSeconds_, this);
    if (!result) return;
    // The timers run under the dialog: when the channels were rebuilt meanwhile, the copies
    // belong to channels that are gone and only the sweep time is taken.
    list = channels();
    if (list != nullptr) {
        std::vector<std::uint64_t> now;
        for (const ChannelDisplay& c : *list) now.push_back(c.serial);
        if (now == edited) monitor::applyDisplayParamCopies(*list, result->copies);
    }
    UpdateChannelTips();
    setSweepSeconds(result->sweepSeconds);
    if (amplitudePopup_ != nullptr && amplitudePopup_->isVisible()) amplitudePopup_->Refresh();
}

void CPlenvarView::setSweepSeconds(int seconds) {
    sweepSeconds_ = std::clamp(seconds, kMinSweepSeconds, kMaxSweepSeconds);
    RedrawView();
}

// ---------------------------------------------------------------------------------------------
// Printing

QPrinter& CPlenvarView::printer() {
    if (printer_ == nullptr) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageOrientation(QPageLayout::Landscape);
    }
    return *printer_;
}

bool CPlenvarView::printTo(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        // No printer, or one that refuses the job (an output file that cannot be made).
        ui::messageBox(kPrintFailedText);
        return false;
    }
    const PixelRect client = clientRect();
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    if (client.width() > 0 && client.height() > 0 && !page.isEmpty()) {
        const double scale = std::min(page.width() / client.width(), page.height() / client.height());
        painter.scale(scale, scale);
    }
    painter.fillRect(toQRect(client), sweepColours().window);
    const PixelRect keepPlot = plot_;
    OnDraw(painter, client, true);
    plot_ = keepPlot;
    painter.end();
    return true;
}

void CPlenvarView::OnFilePrint() {
    QPrintDialog dialog(&printer(), this);
    if (dialog.exec() == QDialog::Accepted) printTo(printer());
}

void CPlenvarView::OnFilePrintDirect() {
    printTo(printer());
}

void CPlenvarView::OnFilePrintPreview() {
    QPrintPreviewDialog preview(&printer(), this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(*p); });
    preview.exec();
}

void CPlenvarView::OnFilePrintSetup() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

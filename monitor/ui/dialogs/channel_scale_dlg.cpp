/*
 * Shows one channel's display range in a small tool window and lets the user zoom it or type it.
 * Values flow from the channel into the members and on to the controls; Apply takes the opposite
 * way. Handlers that touch the channel first fetch it through liveChannel, which asks the host
 * whether the pointer still holds, and zooming is left to the host, after which the fields are
 * read again.
 */
#include "monitor/ui/dialogs/channel_scale_dlg.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "monitor/core/config/channel_display.h"
#include "monitor/ui/channel_scale_host.h"
#include "platform/ui/qt_text.h"

namespace {

using ui::ControlKind;
using ui::qs;

constexpr ui::ControlTemplate kControls[] = {
    {CChannelScaleDlg::kMaxId, ControlKind::Edit, "", {7, 7, 43, 12}},
    {CChannelScaleDlg::kNameId, ControlKind::Static, "", {7, 21, 43, 9}},
    {CChannelScaleDlg::kMinId, ControlKind::Edit, "", {7, 34, 43, 12}},
    {CChannelScaleDlg::kZoomInId, ControlKind::PushButton, "", {51, 7, 13, 13}},
    {CChannelScaleDlg::kZoomOutId, ControlKind::PushButton, "", {51, 20, 13, 13}},
    {CChannelScaleDlg::kApplyId, ControlKind::PushButton, "", {51, 33, 13, 13}},
};
constexpr ui::DialogTemplate kTemplate{CChannelScaleDlg::kDialogId, "", 71, 53, kControls};

enum class Glyph { ZoomIn, ZoomOut, Apply };

// The buttons' pictures: a plus (the trace grows), a minus (it shrinks) and a tick (take the
// typed range), drawn in the button's text colour.
QIcon glyphIcon(Glyph glyph, const QColor& colour) {
    constexpr int kSize = 12;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
        case Glyph::ZoomIn:
            painter.drawLine(QPointF(2, 6), QPointF(10, 6));
            painter.drawLine(QPointF(6, 2), QPointF(6, 10));
            break;
        case Glyph::ZoomOut:
            painter.drawLine(QPointF(2, 6), QPointF(10, 6));
            break;
        case Glyph::Apply:
            painter.drawPolyline(QPolygonF({QPointF(2, 6.5), QPointF(5, 9.5), QPointF(10, 2.5)}));
            break;
    }
    // The painter must let go of the pixmap before the icon copies it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

const ui::DialogTemplate& CChannelScaleDlg::dialogTemplateData() {
    return kTemplate;
}

CChannelScaleDlg::CChannelScaleDlg(ChannelScaleHost* host, monitor::ChannelDisplay* channel, QWidget* parent)
    : ui::Dialog(kTemplate, parent),
      host_(host),
      channel_(channel),
      channelSerial_(channel != nullptr ? channel->serial : 0) {
    // CustomizeWindowHint switches off the default title bar set, so just the title and close box
    // named here appear.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    onCommand(kZoomInId, [this] { OnZoomIn(); });
    onCommand(kZoomOutId, [this] { OnZoomOut(); });
    onCommand(kApplyId, [this] { OnApply(); });
}

void CChannelScaleDlg::fitName() {
    QWidget* label = item(kNameId);
    if (label == nullptr) return;
    // The width is measured against the label's present size, so repeated calls add nothing: a
    // label 43 wide with a name needing 60 grows by 17, and the next call finds 60 - 60 = 0 and
    // returns.
    const int needed = QFontMetrics(label->font()).horizontalAdvance(qs(name_)) + 2;
    const int grow = needed - label->width();
    if (grow <= 0) return;
    label->resize(label->width() + grow, label->height());
    for (const int id : {kZoomInId, kZoomOutId, kApplyId}) {
        if (QWidget* button = item(id)) button->move(button->x() + grow, button->y());
    }
    setFixedSize(width() + grow, height());
}

bool CChannelScaleDlg::onInitDialog() {
    const QColor colour = palette().color(QPalette::ButtonText);
    const std::pair<int, Glyph> glyphs[] = {
        {kZoomInId, Glyph::ZoomIn}, {kApplyId, Glyph::Apply}, {kZoomOutId, Glyph::ZoomOut}};
    for (const auto& [id, glyph] : glyphs) {
        if (auto* button = qobject_cast<QPushButton*>(item(id))) button->setIcon(glyphIcon(glyph, colour));
    }
    // The members must be filled before the controls, and the name must be known before fitName
    // measures it.
    takeFromChannel();
    updateData(false);
    fitName();
    return true;
}

void CChannelScaleDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kNameId, name_);
    dx.text(kMaxId, max_);
    dx.text(kMinId, min_);
}

// This swaps the pointer and serial but leaves members and controls as they were; Refresh must
// follow to show the new channel.
void CChannelScaleDlg::setChannel(monitor::ChannelDisplay* channel) {
    channel_ = channel;
    channelSerial_ = channel != nullptr ? channel->serial : 0;
}

// The serial goes along with the pointer because a later channel could sit at the same address. A
// null host also counts as not live, so a non-null result means host_ can be used, which the zoom
// and apply handlers rely on.
monitor::ChannelDisplay* CChannelScaleDlg::liveChannel() {
    if (channel_ != nullptr && (host_ == nullptr || !host_->isLiveChannel(channel_, channelSerial_)))
        dropChannel();
    return channel_;
}

void CChannelScaleDlg::dropChannel() {
    channel_ = nullptr;
    channelSerial_ = 0;
    name_.clear();
    max_ = 0.0f;
    min_ = 0.0f;
    // The texts are emptied directly, since an updateData(false) would write the zeroed range into
    // the edits as numbers.
    setItemText(kNameId, "");
    setItemText(kMaxId, "");
    setItemText(kMinId, "");
}

void CChannelScaleDlg::takeFromChannel() {
    if (monitor::ChannelDisplay* g = liveChannel()) {
        max_ = g->displayMax;
        min_ = g->displayMin;
        name_ = g->displayName;
        // The title bar names the channel: without a title the window system would show the
        // program's name there, cut to a few letters in so small a window.
        setWindowTitle(qs(name_));
    }
}

void CChannelScaleDlg::Refresh() {
    if (liveChannel() == nullptr) return;
    takeFromChannel();
    updateData(false);
    fitName();
}

void CChannelScaleDlg::OnZoomIn() {
    monitor::ChannelDisplay* g = liveChannel();
    if (g == nullptr) return;
    host_->ZoomChannelIn(*g);
    Refresh();
}

void CChannelScaleDlg::OnZoomOut() {
    monitor::ChannelDisplay* g = liveChannel();
    if (g == nullptr) return;
    host_->ZoomChannelOut(*g);
    Refresh();
}

void CChannelScaleDlg::OnApply() {
    monitor::ChannelDisplay* g = liveChannel();
    if (g == nullptr) return;
    if (!updateData(true)) return;
    // Equal ends would give a range of no height. The fields keep the typed text and the channel
    // keeps its old range.
    if (max_ == min_) return;
    g->displayMax = max_;
    g->displayMin = min_;
    host_->RedrawView();
    host_->RefreshChannelTips();
}

void CChannelScaleDlg::onClose() {
    // The close box ends this popup: the view makes a new one on the next click.
    if (host_ != nullptr) host_->OnAmplitudePopupClosed(this);
    hide();
    // Deletion waits for the event loop because this runs inside a handler of the object itself.
    deleteLater();
}

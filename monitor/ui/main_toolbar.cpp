/*
 * Builds the toolbar in two steps and paints its icons at run time instead of loading images.
 * LoadButtons must run first: it asks the caller's lookup for each command's action, gives an icon
 * to those that have none and sets loaded_. AddToolbarTextBoxes then appends the two boxes;
 * timeBox() and infoBox() return null until it has succeeded.
 */
#include "monitor/ui/main_toolbar.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "monitor/ui/status_field.h"

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("toolbar128"));
    setWindowTitle(QString::fromUtf8("工具栏"));
    // Matches the 32x24 pixmaps that commandIcon paints; change both together.
    setIconSize(QSize(32, 24));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CMainToolBar::LoadButtons(const std::function<QAction*(int)>& actionFor) {
    for (int id : kButtons) {
        if (id == 0) {
            // An id for which the lookup gives no action is skipped, and the positions after it
            // move down by one.
            addSeparator();
        } else if (QAction* action = actionFor(id)) {
            // The action is shared with the menu, so an icon it already has is kept.
            if (action->icon().isNull()) action->setIcon(commandIcon(id));
            addAction(action);
        }
    }
    loaded_ = true;
}

QLineEdit* CMainToolBar::makeBox(int id, int width) {
    auto* box = new CStatusField(this);
    box->setObjectName(QString::number(id));
    box->setReadOnly(true);
    // Tab skips the box, but a click still gives it the focus, so its text can be selected and
    // copied.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setFixedWidth(width);
    return box;
}

bool CMainToolBar::AddToolbarTextBoxes() {
    // Refuses before LoadButtons, when the boxes would come ahead of the buttons, and on a second
    // call, which would add another pair.
    if (!loaded_ || timeBox_ != nullptr) return false;
    // Positions 9 to 14 are separators; 10 and 13 hold the boxes.
    addSeparator();
    timeBox_ = makeBox(kTimeBoxId, kTimeBoxWidth);
    addWidget(timeBox_);
    addSeparator();
    addSeparator();
    infoBox_ = makeBox(kInfoBoxId, kInfoBoxWidth);
    addWidget(infoBox_);
    addSeparator();
    return true;
}

QIcon CMainToolBar::commandIcon(int id) {
    QPixmap pixmap(32, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(QColor(30, 60, 120), 2);
    const QPen trace(QColor(200, 0, 0), 2);
    p.setPen(ink);
    auto wave = [&](double amplitude, double centre) {
        QPainterPath path;
        for (int x = 2; x <= 30; ++x) {
            // Half a period is 7 pixels, so x from 2 to 30 holds two full waves. The minus is
            // there because y grows downwards: with amplitude 7 and centre 12, x = 5 gives y of
            // about 5.2, a crest above the centre line.
            const double y = centre - amplitude * std::sin((x - 2) * 3.14159 / 7.0);
            if (x == 2) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        p.drawPath(path);
    };
    auto lens = [&](bool plus) {
        p.drawEllipse(QPointF(13, 10), 7, 7);
        p.drawLine(QPointF(18, 15), QPointF(26, 22));
        p.drawLine(QPointF(9, 10), QPointF(17, 10));
        if (plus) p.drawLine(QPointF(13, 6), QPointF(13, 14));
    };
    switch (id) {
        case 32779:  // connection manager: a list of sites
            for (int y : {6, 12, 18}) {
                p.drawRect(QRectF(5, y - 2, 4, 4));
                p.drawLine(12, y, 27, y);
            }
            break;
        case 32781:  // connect/disconnect: two plugs
            p.drawRect(QRectF(3, 8, 9, 8));
            p.drawRect(QRectF(20, 8, 9, 8));
            p.drawLine(12, 12, 20, 12);
            break;
        case 32771:  // waveform display
            p.setPen(trace);
            wave(7, 12);
            break;
        case 57603:  // save: a disk
            p.drawRect(QRectF(6, 3, 20, 18));
            p.drawRect(QRectF(10, 3, 12, 6));
            p.fillRect(QRectF(10, 13, 12, 8), QColor(30, 60, 120));
            break;
        case 32773:
            lens(true);
            break;
        case 32774:
            lens(false);
            break;
        case 32776:  // centre: a line between two arrows
            p.drawLine(3, 12, 29, 12);
            p.drawLine(16, 2, 16, 8);
            p.drawLine(13, 5, 16, 8);
            p.drawLine(19, 5, 16, 8);
            p.drawLine(16, 22, 16, 16);
            p.drawLine(13, 19, 16, 16);
            p.drawLine(19, 19, 16, 16);
            break;
        case 32912:  // automatic centring: a wave on its centre line
            p.drawLine(2, 12, 30, 12);
            p.setPen(trace);
            wave(6, 12);
            break;
        default:
            break;
    }
    // The painter must let go of the pixmap before it is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

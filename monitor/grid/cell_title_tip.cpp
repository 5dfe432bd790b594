#include "monitor/grid/cell_title_tip.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>

// The tip's window lies under the pointer: input-transparent, it leaves the pointer's moves and
// clicks to the grid below it, which hides the tip once the pointer is off the cell; the tip
// itself watches the pointer while it shows (eventFilter).
CCellTitleTip::CCellTitleTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput) {
    setObjectName(QStringLiteral("CCellTitleTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) Hide();
    });
}

bool CCellTitleTip::Create(QWidget* gridClient) {
    client_ = gridClient;
    return gridClient != nullptr;
}

void CCellTitleTip::Show(const QRect& textRect, const QString& text, int xOffset, const QRect* hoverRect,
                         const QFont* font) {
    if (!client_ || textRect.isEmpty()) return;
    hover_ = hoverRect ? *hoverRect : textRect;
    if (isVisible() || !QApplication::focusWidget()) return;

    const QString shown = QLatin1Char(' ') + text + QLatin1Char(' ');
    const QFont f = font ? *font : client_->font();
    const int width = QFontMetrics(f).horizontalAdvance(shown);
    const int overhang = 0;  // outline fonts have none
    const int x = xOffset;
    // Shown only when the text does not fit between the rectangle's edges.
    if (textRect.left() + x + width + overhang + x <= textRect.right() - x) return;

    text_ = shown;
    font_ = f;
    const QPoint topLeft = client_->mapToGlobal(QPoint(textRect.left() + x, textRect.top()));
    setGeometry(topLeft.x(), topLeft.y(), width + overhang + x, textRect.bottom() - textRect.top());
    show();
    watchPointer(true);
    update();
}

void CCellTitleTip::Hide() {
    watchPointer(false);
    if (isVisible()) hide();
}

void CCellTitleTip::watchPointer(bool on) {
    if (on == watching_) return;
    watching_ = on;
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

void CCellTitleTip::hideUnlessOnCell(const QPoint& global) {
    if (!client_ || !hover_.contains(client_->mapFromGlobal(global))) Hide();
}

bool CCellTitleTip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseMove:
            hideUnlessOnCell(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave: {
            // A hover event carries the pointer in its widget's coordinates.
            const auto* widget = qobject_cast<QWidget*>(watched);
            const QPoint at = static_cast<QHoverEvent*>(event)->position().toPoint();
            hideUnlessOnCell(widget != nullptr ? widget->mapToGlobal(at) : QCursor::pos());
            break;
        }
        case QEvent::Enter:
            // Qt's own enter events say where the pointer entered; one sent by hand may not.
            if (const auto* enter = dynamic_cast<const QEnterEvent*>(event)) {
                hideUnlessOnCell(enter->globalPosition().toPoint());
            } else {
                hideUnlessOnCell(QCursor::pos());
            }
            break;
        case QEvent::Leave:
            // Says only that the pointer left something: where it is now, the window system knows.
            hideUnlessOnCell(QCursor::pos());
            break;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            // The grid's window gives way to another (a box over it) or goes.
            if (client_ && watched == client_->window()) Hide();
            break;
        default:
            break;
    }
    return false;
}

void CCellTitleTip::HandleMouseMove(const QPoint& p) {
    if (isVisible() && !hover_.contains(p)) Hide();
}

void CCellTitleTip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));  // the window border
    p.setFont(font_);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    p.drawText(QRect(1, 1, width() - 2, height() - 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               text_);
}

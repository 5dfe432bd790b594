#include "monitor/ui/status_field.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

// Draws a status field's line-edit panel from the field's picture; everything else as the
// application's style does.
class CStatusField::PanelStyle : public QProxyStyle {
  public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* field = dynamic_cast<const CStatusField*>(widget);
        if (element != PE_PanelLineEdit || field == nullptr || option == nullptr ||
            !field->drawCachedPanel(*painter, option->rect, static_cast<int>(option->state),
                                    [&](QPainter& onPicture) {
                                        QProxyStyle::drawPrimitive(element, option, &onPicture, widget);
                                    })) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
};

CStatusField::CStatusField(QWidget* parent) : QLineEdit(parent) {
    // One style object for all fields, living as long as the program; it follows the
    // application's style.
    static auto* const style = new PanelStyle;
    setStyle(style);
    // The picture covers the whole field, parent's pixels included: nothing behind it need be
    // drawn again.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

template <class DrawPanel>
bool CStatusField::drawCachedPanel(QPainter& painter, const QRect& at, int state, DrawPanel drawPanel) const {
    QWidget* parent = parentWidget();
    if (parent == nullptr || at != rect()) return false;
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1,%2 %3x%4 %5 %6 %7x%8 %9")
                            .arg(x())
                            .arg(y())
                            .arg(width())
                            .arg(height())
                            .arg(state)
                            .arg(palette().cacheKey())
                            .arg(parent->width())
                            .arg(parent->height())
                            .arg(ratio);
    if (key != pictureKey_ || picture_.isNull()) {
        QPixmap picture(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // What the parent shows here: its background and its own drawing, without its children.
        parent->render(&picture, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        QPainter onPicture(&picture);
        drawPanel(onPicture);
        picture_ = picture;
        pictureKey_ = key;
    }
    painter.drawPixmap(at.topLeft(), picture_);
    return true;
}

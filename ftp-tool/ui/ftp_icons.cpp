/*
 * Paints the tool's pictures at run time: the anonymous helpers draw one shape each, and the three
 * public functions combine them on a fresh pixmap or image for each call. Coordinates are fixed,
 * mostly on a 32 × 32 grid. Each helper sets its own pen and leaves it changed, so a caller must
 * set the pen again before drawing its own lines. The helpers that set a brush end by clearing it,
 * because a brush left behind would fill the next outline.
 */
#include "ftp-tool/ui/ftp_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace ftptool {

namespace {

const QColor kInk(30, 60, 120);
const QColor kLocal(40, 120, 40);
const QColor kRemote(40, 80, 170);
const QColor kRed(190, 30, 30);

// The outline steps up by 3 at the top: the left part lies lower and slopes up between 40% and 50%
// of the width. For the rectangle (3, 10, 26, 18) the slope runs from (13.4, 13) to (16, 10).
void drawFolder(QPainter& p, const QRectF& r, const QColor& colour) {
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.5, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, QColor(240, 200, 90));
    p.setPen(QPen(colour, 1.5));
    // Only the outline is wanted here, which relies on the painter having no brush; a set brush
    // would cover the yellow fill.
    p.drawPath(path);
}

// The head is built from the unit vector u along the shaft and its normal n: the tip lies 3 beyond
// `to`, the base 6 behind it and 6 to each side. From (23, 28) to (23, 7), u is (0, -1) and n is
// (1, 0), so the head is (23, 4), (29, 13), (17, 13).
void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The lower bound of 1 prevents a division by zero when both points coincide; u is then zero
    // and the head shrinks to a point.
    const double length = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / length, d.y() / length);
    const QPointF n(-u.y(), u.x());
    QPolygonF head;
    head << to + u * 3 << to - u * 6 + n * 6 << to - u * 6 - n * 6;
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

void drawCross(QPainter& p, QPointF centre, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-6, -6), centre + QPointF(6, 6));
    p.drawLine(centre + QPointF(-6, 6), centre + QPointF(6, -6));
}

void drawRefresh(QPainter& p, QPointF centre, const QColor& colour) {
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle(centre.x() - 7, centre.y() - 7, 14, 14);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 30° to 300° and leaves a quarter open at the lower right; the head sits by its 30°
    // end.
    p.drawArc(circle, 30 * 16, 270 * 16);
    QPolygonF head;
    const QPointF tip = centre + QPointF(6, -4);
    head << tip + QPointF(3, -5) << tip + QPointF(3, 3) << tip + QPointF(-5, 1);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

// A computer (local side) or a server tower (remote side) in the lower left corner.
void drawSide(QPainter& p, bool remote) {
    if (remote) {
        p.setPen(QPen(kRemote, 1.5));
        p.setBrush(QColor(210, 220, 240));
        p.drawRect(QRectF(3, 14, 10, 15));
        p.drawLine(QPointF(5, 18), QPointF(11, 18));
        p.drawLine(QPointF(5, 22), QPointF(11, 22));
    } else {
        p.setPen(QPen(kLocal, 1.5));
        p.setBrush(QColor(210, 235, 210));
        p.drawRect(QRectF(2, 16, 14, 10));
        p.drawLine(QPointF(9, 26), QPointF(9, 29));
        p.drawLine(QPointF(5, 29), QPointF(13, 29));
    }
    p.setBrush(Qt::NoBrush);
}

}  // namespace

QIcon ftpCommandIcon(int id) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
        case 32776:  // site manager: a list of sites
            p.setPen(QPen(kInk, 2));
            for (int y : {8, 16, 24}) {
                p.drawEllipse(QPointF(7, y), 3, 3);
                p.drawLine(13, y, 28, y);
            }
            break;
        case 32788:  // connect: two plugs joined
            p.setPen(QPen(kLocal, 2));
            p.drawRect(QRectF(3, 11, 10, 10));
            p.drawRect(QRectF(19, 11, 10, 10));
            p.drawLine(13, 16, 19, 16);
            break;
        case 32789:  // disconnect: two plugs apart
            p.setPen(QPen(kRed, 2));
            p.drawRect(QRectF(2, 11, 9, 10));
            p.drawRect(QRectF(21, 11, 9, 10));
            p.drawLine(11, 16, 13, 16);
            p.drawLine(19, 16, 21, 16);
            break;
        case 32780:  // upload: an arrow up from the computer
            drawSide(p, false);
            drawArrow(p, QPointF(23, 28), QPointF(23, 7), kLocal);
            break;
        case 32781:  // download: an arrow down from the server
            drawSide(p, true);
            drawArrow(p, QPointF(23, 4), QPointF(23, 25), kRemote);
            break;
        case 32798:  // refresh the local folder
            drawSide(p, false);
            drawRefresh(p, QPointF(22, 11), kLocal);
            break;
        case 32799:  // refresh the remote folder
            drawSide(p, true);
            drawRefresh(p, QPointF(22, 11), kRemote);
            break;
        case 32778:  // delete local files
            drawSide(p, false);
            drawCross(p, QPointF(22, 10), kRed);
            break;
        case 32779:  // delete remote files
            drawSide(p, true);
            drawCross(p, QPointF(22, 10), kRed);
            break;
        default:
            p.end();
            return {};
    }
    // The painter must end before the pixmap is copied into the icon, as `p` would otherwise still
    // be active while the return value is made.
    p.end();
    return QIcon(pixmap);
}

QImage ftpBitmap(int id) {
    if (id != kUpFolderBitmap) return {};
    // This format has no alpha channel, so the background is marked by a colour instead of by
    // transparency.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kBitmapTransparent);
    QPainter p(&image);
    // No antialiasing: every pixel is either the transparent colour or a drawn one.
    drawFolder(p, QRectF(1, 5, 13, 9), kInk);
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(8, 12), QPointF(8, 1));
    p.drawLine(QPointF(5, 4), QPointF(8, 1));
    p.drawLine(QPointF(11, 4), QPointF(8, 1));
    p.end();
    return image;
}

QPixmap ftpAppIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the drawing below use the 32-unit grid at any size: at 64 the factor is 2 and the
    // folder's left edge 3 lands on 6. Dividing by 32.0 keeps fractions, so 16 gives 0.5 and not
    // 0.
    p.scale(size / 32.0, size / 32.0);
    drawFolder(p, QRectF(3, 10, 26, 18), kInk);
    drawArrow(p, QPointF(10, 24), QPointF(10, 4), kLocal);
    drawArrow(p, QPointF(22, 4), QPointF(22, 24), kRemote);
    p.end();
    return pixmap;
}

}  // namespace ftptool

/*
 * Translates the model's fonts, colours and format bits into Qt's terms and draws frames and cell
 * text. The conversions keep no state; the drawing functions work on the caller's painter, whose
 * font must be set beforehand because it decides both how text is measured and how it is drawn.
 * Text goes through flag mapping, shortening, an alignment check and clipping, in that order.
 */
#include "monitor/grid/grid_painting.h"

#include <QFontMetrics>
#include <algorithm>

namespace grid {

QFont toQFont(const GridFont& f) {
    QFont q(QString::fromStdString(f.family));
    // A pixel size wins when both sizes are set; with neither, the font keeps Qt's default size.
    if (f.pixelSize > 0) {
        q.setPixelSize(f.pixelSize);
    } else if (f.pointSize > 0) {
        q.setPointSizeF(f.pointSize);
    }
    q.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 1, 1000)));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

GridFont fromQFont(const QFont& q) {
    GridFont f;
    f.family = q.family().toStdString();
    // QFont reports -1 for whichever size unit was not used, which is the form GridFont expects.
    f.pointSize = q.pointSizeF();
    f.pixelSize = q.pixelSize();
    f.weight = static_cast<int>(q.weight());
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeOut = q.strikeOut();
    return f;
}

QColor toQColor(GridColour c) {
    // Only the low 24 bits count, so GridDefaultColour would come out black; replace it with the
    // grid's colour before calling.
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

GridColour fromQColor(const QColor& c) {
    return (static_cast<GridColour>(c.red()) << 16) | (static_cast<GridColour>(c.green()) << 8) |
           static_cast<GridColour>(c.blue());
}

void drawFrame(QPainter& p, int left, int top, int right, int bottom, const QColor& c) {
    // The edges are inclusive, so left equal to right still paints one pixel column; 10 to 14 is 5
    // pixels wide.
    if (right < left || bottom < top) return;
    p.fillRect(QRect(left, top, right - left + 1, 1), c);
    p.fillRect(QRect(left, bottom, right - left + 1, 1), c);
    p.fillRect(QRect(left, top, 1, bottom - top + 1), c);
    p.fillRect(QRect(right, top, 1, bottom - top + 1), c);
}

void drawFormattedText(QPainter& p, const QRect& rect, const QString& text, std::uint32_t format) {
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    int flags = 0;
    if (format & GridFormatCenter) {
        flags |= Qt::AlignHCenter;
    } else if (format & GridFormatRight) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    // Vertical bits count only here: 0x8025 is centred both ways on one line with an ellipsis,
    // while 0x11 is centred, wrapped and starts at the top.
    const bool singleLine = (format & GridFormatSingleLine) != 0;
    if (singleLine) {
        flags |= Qt::TextSingleLine;
        if (format & GridFormatVCenter) {
            flags |= Qt::AlignVCenter;
        } else if (format & GridFormatBottom) {
            flags |= Qt::AlignBottom;
        } else {
            flags |= Qt::AlignTop;
        }
    } else {
        flags |= Qt::AlignTop;
        if (format & GridFormatWordBreak) flags |= Qt::TextWordWrap;
    }
    if (!(format & GridFormatNoPrefix)) flags |= Qt::TextShowMnemonic;
    if (format & GridFormatExpandTabs) flags |= Qt::TextExpandTabs;

    QString shown = text;
    if ((format & GridFormatEndEllipsis) && singleLine) {
        // Passing the mnemonic flag keeps a hidden '&' from being counted as visible width.
        shown = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, rect.width(),
                                                  flags & Qt::TextShowMnemonic);
    }
    // A line too wide for its cell starts at the cell's left edge whatever its alignment: centred
    // or right-aligned it would lose its beginning and show a piece from the middle that looks
    // like a whole value. Cut at the right, it is told by the title tip.
    if (singleLine && !(flags & Qt::AlignLeft) &&
        QFontMetrics(p.font()).horizontalAdvance(shown) > rect.width()) {
        flags = (flags & ~(Qt::AlignHCenter | Qt::AlignRight)) | Qt::AlignLeft;
    }
    const bool clip = !(format & GridFormatNoClip);
    if (clip) {
        p.save();
        // Intersecting keeps a clip the caller has already set; the save and restore stop this one
        // from affecting later drawing.
        p.setClipRect(rect, Qt::IntersectClip);
    }
    p.drawText(rect, flags, shown);
    if (clip) p.restore();
}

}  // namespace grid

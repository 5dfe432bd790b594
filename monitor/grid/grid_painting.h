// Drawing helpers shared by the grid and its title tip: the cell text format flags in QPainter
// terms, fonts and colours between the Qt-free model and Qt, and pixel-exact fills and frames.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include "monitor/grid/grid_types.h"

namespace grid {

QFont toQFont(const GridFont& f);
GridFont fromQFont(const QFont& f);
QColor toQColor(GridColour c);
GridColour fromQColor(const QColor& c);

// A rectangle given by its left, top and exclusive right and bottom (the edges a cell's text
// area and the background bands are computed with). Empty when right <= left or bottom <= top.
inline QRect spanRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// A one-pixel outline on the pixels left..right and top..bottom (both inclusive).
void drawFrame(QPainter& p, int left, int top, int right, int bottom, const QColor& c);

// Draws `text` in `rect` with the cell format flags: horizontal alignment, single line with
// vertical centring or bottom placement, word wrap, end ellipsis, '&' mnemonics unless
// GridFormatNoPrefix, clipped to the rectangle unless GridFormatNoClip. Uses the painter's font
// and pen.
void drawFormattedText(QPainter& p, const QRect& rect, const QString& text, std::uint32_t format);

}  // namespace grid

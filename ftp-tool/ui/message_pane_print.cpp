/*
 * Lays out the pane's text once and then draws it page by page. beginPrinting wraps each pane line
 * to the page width and derives the lines per page and the page count; printPage draws one page's
 * slice of that list; endPrinting drops it. The layout fields carry the result between the calls,
 * so beginPrinting has to come before any printPage. Lines added to the pane while printing do not
 * move the page breaks, because the list is filled at the start.
 */
#include "ftp-tool/ui/message_pane_print.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "ftp-tool/ui/peltoftp_view.h"

namespace ftptool {

bool MessagePanePrintJob::hasPages() const {
    return pane_.count() > 0;
}

namespace {

// `line` broken into pieces no wider than `width` in `font` (on `device`), at spaces where it can
// be, anywhere else where it cannot.
QStringList wrapped(const QString& line, const QFont& font, QPaintDevice* device, int width) {
    // A blank pane line stays as one empty piece and so keeps its place on paper.
    if (line.isEmpty()) return {line};
    QTextLayout layout(line, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    // Each new piece starts where the previous one ended, so a piece needs its width before the
    // next is created.
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        piece.setLineWidth(width);
        pieces << line.mid(piece.textStart(), piece.textLength());
    }
    layout.endLayout();
    return pieces;
}

}  // namespace

void MessagePanePrintJob::beginPrinting(QPainter& dc, ui::PrintInfo& info) {
    // The pane's font at the printer's resolution.
    QFont font = pane_.font();
    dc.setFont(QFont(font, dc.device()));
    // Measured with the painter's own font and device: screen metrics would give a line height in
    // the wrong unit.
    const QFontMetrics metrics(dc.font(), dc.device());
    lineHeight_ = std::max(1, metrics.lineSpacing());
    const int width = std::max(1, dc.device()->width());
    lines_.clear();
    for (const QString& line : pane_.lines()) lines_ << wrapped(line, dc.font(), dc.device(), width);
    const int height = dc.device()->height();
    // At least one line per page, even when the page is lower than a line; the page count below
    // divides by this.
    linesPerPage_ = std::max(1, height / lineHeight_);
    info.drawRect = QRect(0, 0, dc.device()->width(), height);
    info.minPage = 1;
    // Rounds up: 101 lines at 50 a page give (101 + 49) / 50 = 3 pages.
    info.maxPage = std::max(1, static_cast<int>((lines_.size() + linesPerPage_ - 1) / linesPerPage_));
}

void MessagePanePrintJob::printPage(QPainter& dc, ui::PrintInfo& info) {
    dc.save();
    dc.setFont(QFont(pane_.font(), dc.device()));
    const QFontMetrics metrics(dc.font(), dc.device());
    // Pages count from 1: at 50 lines a page, page 3 starts at index 100.
    const qsizetype first = static_cast<qsizetype>(info.currentPage - 1) * linesPerPage_;
    for (qsizetype i = 0; i < linesPerPage_ && first + i < lines_.size(); ++i) {
        const int top = static_cast<int>(i) * lineHeight_;
        // Plain text; each printed line fits the page's width.
        dc.drawText(QRect(0, top, info.drawRect.width(), lineHeight_),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines_[first + i]);
    }
    dc.restore();
}

void MessagePanePrintJob::endPrinting(QPainter& /*dc*/, ui::PrintInfo& /*info*/) {
    lines_.clear();
}

}  // namespace ftptool

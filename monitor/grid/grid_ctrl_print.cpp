// CGridCtrl printing: the printer font and the page layout at the start of a job, then each page
// in the page mapping: header band, column titles (the fixed rows), the page's data rows and the
// footer band.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <ctime>

#include "monitor/grid/grid_ctrl.h"
#include "platform/ui/message_service.h"
#include "platform/ui/print_job.h"

using namespace grid;

namespace {

// The printer font's average character width is measured over the first 52 characters of this
// text (its last letter is not measured).
constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int kMeasuredChars = 52;

QFont printerFont() {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(9);  // in the page mapping's units: the grid's pixels
    f.setWeight(QFont::Normal);
    return f;
}

QFont boldCopy(const QFont& f) {
    QFont b = f;
    b.setWeight(QFont::Bold);
    return b;
}

QPen blackPen() {
    QPen pen(Qt::black);
    pen.setWidth(0);  // one device pixel whatever the scale
    return pen;
}

QRect inclusive(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The band's rectangle, right and bottom exclusive, as the header and footer take it.
QRect bandRect(const PrintLayout& l, int bottom) {
    return QRect(0, 0, l.pageWidth - 8 * l.charWidth, bottom);
}

// The local date and time in the locale's own representation.
QString localDateTime(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return QString();
    char buf[128];
    const std::size_t n = std::strftime(buf, sizeof buf, "%c", &local);
    return QString::fromLocal8Bit(buf, static_cast<qsizetype>(n));
}

// Restores the painter's state and the grid's printing flag however a page ends.
class PrintScope {
  public:
    PrintScope(QPainter* dc, bool& printing) : dc_(dc), printing_(printing), was_(printing) {
        dc_->save();
        printing_ = true;
    }
    ~PrintScope() {
        printing_ = was_;
        dc_->restore();
    }
    PrintScope(const PrintScope&) = delete;
    PrintScope& operator=(const PrintScope&) = delete;

  private:
    QPainter* dc_;
    bool& printing_;
    bool was_;
};

}  // namespace

void CGridCtrl::OnBeginPrinting(QPainter* dc, ui::PrintInfo* info) {
    if (!dc || !info || !dc->isActive() || RowCount() <= FixedRowCount() || !created_) return;
    QPaintDevice* device = dc->device();
    if (device->width() <= 0 || device->height() <= 0) return;

    printerFont_ = printerFont();
    const QFontMetrics fm(*printerFont_, device);
    const QString measured = QString::fromLatin1(kMeasureText, kMeasuredChars);
    const int charWidth = fm.horizontalAdvance(measured) / kMeasuredChars;
    const int lineHeight = fm.height();
    printLayout_ = printLayout(charWidth, lineHeight, TotalWidth(), FixedRowsHeight(), device->width(),
                               device->height());

    std::vector<int> heights;
    for (int r = FixedRowCount(); r < RowCount(); ++r) heights.push_back(RowHeight(r));
    info->maxPage =
        std::max(1, static_cast<int>(paginateRows(heights, printLayout_.usablePageHeight).size()));
    info->currentPage = 1;
}

void CGridCtrl::OnEndPrinting(QPainter* /*dc*/, ui::PrintInfo* /*info*/) {
    printerFont_.reset();
}

// Logical (x, y) goes to the top-left of the printable area; the page's logical size maps onto
// the whole printable area.
void CGridCtrl::setPrintOrigin(QPainter* dc, int x, int y) const {
    dc->setViewport(0, 0, printLayout_.deviceWidth, printLayout_.deviceHeight);
    dc->setWindow(x, y, printLayout_.pageWidth, printLayout_.pageHeight);
}

// Grid lines of one printed cell: the bottom edge (and the top edge of row 0) reaching one pixel
// left into the previous column; the right edge (and the left edge of column 0) reaching one
// pixel up into the row above when `extendUp`.
void CGridCtrl::printGridLines(QPainter* dc, int row, int col, const QRect& cell, bool extendUp) const {
    const int left = cell.left(), top = cell.top(), right = cell.right(), bottom = cell.bottom();
    if (gridLines_ == 1 || gridLines_ == 3) {
        const int from = col == 0 ? left : left - 1;
        dc->drawLine(from, bottom, right, bottom);
        if (row == 0) dc->drawLine(from, top, right, top);
    }
    if (gridLines_ == 2 || gridLines_ == 3) {
        const int from = extendUp ? top - 1 : top;
        dc->drawLine(right, from, right, bottom);
        if (col == 0) dc->drawLine(left, from, left, bottom);
    }
}

int CGridCtrl::printRow(QPainter* dc, int row, int top, bool fixedCells, bool extendUp) {
    const int bottom = top + RowHeight(row) - 1;
    int x = -1;
    for (int col = 0; col < ColCount(); ++col) {
        const int left = x + 1;
        const int right = left + ColWidth(col) - 1;
        const QRect cell = inclusive(left, top, right, bottom);
        if (fixedCells) {
            DrawFixedCell(*dc, row, col, cell);
        } else {
            DrawCell(*dc, row, col, cell);
        }
        dc->setPen(blackPen());
        printGridLines(dc, row, col, cell, extendUp);
        x = right;
    }
    return bottom;
}

void CGridCtrl::OnPrint(QPainter* dc, ui::PrintInfo* info) {
    if (!dc || !info || !printerFont_) return;
    PrintScope scope(dc, printing_);
    const PrintLayout& l = printLayout_;
    const int leftMargin = -4 * l.charWidth;
    dc->setFont(*printerFont_);
    setPrintOrigin(dc, leftMargin, 0);

    // Header band, one blank line, then the column titles.
    info->drawRect = bandRect(l, 2 * l.lineHeight);
    PrintPageHeader(dc, info);
    int originY = -3 * l.lineHeight;
    setPrintOrigin(dc, leftMargin, originY);
    info->drawRect.setBottom(FixedRowsHeight() - 1);  // exclusive bottom := the fixed rows' height
    PrintColumnTitles(dc, info);
    originY -= FixedRowsHeight();
    setPrintOrigin(dc, leftMargin, originY);

    // The page's rows, by the same rule that counted the pages.
    std::vector<int> heights;
    for (int r = FixedRowCount(); r < RowCount(); ++r) heights.push_back(RowHeight(r));
    const std::vector<PageRows> pages = paginateRows(heights, l.usablePageHeight);
    const int page = info->currentPage - 1;
    if (page < 0 || page >= static_cast<int>(pages.size())) return;  // no rows, no footer

    dc->save();
    // A row taller than the room for rows is cut off above the footer band.
    dc->setClipRect(QRect(leftMargin, 0, l.pageWidth, std::max(0, l.usablePageHeight)), Qt::IntersectClip);
    dc->setPen(blackPen());
    int y = -1;
    for (int i = pages[static_cast<std::size_t>(page)].first; i < pages[static_cast<std::size_t>(page)].end;
         ++i) {
        const int top = y + 1;
        y = printRow(dc, FixedRowCount() + i, top, false, top > 0);
    }
    dc->restore();

    // Footer band at the bottom of the page.
    info->drawRect = bandRect(l, 2 * l.lineHeight);
    setPrintOrigin(dc, leftMargin, 2 * l.lineHeight - l.pageHeight);
    PrintPageFooter(dc, info);
    setPrintOrigin(dc, 0, 0);
}

void CGridCtrl::PrintColumnTitles(QPainter* dc, ui::PrintInfo* /*info*/) {
    if (!dc || !printerFont_) return;
    dc->save();
    dc->setFont(*printerFont_);
    int y = -1;
    for (int row = 0; row < FixedRowCount(); ++row) y = printRow(dc, row, y + 1, true, row != 0);
    dc->restore();
}

void CGridCtrl::PrintPageHeader(QPainter* dc, ui::PrintInfo* info) {
    if (!dc || !info || !printerFont_) return;
    const QRect r = info->drawRect;
    dc->save();
    dc->setFont(boldCopy(*printerFont_));
    dc->setPen(Qt::black);
    dc->setBackgroundMode(Qt::TransparentMode);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    QString title = QString::fromStdString(ui::appCaption());
    if (title.isEmpty()) title = QGuiApplication::applicationDisplayName();
    dc->drawText(r, flags | Qt::AlignRight, title);
    // The caption of the nearest window above the grid that has one.
    QString caption;
    for (const QWidget* w = parentWidget(); w && caption.isEmpty(); w = w->parentWidget())
        caption = w->windowTitle();
    dc->drawText(r, flags | Qt::AlignHCenter, caption);
    dc->restore();
    dc->save();
    dc->setPen(blackPen());
    const int bottom = r.top() + r.height();
    dc->drawLine(r.left(), bottom, r.left() + r.width(), bottom);
    dc->restore();
}

void CGridCtrl::PrintPageFooter(QPainter* dc, ui::PrintInfo* info) {
    if (!dc || !info || !printerFont_) return;
    QRect r = info->drawRect;
    dc->save();
    dc->setPen(blackPen());
    dc->drawLine(r.left(), r.top(), r.left() + r.width(), r.top());
    dc->setFont(boldCopy(*printerFont_));
    dc->setPen(Qt::black);
    dc->setBackgroundMode(Qt::TransparentMode);
    r.translate(0, printLayout_.lineHeight / 2);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    dc->drawText(r, flags | Qt::AlignLeft,
                 QStringLiteral("Page %1 of %2").arg(info->currentPage).arg(info->maxPage));
    dc->drawText(r, flags | Qt::AlignRight, localDateTime(printClock_ ? printClock_() : std::time(nullptr)));
    dc->restore();
}
